#include "backup/ArquivoTabelaLog.h"

#include "data/TCampo.h"
#include "data/TNvClientDataSet.h"
#include "data/TNvSQLQuery.h"
#include "framework/Erros.h"
#include "framework/FormatosRegionais.h"
#include "platform/Relogio.h"

#include <QFileInfo>
#include <QScopeGuard>

namespace zelt {

namespace {

// The first and last keys of the dataset's rows, to tell that a file holds the rows fetched
// and not merely as many.
struct Extremos
{
    int quantidade = 0;
    QVariant primeiro;
    QVariant ultimo;
    bool operator==(const Extremos&) const = default;
};

Extremos extremos(TNvClientDataSet& dados)
{
    Extremos e;
    e.quantidade = dados.RecordCount();
    if (e.quantidade == 0)
        return e;
    TCampo* chave = dados.FieldByName(QStringLiteral("ID_LG"));
    dados.First();
    e.primeiro = chave->Value();
    dados.Last();
    e.ultimo = chave->Value();
    return e;
}

} // namespace

ArquivoTabelaLog::ArquivoTabelaLog(QObject* dono)
    : QObject(dono), m_cdsLog(new TNvClientDataSet(this)),
      m_sqlExcluirRegTabLog(new TNvSQLQuery(this)), m_sqlLogBkp(new TNvSQLQuery(this))
{
    m_cdsLog->setObjectName(QStringLiteral("cdsLog"));
    m_cdsLog->SetSQL(kSqlArquivo);
    m_sqlExcluirRegTabLog->setObjectName(QStringLiteral("sqlExcluirRegTabLog"));
    m_sqlExcluirRegTabLog->SetSQL(kSqlExcluir);
    m_sqlLogBkp->setObjectName(QStringLiteral("sqlLogBkp"));
    m_sqlLogBkp->SetSQL(kSqlLogBackup);
}

ArquivoTabelaLog::~ArquivoTabelaLog() = default;

void ArquivoTabelaLog::emitirComHora(const QString& rotulo)
{
    emit linha(rotulo + formatarDataHora(agoraLocal()));
}

int ArquivoTabelaLog::Salvar(const QString& arquivo, int qtde)
{
    emitirComHora(QStringLiteral("Data Ini Salvar "));
    emit linha(QStringLiteral("Realizando Backup dos Registros da Tabela LOG..."));
    Extremos buscados;

    m_cdsLog->Close();
    {
        // Up to a quarter of a million rows: never kept past this block, also on an error.
        const auto fechar = qScopeGuard([this] { m_cdsLog->Close(); });
        m_cdsLog->Params().ParamByName(QStringLiteral("QTDE_REG")).Value = qtde;
        m_cdsLog->Open();
        buscados = extremos(*m_cdsLog);
        m_cdsLog->SaveToFile(arquivo);
    }

    // The purge that follows may only trust what the file really holds.
    TNvClientDataSet lido;
    lido.LoadFromFile(arquivo);
    if (extremos(lido) != buscados)
        throw EArquivoError(
            QStringLiteral("O arquivo %1 não contém os %2 registros da Tabela LOG que deveria "
                           "conter; nenhum registro foi removido.")
                .arg(QFileInfo(arquivo).fileName())
                .arg(buscados.quantidade));

    emit linha(QStringLiteral("Backup dos Registros da Tabela LOG concluído."));
    emitirComHora(QStringLiteral("Data Fim Salvar "));
    return buscados.quantidade;
}

void ArquivoTabelaLog::Excluir(int qtde, const QDateTime& dataLimite)
{
    emit linha(QString());
    emitirComHora(QStringLiteral("Data Ini Excluir "));
    emit linha(QStringLiteral("Removendo Registros da Tabela LOG..."));

    m_sqlExcluirRegTabLog->Close();
    m_sqlExcluirRegTabLog->Params().ParamByName(QStringLiteral("DATA_LIMITE")).Value = dataLimite;
    m_sqlExcluirRegTabLog->Params().ParamByName(QStringLiteral("QTDE_REG_EXCLUSAO")).Value = qtde;
    m_sqlExcluirRegTabLog->ExecSQL();

    emit linha(QStringLiteral("Registros Removidos da Tabela LOG."));
    emitirComHora(QStringLiteral("Data Fim Excluir "));
    emit linha(QString());
}

void ArquivoTabelaLog::GravarLogBackup(const QString& tipo, const QString& usuario,
                                       const QDateTime& dataHora)
{
    m_sqlLogBkp->Close();
    m_sqlLogBkp->Params().ParamByName(QStringLiteral("TIPO")).Value = tipo;
    m_sqlLogBkp->Params().ParamByName(QStringLiteral("DATA")).Value = dataHora;
    m_sqlLogBkp->Params().ParamByName(QStringLiteral("USUARIO")).Value = usuario;
    m_sqlLogBkp->ExecSQL();
}

QDateTime ArquivoTabelaLog::dataLimite(const QDate& dataServidor, int dias)
{
    return QDateTime(dataServidor.addDays(-dias), QTime(0, 0));
}

} // namespace zelt
