#pragma once

// Internal to zelt_data_firebird: conversions between Firebird's wire representations and Qt values
// that do not need a connection.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <ibase.h>

namespace zelt::firebird {

// Firebird character set ids that the driver treats specially.
constexpr short kCharsetNone = 0;
constexpr short kCharsetOctets = 1;
constexpr short kCharsetUtf8 = 4;

// Exact decimal text of a scaled integer: valor * 10^escala, with exactly -escala decimals and
// '.' as decimal point (escala <= 0, as in XSQLVAR::sqlscale).
QString textoDecimal(qint64 valor, int escala);

// Maximum number of bytes one character takes in the given character set.
int bytesPorCaractere(short charset);

// Text received from Firebird. OCTETS never gets here; NONE may hold any bytes, so when they are
// not valid UTF-8 they are read as Latin-1 rather than turned into replacement characters.
QString decodificarTexto(const char* dados, qsizetype tamanho, short charset);

// CHAR(n) arrives padded with spaces to n * bytesPorCaractere bytes; keeps exactly n characters.
QString ajustarChar(QString texto, int caracteres);

// The float as the shortest decimal that reads back as the same float, so FLOAT 3.14 gives the
// double 3.14 and not 3.1400001049041748.
double floatParaDouble(float valor);

QDate dataFirebird(ISC_DATE data);
QTime horaFirebird(ISC_TIME hora);
QDateTime dataHoraFirebird(const ISC_TIMESTAMP& valor);
ISC_DATE paraDataFirebird(const QDate& data);
ISC_TIME paraHoraFirebird(const QTime& hora);
ISC_TIMESTAMP paraDataHoraFirebird(const QDateTime& valor);

} // namespace zelt::firebird
