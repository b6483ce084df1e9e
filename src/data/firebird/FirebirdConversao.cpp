/*
 * Converts between the Firebird client's value representations (scaled integers, raw text bytes,
 * FLOAT, ISC_DATE, ISC_TIME and ISC_TIMESTAMP) and Qt values, with no connection and no state, so
 * the functions can be called in any order. Dates pass through Julian day numbers shifted by the
 * epoch constant, and times through milliseconds multiplied or divided by ten. Converting to
 * Firebird and back restores a value except for the sub-millisecond part, which horaFirebird
 * drops.
 */
#include "FirebirdConversao.h"

#include <QStringDecoder>

#include <charconv>

namespace zelt::firebird {

namespace {

// ISC_DATE counts days from 1858-11-17 (the Modified Julian Day epoch).
constexpr qint64 kDiaJulianoEpocaFirebird = 2400001;
// ISC_TIME counts units of 1/10000 second.
constexpr int kFracoesPorMilissegundo = 10;

} // namespace

QString textoDecimal(qint64 valor, int escala)
{
    // Magnitude computed unsigned so that the most negative BIGINT does not overflow.
    const bool negativo = valor < 0;
    // For the most negative BIGINT, 0 - 2^63 taken modulo 2^64 is 2^63, which fits in quint64.
    const quint64 magnitude =
        negativo ? quint64(0) - static_cast<quint64>(valor) : static_cast<quint64>(valor);
    QString digitos = QString::number(magnitude);
    const int decimais = escala < 0 ? -escala : 0;
    if (decimais > 0) {
        // Left zeros make room for at least one integer digit: valor -5 with escala -2 gives "5",
        // then "005", then "0.05", and finally "-0.05".
        if (digitos.size() <= decimais)
            digitos.prepend(QString(decimais - digitos.size() + 1, QLatin1Char('0')));
        digitos.insert(digitos.size() - decimais, QLatin1Char('.'));
    } else if (escala > 0 && magnitude != 0) {
        digitos.append(QString(escala, QLatin1Char('0')));
    }
    if (negativo)
        digitos.prepend(QLatin1Char('-'));
    return digitos;
}

int bytesPorCaractere(short charset)
{
    switch (charset) {
    case 3: // UNICODE_FSS
        return 3;
    case kCharsetUtf8:
    case 69: // GB18030
        return 4;
    case 5:  // SJIS_0208
    case 6:  // EUCJ_0208
    case 44: // KSC_5601
    case 56: // BIG_5
    case 57: // GB_2312
    case 67: // GBK
    case 68: // CP943C
        return 2;
    default:
        return 1;
    }
}

QString decodificarTexto(const char* dados, qsizetype tamanho, short charset)
{
    const QByteArrayView bytes(dados, tamanho);
    // Any charset other than NONE is read as UTF-8, because the driver always attaches with
    // lc_ctype UTF8.
    if (charset == kCharsetNone) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString texto = utf8.decode(bytes);
        if (!utf8.hasError())
            return texto;
        // Latin-1 maps each byte to one character, so no byte is lost.
        return QString::fromLatin1(bytes);
    }
    return QString::fromUtf8(bytes);
}

QString ajustarChar(QString texto, int caracteres)
{
    qsizetype fim = texto.size();
    // Removes only trailing spaces past the first caracteres characters: a UTF8 CHAR(3) holding
    // "ab " arrives as 12 bytes and is cut back to "ab ".
    while (fim > caracteres && texto.at(fim - 1) == QLatin1Char(' '))
        --fim;
    texto.truncate(fim);
    return texto;
}

double floatParaDouble(float valor)
{
    char texto[64];
    // Without a format argument, to_chars writes the shortest text that reads back as the same
    // float; on any error the plain widened value is returned.
    const auto resultado = std::to_chars(texto, texto + sizeof(texto), valor);
    if (resultado.ec != std::errc())
        return static_cast<double>(valor);
    // from_chars rather than strtod: the C locale must not decide the decimal point.
    double convertido = 0;
    const auto leitura = std::from_chars(texto, resultado.ptr, convertido);
    if (leitura.ec != std::errc())
        return static_cast<double>(valor);
    return convertido;
}

QDate dataFirebird(ISC_DATE data)
{
    // data 0 maps to Julian day 2400001, the epoch day in the constant's comment.
    return QDate::fromJulianDay(kDiaJulianoEpocaFirebird + data);
}

QTime horaFirebird(ISC_TIME hora)
{
    // The division truncates, so hora 12345 gives 1234 ms and the remaining fraction is dropped.
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(hora / kFracoesPorMilissegundo));
}

QDateTime dataHoraFirebird(const ISC_TIMESTAMP& valor)
{
    // Local time with no time zone conversion: the server stores wall-clock values.
    return QDateTime(dataFirebird(valor.timestamp_date), horaFirebird(valor.timestamp_time));
}

ISC_DATE paraDataFirebird(const QDate& data)
{
    return static_cast<ISC_DATE>(data.toJulianDay() - kDiaJulianoEpocaFirebird);
}

ISC_TIME paraHoraFirebird(const QTime& hora)
{
    // The reverse of horaFirebird: 1234 ms becomes 12340.
    return static_cast<ISC_TIME>(hora.msecsSinceStartOfDay()) * kFracoesPorMilissegundo;
}

ISC_TIMESTAMP paraDataHoraFirebird(const QDateTime& valor)
{
    ISC_TIMESTAMP ts;
    ts.timestamp_date = paraDataFirebird(valor.date());
    ts.timestamp_time = paraHoraFirebird(valor.time());
    return ts;
}

} // namespace zelt::firebird
