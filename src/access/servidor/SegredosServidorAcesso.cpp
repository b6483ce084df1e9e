/*
 * Loads the access-server secrets from Segredos.ini and checks them, recording problems as texts
 * instead of raising. Credentials and key table are checked separately, so a missing password does
 * not hide a bad table.
 */
#include "access/servidor/SegredosServidorAcesso.h"

#include "config/Segredos.h"
#include "framework/Erros.h"

#include <algorithm>

namespace zelt {

SegredosServidorAcesso SegredosServidorAcesso::carregar()
{
    SegredosServidorAcesso segredos;
    const QString secao = QStringLiteral("ServidorAcesso");
    const QString arquivo = Segredos::caminhoArquivo();
    QString tabelaBase64;
    try {
        segredos.usuario = Segredos::valor(secao, QStringLiteral("USUARIO")).trimmed();
        segredos.senha = Segredos::valor(secao, QStringLiteral("SENHA")).trimmed();
        tabelaBase64 = Segredos::valor(secao, QStringLiteral("TABELA_CHAVES")).trimmed();
    } catch (const std::exception& erro) {
        const QString texto = mensagemDeErro(erro);
        segredos.problemaCredenciais = texto;
        segredos.problemaTabela = texto;
        return segredos;
    }

    if (segredos.usuario.isEmpty() || segredos.senha.isEmpty())
        segredos.problemaCredenciais =
            QStringLiteral("O usuário e a senha do servidor de acesso ([ServidorAcesso] USUARIO e "
                           "SENHA) não estão configurados em %1.")
                .arg(arquivo);

    const auto decodificada = QByteArray::fromBase64Encoding(
        tabelaBase64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (tabelaBase64.isEmpty())
        segredos.problemaTabela =
            QStringLiteral("A tabela de chaves do servidor de acesso ([ServidorAcesso] "
                           "TABELA_CHAVES) não está configurada em %1.")
                .arg(arquivo);
    else if (!decodificada || decodificada.decoded.size() != qsizetype(TabelaChaves().size()))
        segredos.problemaTabela =
            QStringLiteral("A tabela de chaves do servidor de acesso ([ServidorAcesso] "
                           "TABELA_CHAVES) em %1 não tem 4096 bytes em Base64.")
                .arg(arquivo);
    else {
        TabelaChaves tabela;
        std::copy_n(reinterpret_cast<const quint8*>(decodificada.decoded.constData()),
                    tabela.size(), tabela.begin());
        segredos.tabela = tabela;
    }
    return segredos;
}

} // namespace zelt
