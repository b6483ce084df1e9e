/*
 * Builds Firebird database files in the object's temporary folder by passing script lists from the
 * scripts folder to criarBancoDeScripts. It also reads the test server's host and password from
 * the environment, and widens file permissions so a server running as another user can open a
 * database.
 */
#include "support/BancoTeste.h"

#include "data/CriadorBanco.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zelt::teste {

// m_pasta is declared before m_pastaCaminho, so the temporary folder already exists when its path
// is copied.
BancoTeste::BancoTeste() : m_pastaCaminho(m_pasta.path()) {}

QString BancoTeste::pastaScripts()
{
    return QStringLiteral(ZELT_DB_DIR);
}

QString BancoTeste::criarPrincipal(const QString& nome, bool demo)
{
    const QString caminho = QDir(m_pastaCaminho).filePath(nome);
    QStringList scripts{QDir(pastaScripts()).filePath(QStringLiteral("principal.sql"))};
    if (demo)
        scripts << QDir(pastaScripts()).filePath(QStringLiteral("demo_principal.sql"));
    criarBancoDeScripts(caminho, scripts);
    return caminho;
}

QString BancoTeste::criarAcesso(const QString& nome, bool demo)
{
    const QString caminho = QDir(m_pastaCaminho).filePath(nome);
    QStringList scripts{QDir(pastaScripts()).filePath(QStringLiteral("acesso.sql"))};
    if (demo)
        scripts << QDir(pastaScripts()).filePath(QStringLiteral("demo_acesso.sql"));
    criarBancoDeScripts(caminho, scripts);
    return caminho;
}

ServidorFirebirdTeste ServidorFirebirdTeste::doAmbiente()
{
    // An unset variable reads as an empty string, which makes disponivel() false.
    return {qEnvironmentVariable("ZELT_TEST_FB_SERVER"),
            qEnvironmentVariable("ZELT_TEST_FB_PASSWORD")};
}

void liberarParaServidor(const QString& caminhoBanco)
{
    const auto todos = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                       QFile::ReadOther | QFile::WriteOther;
    QFile::setPermissions(caminhoBanco, todos);
    // The folder also gets execute bits, which a directory needs before another user can reach the
    // files inside it.
    QFile::setPermissions(QFileInfo(caminhoBanco).absolutePath(),
                          todos | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
}

} // namespace zelt::teste
