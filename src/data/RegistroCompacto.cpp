/*
 * Packs one row into the byte form the header describes and reads it back. A writer object is
 * reused per row: iniciar clears the null map, then exactly one setter per field, in field order,
 * appends that field's bytes. m_campo both picks the null bit and, in inteiro and valor, the width
 * from m_tipos. dados() and tamanho() expose the result until the next iniciar. The static side
 * works on finished records: localizar walks one record to find each value's offset, and ler and
 * tamanhoValor decode or measure the value at such an offset.
 */
#include "data/RegistroCompacto.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtEndian>

#include <cstring>

namespace zelt {

namespace {

// A Time value, or the time half of a DateTime, must be below this to pass validation.
constexpr quint32 kMilissegundosPorDia = 86400000u;

// One byte per started group of 7 bits: 127 needs 1 byte, 300 (9 bits) needs 2.
int tamanhoVarint(quint64 valor)
{
    int n = 1;
    while (valor >= 0x80) {
        valor >>= 7;
        ++n;
    }
    return n;
}

// Low 7 bits first, with the high bit set on every byte but the last; 300 becomes 0xAC 0x02. The
// destination needs room for tamanhoVarint(valor) bytes.
void escreverVarint(char* destino, quint32 valor)
{
    while (valor >= 0x80) {
        *destino++ = static_cast<char>((valor & 0x7F) | 0x80);
        valor >>= 7;
    }
    *destino = static_cast<char>(valor);
}

// Reads a LEB128 count of at most 5 bytes; false when it runs past fim or overflows.
bool lerVarint(const char*& cursor, const char* fim, quint32& valor)
{
    // Accumulated in 64 bits so that bits the fifth byte pushes past 32 can be detected instead of
    // lost.
    quint64 resultado = 0;
    // Shifts 0 to 28 allow five bytes; a fifth byte that still has its continuation bit set ends
    // the loop and fails.
    for (int deslocamento = 0; deslocamento < 35; deslocamento += 7) {
        if (cursor >= fim)
            return false;
        const auto byte = static_cast<unsigned char>(*cursor++);
        resultado |= quint64(byte & 0x7F) << deslocamento;
        if (!(byte & 0x80)) {
            if (resultado > 0xFFFFFFFFu)
                return false;
            valor = static_cast<quint32>(resultado);
            return true;
        }
    }
    return false;
}

// Reads an unaligned little-endian value at any byte; the caller must already know the bytes are
// there.
template <typename T> T lerFixo(const char* p)
{
    return qFromLittleEndian<T>(p);
}

// A result of 0 marks the count-prefixed kinds, which localizar and tamanhoValor measure through
// the varint instead.
quint32 tamanhoFixo(TipoCampo tipo)
{
    switch (tipo) {
    case TipoCampo::Smallint:
        return 2;
    case TipoCampo::Integer:
    case TipoCampo::Date:
    case TipoCampo::Time:
        return 4;
    case TipoCampo::Largeint:
    case TipoCampo::Float:
    case TipoCampo::BCD:
    case TipoCampo::DateTime:
        return 8;
    case TipoCampo::Boolean:
        return 1;
    case TipoCampo::String:
    case TipoCampo::Memo:
    case TipoCampo::Blob:
        return 0;
    }
    return 0;
}

bool dataValida(qint32 juliano)
{
    return QDate::fromJulianDay(juliano).isValid();
}

} // namespace

// The null map takes ceil(n / 8) bytes, so 9 fields need 2. The buffer starts at 256 bytes and
// only ever grows. The stateless encoder keeps each appendToBuffer call independent of the
// previous one.
RegistroCompacto::RegistroCompacto(std::vector<TipoCampo> tipos)
    : m_tipos(std::move(tipos)), m_tamanhoMapa(quint32((m_tipos.size() + 7) / 8)),
      m_utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless)
{
    m_buffer.resize(256);
}

// Grows to at least m_tamanho + extra, doubling when that is larger to keep appends cheap.
// Resizing can move the storage, so every setter takes pointers into m_buffer only after calling
// this.
void RegistroCompacto::garantir(quint32 extra)
{
    const size_t necessario = size_t(m_tamanho) + extra;
    if (necessario > m_buffer.size())
        m_buffer.resize(std::max(necessario, m_buffer.size() * 2));
}

// garantir(0) makes sure a null map larger than the current buffer fits before it is zeroed; bytes
// of the previous record are simply overwritten.
void RegistroCompacto::iniciar()
{
    m_campo = 0;
    m_tamanho = m_tamanhoMapa;
    garantir(0);
    std::memset(m_buffer.data(), 0, m_tamanhoMapa);
}

// The bound is checked only in debug builds.
void RegistroCompacto::proximoCampo()
{
    Q_ASSERT(m_campo < int(m_tipos.size()));
    ++m_campo;
}

template <typename T> void RegistroCompacto::escreverFixo(T valor)
{
    garantir(sizeof(T));
    qToLittleEndian<T>(valor, m_buffer.data() + m_tamanho);
    m_tamanho += sizeof(T);
    proximoCampo();
}

