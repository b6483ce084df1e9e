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
// conjuntoSenha redeclares USUARIOS.SENHA_US with that character set (the project's own script
// says OCTETS; the suite's older databases say NONE or WIN1252); the stored forms are written as
// the suite's other programs leave them: their code page 1252 bytes as they are.
class SessaoLoginTeste
{
public:
    explicit SessaoLoginTeste(const QByteArray& extraIni = {},
                              const QString& conjuntoSenha = QStringLiteral("OCTETS"))
        : m_conjuntoSenha(conjuntoSenha)
    {
        m_principal = m_bancos.criarPrincipal(QStringLiteral("PRINCIPAL.FDB"), true);
        m_acesso = m_bancos.criarAcesso(QStringLiteral("ACESSO.FDB"), true);
        m_pasta.escreverSegredosPadrao();
        m_pasta.escreverParametros(
            "[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\n[Paths]\nDB=" + m_principal.toUtf8() +
            "\nACESSO=" + m_acesso.toUtf8() + "\n" + extraIni);
        if (conjuntoSenha != QStringLiteral("OCTETS")) {
            acesso().executar(QStringLiteral("alter table USUARIOS drop SENHA_US"));
            acesso().executar(
                QStringLiteral("alter table USUARIOS add SENHA_US varchar(30) character set %1")
                    .arg(conjuntoSenha));
            acesso().Close();
        }
        criarUsuario(QStringLiteral("ADMIN"),
                     FormatarSenha(QStringLiteral("ADMIN"), QStringLiteral("segredo")),
                     QStringLiteral("01-02"));
        criarUsuario(QStringLiteral("CHEFE"),
                     FormatarSenha(QStringLiteral("CHEFE"), QStringLiteral("chefe123")),
                     QStringLiteral("MASTER"));
        criarUsuario(QStringLiteral("NORVIK"), QByteArray(), QStringLiteral("MASTER"));
        m_conexaoAcesso->Close();
    }
    // A user whose stored form holds exactly these bytes (NULL when empty).
    void criarUsuario(const QString& nome, const QByteArray& forma, const QString& grupos)
    {
        // Through OCTETS the bytes reach the column unchanged, whatever it declares.
        acesso().executar(
            QStringLiteral(
                "insert into USUARIOS (NOME_US, SENHA_US, GRUPOS_US) values (:N, cast(cast(:S as "
                "varchar(30) character set octets) as varchar(30) character set %1), :G)")
                .arg(m_conjuntoSenha),
            {{QStringLiteral("N"), nome},
             {QStringLiteral("S"), forma.isEmpty() ? QVariant() : QVariant(forma)},
             {QStringLiteral("G"), grupos}});
    }
    // The bytes SENHA_US holds for a user (empty for NULL).
    QByteArray senhaGravada(const QString& nome)
    {
        QSqlQuery q =
            acesso().executar(QStringLiteral("select cast(SENHA_US as varchar(30) character set "
                                             "octets) from USUARIOS where NOME_US = :N"),
                              {{QStringLiteral("N"), nome}});
        const QByteArray forma = q.next() ? q.value(0).toByteArray() : QByteArray();
        acesso().Close();
        return forma;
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
    QString m_conjuntoSenha;
};

} // namespace zelt::teste
