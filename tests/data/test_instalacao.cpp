/*
 * Runs the demo installer into a temporary installation folder and checks the result from several
 * sides: the two database files exist, the secrets file has no group-read or other-read/write bits
 * and holds values of the expected sizes, the first user row holds the encoded password and the
 * MASTER group, and the installation check follows Parametros.ini to the same main database. The
 * session's connections are closed before a second installer run, which must throw ErroZelt and
 * leave the main database in place.
 */
#include "access/SenhaUsuario.h"
#include "app/InstalacaoDemo.h"
#include "app/VerificacaoInstalacao.h"
#include "config/ArquivoIni.h"
#include "config/Segredos.h"
#include "config/TSistema.h"
#include "data/ConfiguracaoConexao.h"
#include "data/TCRSQLConnection.h"
#include "framework/Erros.h"
#include "support/BancoTeste.h"
#include "support/PastaInstalacaoTeste.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace zelt;
using namespace zelt::teste;

TEST(InstalacaoDemo, CreatesAWorkingInstallationOnce)
{
    PastaInstalacaoTeste home;
    OpcoesInstalacao opcoes;
    opcoes.pasta = home.pasta();
    opcoes.pastaScripts = BancoTeste::pastaScripts();
    const ResultadoInstalacao resultado = criarInstalacao(opcoes);

    EXPECT_EQ(resultado.usuario, QStringLiteral("ADMIN"));
    // The generated password is expected to be exactly 10 characters long.
    EXPECT_EQ(resultado.senha.size(), 10);
    EXPECT_TRUE(QFile::exists(home.arquivo(QStringLiteral("bdados/PRINCIPAL.FDB"))));
    EXPECT_TRUE(QFile::exists(home.arquivo(QStringLiteral("bdados/ACESSO.FDB"))));

    // The secrets file is the owner's alone and has its own values.
    const auto permissoes = QFile::permissions(home.arquivo(QStringLiteral("Segredos.ini")));
    // The mask tests group read, other read and other write together; any one of them set fails
    // the check. The owner bits are not checked.
    EXPECT_FALSE(permissoes & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther));
    EXPECT_EQ(Segredos::senhaBanco(QStringLiteral("2")).size(), 8);
    EXPECT_EQ(Segredos::chaveCodigoDiario().size(), 8);
    EXPECT_GT(Segredos::embaralhamento().multiplicador, 0);

    // The first user is stored with the encoded password, never in clear.
    TCRSQLConnection acesso;
    ConfigurarConexaoDevart(acesso, resultado.bancoAcesso, {}, true);
    QSqlQuery usuario = acesso.executar(
        QStringLiteral("select SENHA_US, GRUPOS_US from USUARIOS where NOME_US = :N"),
        {{QStringLiteral("N"), QStringLiteral("ADMIN")}});
    ASSERT_TRUE(usuario.next());
    // Compared as raw bytes with FormatarSenha of the user name and the generated password, so the
    // row must hold that encoding, not the password as typed.
    EXPECT_EQ(usuario.value(0).toByteArray(),
              FormatarSenha(QStringLiteral("ADMIN"), resultado.senha));
    EXPECT_EQ(usuario.value(1).toString(), QStringLiteral("MASTER"));
    acesso.Close();

    // Parametros.ini leads the session to the embedded main database.
    const EstadoInstalacao estado = verificarInstalacao();
    EXPECT_EQ(estado.empresa, QStringLiteral("ACME Calçados Ltda"));
    // cleanPath on both sides, so a difference only in separators or "." segments does not fail
    // the comparison.
    EXPECT_EQ(QDir::cleanPath(estado.bancoPrincipal), QDir::cleanPath(resultado.bancoPrincipal));
    EXPECT_TRUE(estado.versaoServidor.startsWith(QStringLiteral("3.0")));
    EXPECT_EQ(ArquivoIni(home.arquivo(QStringLiteral("Parametros.ini")))
                  .lerTexto(QStringLiteral("Paths"), QStringLiteral("ACESSO"), {}),
              resultado.bancoAcesso);
    // Closes the connections the session holds before the installer runs again in the same folder.
    SistemaAtual().FecharConexoes();

    // A second run changes nothing.
    EXPECT_THROW(criarInstalacao(opcoes), ErroZelt);
    // The refused second run left the existing main database file in place.
    EXPECT_TRUE(QFile::exists(home.arquivo(QStringLiteral("bdados/PRINCIPAL.FDB"))));
}