// Only sets the bit and appends nothing, which is how localizar knows to skip the field; field 10
// sets bit 2 of byte 1.
void RegistroCompacto::nulo()
{
    m_buffer[size_t(m_campo / 8)] |= static_cast<char>(1 << (m_campo % 8));
    proximoCampo();
}

// The width comes from the current field's type and the cast keeps only the low bytes, with no
// range check here. Largeint, BCD and any other kind take 8 bytes.
void RegistroCompacto::inteiro(qint64 valor)
{
    switch (m_tipos[size_t(m_campo)]) {
    case TipoCampo::Smallint:
        escreverFixo<qint16>(static_cast<qint16>(valor));
        break;
    case TipoCampo::Integer:
        escreverFixo<qint32>(static_cast<qint32>(valor));
        break;
    default:
        escreverFixo<qint64>(valor);
        break;
    }
}

// Stores the double's exact bit pattern, so ler gets the same value back bit for bit.
void RegistroCompacto::real(double valor)
{
    quint64 bits;
    std::memcpy(&bits, &valor, sizeof(bits));
    escreverFixo<quint64>(bits);
}

void RegistroCompacto::texto(QStringView valor)
{
    // UTF-8 takes at most 3 bytes per UTF-16 unit; the count is written once the size is known.
    const quint64 maximo = quint64(valor.size()) * 3;
    // The prefix is sized for the worst case: 50 UTF-16 units allow up to 150 bytes, a 2-byte
    // count.
    const int prefixo = tamanhoVarint(maximo);
    garantir(quint32(prefixo + maximo));
    char* inicio = m_buffer.data() + m_tamanho + prefixo;
    char* fim = m_utf8.appendToBuffer(inicio, valor);
    const auto bytes = quint32(fim - inicio);
    const int prefixoReal = tamanhoVarint(bytes);
    // If the text really encoded to, say, 100 bytes, the count needs only 1 byte, so the text
    // slides back one byte; the ranges overlap, hence memmove.
    if (prefixoReal != prefixo)
        std::memmove(m_buffer.data() + m_tamanho + prefixoReal, inicio, bytes);
    escreverVarint(m_buffer.data() + m_tamanho, bytes);
    m_tamanho += quint32(prefixoReal) + bytes;
    proximoCampo();
}

// The length is known in advance, so unlike texto no move is needed. The copy is skipped for an
// empty view, whose data pointer may be null.
void RegistroCompacto::bytes(QByteArrayView valor)
{
    const auto tamanho = quint32(valor.size());
    const int prefixo = tamanhoVarint(tamanho);
    garantir(quint32(prefixo) + tamanho);
    escreverVarint(m_buffer.data() + m_tamanho, tamanho);
    if (tamanho > 0)
        std::memcpy(m_buffer.data() + m_tamanho + prefixo, valor.data(), tamanho);
    m_tamanho += quint32(prefixo) + tamanho;
    proximoCampo();
}

void RegistroCompacto::data(const QDate& valor)
{
    escreverFixo<qint32>(static_cast<qint32>(valor.toJulianDay()));
}

void RegistroCompacto::hora(const QTime& valor)
{
    escreverFixo<quint32>(static_cast<quint32>(valor.msecsSinceStartOfDay()));
}

// Same bytes as data followed by hora, with the time at offset 4, reserved with a single garantir.
void RegistroCompacto::dataHora(const QDateTime& valor)
{
    garantir(8);
    char* p = m_buffer.data() + m_tamanho;
    qToLittleEndian<qint32>(static_cast<qint32>(valor.date().toJulianDay()), p);
    qToLittleEndian<quint32>(static_cast<quint32>(valor.time().msecsSinceStartOfDay()), p + 4);
    m_tamanho += 8;
    proximoCampo();
}

void RegistroCompacto::logico(bool valor)
{
    escreverFixo<quint8>(valor ? 1 : 0);
}

// An invalid or null value becomes a NULL bit. Otherwise the current field's declared kind picks
// the conversion, so a QString "12" given to an Integer field goes through toLongLong. BCD must
// arrive already scaled.
void RegistroCompacto::valor(const QVariant& interno)
{
    if (!interno.isValid() || interno.isNull()) {
        nulo();
        return;
    }
    switch (m_tipos[size_t(m_campo)]) {
    case TipoCampo::Smallint:
    case TipoCampo::Integer:
    case TipoCampo::Largeint:
    case TipoCampo::BCD:
        inteiro(interno.toLongLong());
        break;
    case TipoCampo::Float:
        real(interno.toDouble());
        break;
    case TipoCampo::String:
    case TipoCampo::Memo:
        texto(interno.toString());
        break;
    case TipoCampo::Blob:
        bytes(interno.toByteArray());
        break;
    case TipoCampo::Date:
        data(interno.toDate());
        break;
    case TipoCampo::Time:
        hora(interno.toTime());
        break;
    case TipoCampo::DateTime:
        dataHora(interno.toDateTime());
        break;
    case TipoCampo::Boolean:
        logico(interno.toBool());
        break;
    }
}

