#pragma once

#include "access/SenhaUsuario.h"
#include "config/TSistema.h"
#include "data/ConfiguracaoConexao.h"
#include "data/TCRSQLConnection.h"
#include "support/BancoTeste.h"
#include "support/GravadorDialogos.h"
#include "support/PastaInstalacaoTeste.h"

#include <QSqlQuery>

namespace zelt::teste {

// An installation with a main and an access database made from db/, without access server, and
// a few users: ADMIN (groups 01-02, password "segredo"), CHEFE (MASTER, "chefe123"), NORVIK.
class SessaoLoginTeste
{
public:
    explicit SessaoLoginTeste(const QByteArray& extraIni = {})
    {
        m_principal = m_bancos.criarPrincipal(QStringLiteral("PRINCIPAL.FDB"), true);
        m_acesso = m_bancos.criarAcesso(QStringLiteral("ACESSO.FDB"), true);
        m_pasta.escreverSegredosPadrao();
        m_pasta.escreverParametros("[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\n[Paths]\nDB=" +
                                   m_principal.toUtf8() + "\nACESSO=" + m_acesso.toUtf8() + "\n" + extraIni);
        acesso().executar(QStringLiteral("insert into USUARIOS (NOME_US, SENHA_US, GRUPOS_US) values "
                                         "(:N, :S, :G)"),
                          {{QStringLiteral("N"), QStringLiteral("ADMIN")},
                           {QStringLiteral("S"), FormatarSenha(QStringLiteral("ADMIN"), QStringLiteral("segredo"))},
                           {QStringLiteral("G"), QStringLiteral("01-02")}});
        acesso().executar(QStringLiteral("insert into USUARIOS (NOME_US, SENHA_US, GRUPOS_US) values "
                                         "(:N, :S, :G)"),
                          {{QStringLiteral("N"), QStringLiteral("CHEFE")},
                           {QStringLiteral("S"), FormatarSenha(QStringLiteral("CHEFE"), QStringLiteral("chefe123"))},
                           {QStringLiteral("G"), QStringLiteral("MASTER")}});
        acesso().executar(QStringLiteral("insert into USUARIOS (NOME_US, SENHA_US, GRUPOS_US) values "
                                         "('NORVIK', null, 'MASTER')"));
        m_conexaoAcesso->Close();
    }
    ~SessaoLoginTeste()
    {
        if (m_conexaoAcesso)
            m_conexaoAcesso->Close();
        if (TSistema* sistema = TSistema::atualSeExistir())
            sistema->FecharConexoes();
    }

    TCRSQLConnection& acesso()
    {
        if (!m_conexaoAcesso) {
            m_conexaoAcesso = std::make_unique<TCRSQLConnection>();
            ConfigurarConexaoDevart(*m_conexaoAcesso, m_acesso, {}, true);
        }
        return *m_conexaoAcesso;
    }
    int contar(const QString& sql)
    {
        QSqlQuery q = acesso().executar(sql);
        q.next();
        const int n = q.value(0).toInt();
        acesso().Close();
        return n;
    }
    const QString& principal() const { return m_principal; }
    const QString& caminhoAcesso() const { return m_acesso; }
    PastaInstalacaoTeste& pasta() { return m_pasta; }
    BancoTeste& bancos() { return m_bancos; }

private:
    PastaInstalacaoTeste m_pasta;
    BancoTeste m_bancos;
    QString m_principal;
    QString m_acesso;
    std::unique_ptr<TCRSQLConnection> m_conexaoAcesso;
};

} // namespace zelt::teste
