#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

namespace zelt {

// The stored form of a user's password (column SENHA_US): 30 bytes mixed from the code page 1252
// bytes of the user name and the password. Any byte value may occur, so it is returned raw; the
// caller converts with deCp1252 where the column holds text. Depends on letter case; only the
// first 10 characters of each argument count.
// Throws std::invalid_argument when either argument is empty.
QByteArray FormatarSenha(const QString& usuario, const QString& senha);

// MD5 of the text's code page 1252 bytes, as 32 lower-case hexadecimal digits.
QString HashMd5Hex(const QString& texto);

// The support user's code for one day: the first 5 and the last 5 digits of
// HashMd5Hex(chaveFixa + day as yyyyMMdd). The fixed key is a setting shared with the suite's
// other programs; the caller passes the workstation's date.
QString CodigoDiarioPara(const QString& chaveFixa, const QDate& dia);

} // namespace zelt
