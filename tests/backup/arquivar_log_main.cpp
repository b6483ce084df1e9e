// One LOG archive and purge, as a workstation's backup runs it: lets a test run several at once
// from separate processes. Arguments: database, password (read from ZELT_ARQUIVAR_SENHA, never
// the command line), archive file, row count, date limit (ISO). Prints "ok <file> <archived>
// <deleted>" or "erro <reason>".
#include "backup/ArquivoTabelaLog.h"
#include "data/TCRSQLConnection.h"
#include "data/TNvClientDataSet.h"
#include "data/TNvSQLQuery.h"
#include "framework/Erros.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5)
        return 2;
    int codigo = 0;
    {
        zelt::TCRSQLConnection conexao;
        conexao.DriverName = QStringLiteral("DevartFirebird");
        conexao.Params = {QStringLiteral("Database=") + QString::fromLocal8Bit(argv[1]),
                          QStringLiteral("User_Name=SYSDBA"),
                          QStringLiteral("Password=") +
                              qEnvironmentVariable("ZELT_ARQUIVAR_SENHA")};
        zelt::ArquivoTabelaLog arquivo;
        arquivo.cdsLog()->SetSQLConnection(&conexao);
        arquivo.sqlExcluirRegTabLog()->SetSQLConnection(&conexao);
        try {
            const zelt::ResultadoArquivamento r = arquivo.Arquivar(
                QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]).toInt(),
                QDateTime::fromString(QString::fromLocal8Bit(argv[4]), Qt::ISODate));
            std::printf("ok %s %d %d\n", qPrintable(r.arquivo.caminho), r.arquivo.quantidade,
                        r.removidos);
        } catch (const std::exception& erro) {
            std::printf("erro %s\n", zelt::mensagemDeErro(erro).toUtf8().constData());
            codigo = 1;
        }
        conexao.Close();
    }
    return codigo;
}
