// A program that starts the backup tool and then dies without a word: the test kills it to see
// that the tool does not outlive it. Arguments: the tool, the backup file. Prints "pronto" once
// the tool has said something.
#include "backup/GbakRunner.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    zelt::GbakRunner runner;
    QObject::connect(&runner, &zelt::GbakRunner::saida, &app, [](const QString&) {
        std::printf("pronto\n");
        std::fflush(stdout);
    });
    QObject::connect(&runner, &zelt::GbakRunner::terminado, &app,
                     [] { QCoreApplication::exit(1); });
    zelt::OpcoesGbak opcoes;
    opcoes.programa = QString::fromLocal8Bit(argv[1]);
    opcoes.banco = QStringLiteral("/dados/PRINCIPAL.FDB");
    opcoes.arquivoBackup = QString::fromLocal8Bit(argv[2]);
    runner.iniciar(opcoes);
    return app.exec();
}
