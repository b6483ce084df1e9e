// Creates a demonstration installation on the embedded Firebird engine.
//   zelt_setup <folder> [--usuario NOME] [--empresa "Nome"] [--scripts <db folder>]

#include "app/InstalacaoDemo.h"
#include "framework/Erros.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

// Command-line front end for criarInstalacao. It exits with 0 on success, 1 when the installation
// fails, and 2 when not exactly one folder is given.
int main(int argc, char** argv)
{
    QCoreApplication aplicacao(argc, argv);
    QCommandLineParser linha;
    linha.setApplicationDescription(
        QStringLiteral("Cria uma instalação de demonstração do Zelt Backup (Firebird embutido)."));
    linha.addHelpOption();
    linha.addPositionalArgument(QStringLiteral("pasta"), QStringLiteral("Pasta da instalação."));
    linha.addOption({QStringLiteral("usuario"), QStringLiteral("Nome do primeiro usuário."),
                     QStringLiteral("nome"), QStringLiteral("ADMIN")});
    linha.addOption({QStringLiteral("empresa"), QStringLiteral("Nome da empresa."),
                     QStringLiteral("nome"), QStringLiteral("ACME Calçados Ltda")});
    // The default scripts folder is the ZELT_DB_DIR macro, fixed at build time.
    linha.addOption({QStringLiteral("scripts"), QStringLiteral("Pasta dos scripts SQL (db/)."),
                     QStringLiteral("pasta"), QStringLiteral(ZELT_DB_DIR)});
    linha.process(aplicacao);
    // showHelp prints the usage and ends the process with the given code.
    if (linha.positionalArguments().size() != 1)
        linha.showHelp(2);

    zelt::OpcoesInstalacao opcoes;
    // Made absolute so that the printed folder, and the database paths derived from it, do not
    // depend on the working directory.
    opcoes.pasta = QDir(linha.positionalArguments().first()).absolutePath();
    opcoes.pastaScripts = linha.value(QStringLiteral("scripts"));
    opcoes.usuario = linha.value(QStringLiteral("usuario"));
    opcoes.empresa = linha.value(QStringLiteral("empresa"));
    try {
        const zelt::ResultadoInstalacao resultado = zelt::criarInstalacao(opcoes);
        std::printf("Instalação criada em %s\n", qPrintable(opcoes.pasta));
        std::printf("Banco principal: %s\nBanco de acesso: %s\n",
                    qPrintable(resultado.bancoPrincipal), qPrintable(resultado.bancoAcesso));
        // Shown once, to whoever made the installation; it is stored only in encoded form.
        std::printf("Primeiro usuário: %s\nSenha: %s\n", qPrintable(resultado.usuario),
                    qPrintable(resultado.senha));
    } catch (const std::exception& erro) {
        // Any std::exception from the installation is reported as a single line on stderr.
        std::fprintf(stderr, "zelt_setup: %s\n", qPrintable(zelt::mensagemDeErro(erro)));
        return 1;
    }
    return 0;
}
