#pragma once

#include "data/TFieldDefs.h"

#include <QByteArray>
#include <QStringEncoder>
#include <QStringView>
#include <QVariant>

#include <vector>

namespace zelt {

// The packed form of one row of a TNvClientDataSet: how rows live in memory and, byte for byte,
// how the archive file stores them (so saving is a copy and loading a copy plus a check).
//
//   null map   ceil(n / 8) bytes; bit i (least significant first) set when field i is NULL
//   values     for each field that is not NULL, in field order, little-endian:
//                Smallint 2 bytes, Integer 4, Largeint 8 (two's complement)
//                Float 8 (IEEE 754 double)
//                BCD 8 (the value times 10^scale, two's complement)
//                Date 4 (Julian day number, signed)
//                Time 4 (milliseconds since midnight, unsigned, below 86 400 000)
//                DateTime 8 (Julian day number, then milliseconds since midnight)
//                Boolean 1 (0 or 1)
//                String, Memo: byte count (unsigned LEB128) then UTF-8; Blob: count then bytes
//
// Values handed in and out are the fields' internal values: int (Smallint, Integer),
// qlonglong (Largeint, and BCD scaled), double, QString (String, Memo), QByteArray (Blob),
// QDate, QTime, QDateTime, bool; an invalid QVariant is NULL.
class RegistroCompacto
{
public:
    // Offset of a NULL field.
    static constexpr quint32 kNulo = 0xFFFFFFFFu;

    explicit RegistroCompacto(std::vector<TipoCampo> tipos);

    // Starts a record; the fields are then given in order, one call each.
    void iniciar();
    void nulo();
    void inteiro(qint64 valor); // Smallint, Integer, Largeint or a scaled BCD
    void real(double valor);
    void texto(QStringView valor);
    void bytes(QByteArrayView valor);
    void data(const QDate& valor);
    void hora(const QTime& valor);
    void dataHora(const QDateTime& valor);
    void logico(bool valor);
    // The next field from its internal value.
    void valor(const QVariant& interno);

    const char* dados() const { return m_buffer.data(); }
    quint32 tamanho() const { return m_tamanho; }

    // Where each field's value starts in a record (kNulo for NULL). False when the bytes are
    // not a record of these kinds; with validar, also when a value is out of its range (a date,
    // a time, a boolean), so that records read from a file can be trusted afterwards.
    static bool localizar(const std::vector<TipoCampo>& tipos, const char* registro,
                          quint32 tamanho, quint32* offsets, bool validar = false);
    // The internal value that starts at valor.
    static QVariant ler(TipoCampo tipo, const char* valor);
    // Bytes the value that starts at valor takes.
    static quint32 tamanhoValor(TipoCampo tipo, const char* valor);

private:
    void garantir(quint32 extra);
    template <typename T> void escreverFixo(T valor);
    void proximoCampo();

    std::vector<TipoCampo> m_tipos;
    std::vector<char> m_buffer;
    quint32 m_tamanho = 0;
    quint32 m_tamanhoMapa = 0;
    int m_campo = 0;
    QStringEncoder m_utf8;
};

} // namespace zelt