// offsets needs room for tipos.size() entries and gets offsets from the record's start. For
// Integer 7 and String "ab": map 1 byte, offsets 1 and 5, the string stored as 0x02 'a' 'b', 8
// bytes in all. On failure, offsets is left partly filled.
bool RegistroCompacto::localizar(const std::vector<TipoCampo>& tipos, const char* registro,
                                 quint32 tamanho, quint32* offsets, bool validar)
{
    const auto campos = quint32(tipos.size());
    const quint32 mapa = (campos + 7) / 8;
    if (tamanho < mapa)
        return false;
    const char* fim = registro + tamanho;
    const char* cursor = registro + mapa;
    for (quint32 i = 0; i < campos; ++i) {
        // A NULL field consumes no value bytes.
        if (registro[i / 8] & (1 << (i % 8))) {
            offsets[i] = kNulo;
            continue;
        }
        offsets[i] = quint32(cursor - registro);
        const TipoCampo tipo = tipos[i];
        const quint32 fixo = tamanhoFixo(tipo);
        if (fixo > 0) {
            if (quint32(fim - cursor) < fixo)
                return false;
            // Only kinds that have out-of-range bit patterns are checked; every pattern is a valid
            // integer, double or BCD.
            if (validar) {
                switch (tipo) {
                case TipoCampo::Date:
                    if (!dataValida(lerFixo<qint32>(cursor)))
                        return false;
                    break;
                case TipoCampo::Time:
                    if (lerFixo<quint32>(cursor) >= kMilissegundosPorDia)
                        return false;
                    break;
                case TipoCampo::DateTime:
                    if (!dataValida(lerFixo<qint32>(cursor)) ||
                        lerFixo<quint32>(cursor + 4) >= kMilissegundosPorDia)
                        return false;
                    break;
                case TipoCampo::Boolean:
                    if (static_cast<unsigned char>(*cursor) > 1)
                        return false;
                    break;
                default:
                    break;
                }
            }
            cursor += fixo;
            continue;
        }
        // The length is compared against the remaining bytes rather than by forming cursor +
        // bytes, so a huge count cannot push the pointer past the record.
        quint32 bytes = 0;
        if (!lerVarint(cursor, fim, bytes) || quint32(fim - cursor) < bytes)
            return false;
        cursor += bytes;
    }
    // Leftover bytes after the last field also make the bytes not a record.
    if (cursor != fim)
        return false;
    // Bits past the last field are never set by the writer.
    if (validar && campos % 8 != 0 &&
        (static_cast<unsigned char>(registro[mapa - 1]) >> (campos % 8)) != 0)
        return false;
    return true;
}

// Fixed kinds need no look at the bytes; the others are the count's own length plus the count.
quint32 RegistroCompacto::tamanhoValor(TipoCampo tipo, const char* valor)
{
    const quint32 fixo = tamanhoFixo(tipo);
    if (fixo > 0)
        return fixo;
    const char* cursor = valor;
    quint32 bytes = 0;
    // Records in memory were checked when they were made or loaded.
    lerVarint(cursor, cursor + 5, bytes);
    return quint32(cursor - valor) + bytes;
}

// valor must point at a non-NULL value, that is an offset from localizar other than kNulo. Text
// and bytes are copied out of the record into the returned QVariant.
QVariant RegistroCompacto::ler(TipoCampo tipo, const char* valor)
{
    switch (tipo) {
    case TipoCampo::Smallint:
        return int(lerFixo<qint16>(valor));
    case TipoCampo::Integer:
        return int(lerFixo<qint32>(valor));
    case TipoCampo::Largeint:
    case TipoCampo::BCD:
        return qlonglong(lerFixo<qint64>(valor));
    case TipoCampo::Float: {
        const quint64 bits = lerFixo<quint64>(valor);
        double real;
        std::memcpy(&real, &bits, sizeof(real));
        return real;
    }
    case TipoCampo::String:
    case TipoCampo::Memo:
    case TipoCampo::Blob: {
        const char* cursor = valor;
        quint32 bytes = 0;
        lerVarint(cursor, cursor + 5, bytes);
        if (tipo == TipoCampo::Blob)
            return QByteArray(cursor, bytes);
        return QString::fromUtf8(cursor, bytes);
    }
    case TipoCampo::Date:
        return QDate::fromJulianDay(lerFixo<qint32>(valor));
    case TipoCampo::Time:
        // The cast to int cannot overflow, since stored times are below 86 400 000.
        return QTime::fromMSecsSinceStartOfDay(int(lerFixo<quint32>(valor)));
    case TipoCampo::DateTime:
        return QDateTime(QDate::fromJulianDay(lerFixo<qint32>(valor)),
                         QTime::fromMSecsSinceStartOfDay(int(lerFixo<quint32>(valor + 4))));
    case TipoCampo::Boolean:
        return *valor != 0;
    }
    return QVariant();
}

} // namespace zelt
