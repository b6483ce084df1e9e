#pragma once

#include <QString>

#include <cstddef>

namespace zelt {

// Files written for keeps (backups, archives): written under a temporary name in the folder of
// the file they become, owner-only (they hold password hashes and audit rows), flushed to disk,
// and only then given their name. Failures come back as errno values; motivoFalhaArquivo says
// them in the operator's language.

// Why writing a file failed, in Portuguese ("o disco está cheio", ...).
QString motivoFalhaArquivo(int codigoErro);

// Creates an owner-only temporary file beside destino, open for writing. Returns its descriptor
// and its name in temporario, or -1 with errno set.
int abrirTemporarioAoLado(const QString& destino, QString& temporario);

// Writes every byte (retrying short writes). 0 or errno.
int gravarTudo(int fd, const char* dados, size_t tamanho);

// Flushes fd to disk and closes it. 0 or errno (the descriptor is closed either way).
int sincronizarEFechar(int fd);

// Gives temporario the name destino. With substituir an existing destino is replaced in one
// step; without it an existing destino is never touched and EEXIST comes back, also when
// another process creates destino at the same moment. The folder is flushed so that the name
// survives a power cut. 0 or errno.
int publicarArquivo(const QString& temporario, const QString& destino, bool substituir);

} // namespace zelt
