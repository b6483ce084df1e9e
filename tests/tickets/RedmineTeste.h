/*
 * Reads the private test tracker's address, CA path, two API keys and password from two
 * environment variables and from the files in the folder one of them names, then starts the
 * maker's services peer and writes one PEM file holding both CAs. AmbienteTickets holds a
 * RedmineTeste and a CertificadosTeste as members, so both are filled before its constructor body
 * runs and checks their ok flags. Tests build an AmbienteTickets, guard with EXIGIR_AMBIENTE, and
 * then ask configuracao() for settings aimed at both servers.
 */
#pragma once

// What the ticket tests share: the private tracker the test command started (its address, CA,
// keys and password), the maker's services as a loopback peer, and a ConfiguracaoTickets that
// points at both.

#include "email/CertificadosTeste.h"
#include "tickets/ConfiguracaoTickets.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace zelt::teste {

struct RedmineTeste
{
    QString url, ca, chaveAdmin, chaveAnalista, senha;
    bool ok = false;

    RedmineTeste()
    {
        const auto env = QProcessEnvironment::systemEnvironment();
        url = env.value(QStringLiteral("ZELT_TEST_REDMINE_URL"));
        const QString pasta = env.value(QStringLiteral("ZELT_TEST_REDMINE_PASTA"));
        if (url.isEmpty() || pasta.isEmpty())
            return;
        ca = QDir(pasta).filePath(QStringLiteral("ca.pem"));
        QFile chaves(QDir(pasta).filePath(QStringLiteral("chaves")));
        if (!chaves.open(QIODevice::ReadOnly))
            return;
        // Each line of "chaves" is NAME=value: mid(6) and mid(9) skip exactly "ADMIN=" and
        // "ANALISTA=", and trimming drops a trailing \r or spaces; when a name repeats, the later
        // line wins.
        for (const QByteArray& linha : chaves.readAll().split('\n')) {
            if (linha.startsWith("ADMIN="))
                chaveAdmin = QString::fromLatin1(linha.mid(6).trimmed());
            if (linha.startsWith("ANALISTA="))
                chaveAnalista = QString::fromLatin1(linha.mid(9).trimmed());
        }
        QFile s(QDir(pasta).filePath(QStringLiteral("senha")));
        if (s.open(QIODevice::ReadOnly))
            senha = QString::fromLatin1(s.readAll().trimmed());
        // The password file is optional, because ok needs only both keys, so a missing "senha"
        // shows up only where a test logs in with it.
        ok = !chaveAdmin.isEmpty() && !chaveAnalista.isEmpty();
    }
};

// A name no other test uses, for companies, users and subjects in the shared tracker.
inline QString unico(const QString& prefixo)
{
    // Id128 writes the UUID as 32 hex digits without braces or dashes, so the result is the prefix
    // followed by the first ten of them.
    return prefixo + QUuid::createUuid().toString(QUuid::Id128).left(10);
}

// The tracker and the maker's services peer, with one file trusting both CAs.
class AmbienteTickets
{
public:
    AmbienteTickets()
    {
        // Returning here leaves ponta null, confiaveis empty and ok false; configuracao() still
        // works, with port 0 in the peer's address.
        if (!redmine.ok || !certificados.ok)
            return;
        ponta = std::make_unique<PontaPython>(
            QStringLiteral(ZELT_SERVIDOR_NORVIK),
            QStringList{certificados.certificado, certificados.chave, redmine.url, redmine.ca,
                        redmine.chaveAdmin, QStringLiteral("suporte,analista,colega")});
        // Concatenating both CA files lets one certificadosConfiaveis setting accept both the
        // tracker and the peer; if any of the three files fails to open, confiaveis stays empty
        // and ok stays false.
        QFile todos(QDir(certificados.dir.path()).filePath(QStringLiteral("confiaveis.pem")));
        QFile a(certificados.ca), b(redmine.ca);
        if (!todos.open(QIODevice::WriteOnly) || !a.open(QIODevice::ReadOnly) ||
            !b.open(QIODevice::ReadOnly))
            return;
        todos.write(a.readAll() + b.readAll());
        confiaveis = todos.fileName();
        ok = ponta->porta > 0;
    }

    ConfiguracaoTickets configuracao(const QString& chave = {}) const
    {
        ConfiguracaoTickets c;
        c.urlRedmine = redmine.url;
        const QString norvik = QStringLiteral("https://127.0.0.1:%1").arg(ponta ? ponta->porta : 0);
        c.urlApiNorvik = norvik;
        c.urlEmail = norvik;
        // An empty chave means the admin key; the staff-task test passes redmine.chaveAnalista
        // instead.
        c.chaveApi = chave.isEmpty() ? redmine.chaveAdmin : chave;
        c.clienteId = QStringLiteral("cliente#teste-0123456789abcdefghijklmnopqrstuv").left(44);
        c.segredoCliente = QStringLiteral("s3gr3do!teste#1");
        c.senhaInicial = QStringLiteral("senhainicial");
        c.palavraConta = QStringLiteral("contaszelt");
        c.palavraServico = QStringLiteral("zeltws");
        c.http.certificadosConfiaveis = confiaveis;
        c.http.tempoConexaoMs = 5000;
        c.http.tempoTotalMs = 60000;
        return c;
    }

    RedmineTeste redmine;
    CertificadosTeste certificados;
    std::unique_ptr<PontaPython> ponta;
    QString confiaveis;
    bool ok = false;
};

// A missing tracker skips the test, but a tracker without its peer fails it; GTEST_SKIP and
// ASSERT_TRUE both return from the enclosing function, so the macro belongs directly in a test
// body.
#define EXIGIR_AMBIENTE(ambiente)                                                                  \
    if (!(ambiente).redmine.ok)                                                                    \
        GTEST_SKIP() << "no test tracker (ZELT_TEST_REDMINE_URL, ZELT_TEST_REDMINE_PASTA)";        \
    ASSERT_TRUE((ambiente).ok) << "the maker's services peer did not start"

} // namespace zelt::teste
