#pragma once

#include <QString>
#include <QTemporaryDir>

namespace zelt::teste {

// Fresh Firebird databases made from the project's db/ scripts, in a temporary folder that goes
// away with the object.
class BancoTeste
{
public:
    BancoTeste();
    const QString& pasta() const { return m_pastaCaminho; }

    // Creates the main database (with the demo rows when demo is true) and returns its path.
    QString criarPrincipal(const QString& nome = QStringLiteral("PRINCIPAL.FDB"),
                           bool demo = false);
    QString criarAcesso(const QString& nome = QStringLiteral("ACESSO.FDB"), bool demo = false);

    static QString pastaScripts();

private:
    QTemporaryDir m_pasta;
    QString m_pastaCaminho;
};

// The loopback Firebird server the test command starts: host and SYSDBA password from
// ZELT_TEST_FB_SERVER and ZELT_TEST_FB_PASSWORD. Empty host when none is running.
struct ServidorFirebirdTeste
{
    QString host;
    QString senha;
    static ServidorFirebirdTeste doAmbiente();
    bool disponivel() const { return !host.isEmpty(); }
};

// Makes a database file and its folder usable by a server process running as another user.
void liberarParaServidor(const QString& caminhoBanco);

} // namespace zelt::teste
