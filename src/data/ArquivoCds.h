#pragma once

#include "data/ArmazemRegistros.h"
#include "data/TFieldDefs.h"

#include <QString>

#include <memory>
#include <vector>

namespace zelt {

// What an archive file holds: the field descriptions and the packed rows (RegistroCompacto),
// each pointing at its ArmazemRegistros entry.
struct ConteudoArquivoCds
{
    TFieldDefs defs;
    std::unique_ptr<ArmazemRegistros> armazem;
    std::vector<const char*> registros;
};

// The client dataset's archive file (.CDS). All integers little-endian.
//
//   header, 24 bytes (this layout is kept by every version, so any version can be told apart)
//     0  8  magic: 'Z' 'C' 'D' 'S' 0x0D 0x0A 0x1A 0x0A (line-ending or text-mode damage shows)
//     8  2  format version (1)
//    10  2  flags, 0
//    12  8  size of the whole file in bytes
//    20  4  CRC-32 of bytes 0..19
//   description
//       4  number of fields
//       8  number of rows
//     per field:
//       2  name length, then the name in UTF-8
//       1  kind: 1 Smallint, 2 Integer, 3 Largeint, 4 Float, 5 BCD, 6 String, 7 Memo, 8 Blob,
//          9 Date, 10 Time, 11 DateTime, 12 Boolean
//       1  attributes: bit 0 required
//       4  size (String characters, BCD scale, Blob fixed bytes)
//       1  precision (BCD digits)
//       2  origin table name length, then the name in UTF-8
//   rows, in order: 4 bytes record length, then the record (RegistroCompacto layout)
//   trailer
//       4  "ZEND"
//       4  CRC-32 (zlib) of every byte before it
//
// Written to an owner-only temporary file in the same folder, flushed and then renamed, so a
// failed save leaves an existing file as it was; write errors say their cause (disk full, ...).
// Reading checks everything (size, header checksum, version, structure of every record and value,
// final checksum) before it returns, and raises EArquivoError with the reason otherwise.
class ArquivoCds
{
public:
    static constexpr quint16 kVersao = 1;

    static constexpr int kMaximoAlternativos = 999;

    // Replaces a file of that name.
    static void Gravar(const QString& caminho, const TFieldDefs& defs,
                       const std::vector<const char*>& registros);
    // Never replaces a file: when caminho exists (also when another process creates it at the
    // same moment) the file gets the next free name of nomeAlternativo. Returns the name used.
    static QString GravarNovo(const QString& caminho, const TFieldDefs& defs,
                              const std::vector<const char*>& registros);
    // "X.CDS" for ordem 1, "X_2.CDS", "X_3.CDS"... after it.
    static QString nomeAlternativo(const QString& caminho, int ordem);
    static ConteudoArquivoCds Ler(const QString& caminho);
};

} // namespace zelt
