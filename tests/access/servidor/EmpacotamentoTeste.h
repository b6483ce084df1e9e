#pragma once

#include "access/servidor/DecodeResponse.h"

#include <QByteArray>
#include <optional>

namespace zelt::teste {

// A key table for tests only: every byte differs from its neighbours, so a wrong index shows.
TabelaChaves tabelaChavesTeste();

// Segredos.ini content with the test credentials and the test key table in [ServidorAcesso].
QByteArray segredosServidorTeste();
inline const QString kUsuarioServidorTeste = QStringLiteral("zelt-teste");
inline const QString kSenhaServidorTeste = QStringLiteral("0123456789abcdef0123456789abcdef");

// The server's side of a packed answer: XOR with the table from the start index on, deflate
// (zlib format), behind the 8-byte header. The count defaults to the text's length.
QByteArray empacotar(const QByteArray& texto, qint32 inicio, const TabelaChaves& tabela,
                     std::optional<qint32> quantidade = std::nullopt);

QByteArray cabecalhoEmpacotado(qint32 inicio, qint32 quantidade);
QByteArray comprimirZlib(const QByteArray& dados);

} // namespace zelt::teste
