/*
 * Archives the oldest rows of the LOG table into a client-dataset file, then deletes the archived
 * rows that are older than a date limit, all inside one transaction guarded by a lock row in
 * PARAM. Arquivar sets the order. travar opens the connection, starts the transaction and writes
 * the lock row, retrying until it succeeds, is cancelled or runs out of time. Salvar fetches up to
 * qtde rows into cdsLog, writes them to a new file and reads that file back to compare its count
 * and end keys. Excluir deletes rows bounded by the last verified key, and the commit comes only
 * after both steps. GravarLogBackup writes one LOG_BACKUP row, either on the bound connection or
 * on a private one made on the calling thread.
 */
#include "backup/ArquivoTabelaLog.h"

#include "data/TCRSQLConnection.h"
#include "data/TCampo.h"
#include "data/TNvClientDataSet.h"
#include "data/TNvSQLQuery.h"
#include "data/firebird/FirebirdDriver.h"
#include "framework/Erros.h"
#include "framework/FormatosRegionais.h"
#include "platform/Relogio.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSysInfo>
#include <QThread>

#include <limits>

namespace zelt {

namespace {

// The first and last keys of the dataset's rows, to tell that a file holds the rows fetched
// and not merely as many.
struct Extremos
{
    // The number of rows. When it is zero, the three keys stay invalid QVariants, so any two empty
    // datasets compare equal.
    int quantidade = 0;
    QVariant primeiro;
    QVariant ultimo;
    // DATA_LG of the last row, or an invalid QVariant when that field is null. This matches the
    // convention of ArquivoLogSalvo::ultimaData.
    QVariant ultimaData;
    bool operator==(const Extremos& outro) const
    {
        // All four values must match. A file with the right count but shifted rows differs in
        // primeiro or ultimo.
        return quantidade == outro.quantidade && primeiro == outro.primeiro &&
               ultimo == outro.ultimo && ultimaData == outro.ultimaData;
    }
};

// Moves the dataset's cursor to the first row and then to the last, and leaves it on the last row.
// Only the last row's date is taken, because kSqlArquivo orders by DATA_LG and then ID_LG.
Extremos extremos(TNvClientDataSet& dados)
{
    Extremos e;
    e.quantidade = dados.RecordCount();
    // An empty dataset returns here, before any field is looked up.
    if (e.quantidade == 0)
        return e;
    TCampo* chave = dados.FieldByName(QStringLiteral("ID_LG"));
    TCampo* data = dados.FieldByName(QStringLiteral("DATA_LG"));
    dados.First();
    e.primeiro = chave->Value();
    dados.Last();
    e.ultimo = chave->Value();
    e.ultimaData = data->IsNull() ? QVariant() : QVariant(data->AsDateTime());
    return e;
}

// A null QVariant that still carries a type. A parameter bound with it is a typed NULL, which
// switches off its range in kSqlExcluir.
QVariant nulo(QMetaType::Type tipo)
{
    return QVariant(QMetaType(tipo));
}

} // namespace

// The three components are QObject children of this object, so they are deleted with it. No
// connection is set here: callers bind one, as through LigarComponentesModulo or SetSQLConnection.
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

bool ArquivoTabelaLog::travar(const std::atomic_bool* cancelado)
{
    // The lock, the archive and the purge all go through this one connection. That lets the lock's
    // transaction cover Salvar and Excluir, and lets Arquivar commit or roll back all three
    // together.
    TCRSQLConnection* conexao = m_cdsLog->SQLConnection();
    if (!conexao)
        throw EDatabaseError(QStringLiteral("O arquivamento da Tabela LOG não tem conexão."));
    conexao->Open();
    QSqlDatabase banco = conexao->banco();
    // Host, process id and time identify the holder of the lock in VALOR_PA. The value is cut to
    // 2000 characters when bound.
    const QString marca = QStringLiteral("%1 (processo %2) %3")
                              .arg(QSysInfo::machineHostName())
                              .arg(QCoreApplication::applicationPid())
                              .arg(formatarDataHora(agoraLocal()));
    QElapsedTimer espera;
    espera.start();
    bool avisado = false;
    for (;;) {
        // Each attempt starts a new transaction that waits at most kEsperaTravaSegundos (2 s) for
        // a row held by another workstation.
        if (!iniciarTransacaoInstantanea(banco, kEsperaTravaSegundos))
            throw EDatabaseError(textoErro(banco.lastError()));
        QSqlQuery trava(banco);
        // bindValue returns void, so the comma operator runs it and then yields exec's result.
        // Neither runs when prepare fails.
        const bool ok =
            trava.prepare(kSqlTrava) && (trava.bindValue(0, marca.left(2000)), trava.exec());
        if (ok)
            return true;
        // The update's error is kept before finish and rollback, so the retry decision rests on
        // that error alone.
        const QSqlError erro = trava.lastError();
        trava.finish();
        // Rolling back ends the failed attempt's transaction, so the next pass can start a fresh
        // one.
        banco.rollback();
        // A unique-key clash means another workstation created the lock row at the same time.
        if (!ehConflitoDeBloqueio(erro) && erro.nativeErrorCode() != QStringLiteral("-803"))
            throw EDatabaseError(textoErro(erro));
        // kEsperaMaximaSegundos is 15 * 60 = 900 s, compared here as 900000 ms; the message shows
        // 900 / 60 = 15 minutes.
        if (espera.elapsed() > qint64(kEsperaMaximaSegundos) * 1000)
            throw EDatabaseError(
                QStringLiteral("Outra estação está arquivando a Tabela LOG há mais de %1 minutos; "
                               "nenhum registro foi arquivado nem removido nesta cópia.")
                    .arg(kEsperaMaximaSegundos / 60));
        if (!avisado) {
            emit linha(QStringLiteral("Aguardando outra estação terminar o arquivamento da "
                                      "Tabela LOG..."));
            avisado = true;
        }
        // Pauses 10 × 50 ms = 500 ms between attempts and checks for cancellation every 50 ms. A
        // cancel returns false after the rollback above, so no transaction is left open.
        for (int i = 0; i < 10; ++i) {
            if (cancelado && cancelado->load())
                return false;
            QThread::msleep(50);
        }
    }
}

ResultadoArquivamento ArquivoTabelaLog::Arquivar(const QString& arquivo, int qtde,
                                                 const QDateTime& dataLimite,
                                                 const std::atomic_bool* cancelado)
{
    ResultadoArquivamento resultado;
    if (!travar(cancelado)) {
        resultado.cancelado = true;
        return resultado;
    }
    QSqlDatabase banco = m_cdsLog->SQLConnection()->banco();
    // Rolls back if Salvar or Excluir throws or the commit fails. That also undoes the lock row's
    // update, so another workstation can proceed.
    auto desfazer = qScopeGuard([&banco] { banco.rollback(); });
    resultado.arquivo = Salvar(arquivo, qtde);
    // The purge is bounded by the keys of the file as it was read back, not by the query's rows.
    resultado.removidos = Excluir(resultado.arquivo, dataLimite);
    if (!banco.commit())
        throw EDatabaseError(QStringLiteral("Os registros da Tabela LOG não foram removidos: %1")
                                 .arg(textoErro(banco.lastError())));
    desfazer.dismiss();
    return resultado;
}

ArquivoLogSalvo ArquivoTabelaLog::Salvar(const QString& arquivo, int qtde)
{
    emitirComHora(QStringLiteral("Data Ini Salvar "));
    emit linha(QStringLiteral("Realizando Backup dos Registros da Tabela LOG..."));
    Extremos buscados;
    ArquivoLogSalvo salvo;

    // Closing before the parameter is set makes the Open below run the query again with the new
    // QTDE_REG.
    m_cdsLog->Close();
    {
        // Up to a quarter of a million rows: never kept past this block, also on an error.
        const auto fechar = qScopeGuard([this] { m_cdsLog->Close(); });
        m_cdsLog->Params().ParamByName(QStringLiteral("QTDE_REG")).Value = qtde;
        m_cdsLog->Open();
        buscados = extremos(*m_cdsLog);
        // The name returned can differ from arquivo; it is the one read back and reported.
        salvo.caminho = m_cdsLog->SaveToNewFile(arquivo);
    }

    // The purge that follows may only trust what the file really holds.
    TNvClientDataSet lido;
    // A separate dataset, so the comparison reads the bytes on disk and not cdsLog's memory.
    lido.LoadFromFile(salvo.caminho);
    if (!(extremos(lido) == buscados))
        throw EArquivoError(
            QStringLiteral("O arquivo %1 não contém os %2 registros da Tabela LOG que deveria "
                           "conter; nenhum registro foi removido.")
                .arg(QFileInfo(salvo.caminho).fileName())
                .arg(buscados.quantidade));

    salvo.quantidade = buscados.quantidade;
    // With zero rows, ultimo is invalid and this gives 0. Excluir deletes nothing when quantidade
    // is 0.
    salvo.ultimoId = buscados.ultimo.toLongLong();
    salvo.ultimaData = buscados.ultimaData.toDateTime();
    emit linha(QStringLiteral("Backup dos Registros da Tabela LOG concluído."));
    emitirComHora(QStringLiteral("Data Fim Salvar "));
    return salvo;
}

int ArquivoTabelaLog::Excluir(const ArquivoLogSalvo& salvo, const QDateTime& dataLimite)
{
    emit linha(QString());
    emitirComHora(QStringLiteral("Data Ini Excluir "));
    emit linha(QStringLiteral("Removendo Registros da Tabela LOG..."));

    int removidos = 0;
    // No rows are deleted when nothing was archived or no valid limit was given; the progress
    // lines are still emitted.
    if (salvo.quantidade > 0 && dataLimite.isValid()) {
        const QVariant semData = nulo(QMetaType::QDateTime);
        const QVariant semId = nulo(QMetaType::LongLong);
        // Each range starts switched off by a typed NULL and is switched on below only when it
        // applies.
        QVariant ultimoIdSemData = semId, corte = semData, ultimaData = semData, ultimoId = semId;
        if (!salvo.ultimaData.isValid()) {
            // The archive ends among the undated rows, which sort first.
            ultimoIdSemData = salvo.ultimoId;
        } else {
            // Undated rows sort before every dated row, so a dated last row means every undated
            // row was archived; the largest qint64 covers them all.
            ultimoIdSemData = std::numeric_limits<qint64>::max();
            // Example: last archived row on day 10 with a limit of day 20 gives a cut at day 10,
            // and the third range adds the day-10 rows up to ultimoId. Last row on day 30 with the
            // same limit gives a cut at day 20, and the third range stays off.
            corte = qMin(salvo.ultimaData, dataLimite);
            // Strict: when ultimaData equals the limit, rows of that instant are not older than
            // it, so the third range stays off.
            if (salvo.ultimaData < dataLimite) {
                ultimaData = salvo.ultimaData;
                ultimoId = salvo.ultimoId;
            }
        }
        m_sqlExcluirRegTabLog->Close();
        TParams& p = m_sqlExcluirRegTabLog->Params();
        p.ParamByName(QStringLiteral("ULTIMO_ID_SEM_DATA")).Value = ultimoIdSemData;
        p.ParamByName(QStringLiteral("CORTE")).Value = corte;
        p.ParamByName(QStringLiteral("ULTIMA_DATA")).Value = ultimaData;
        p.ParamByName(QStringLiteral("ULTIMO_ID")).Value = ultimoId;
        // The number of rows ExecSQL reports is what Arquivar returns as removidos.
        removidos = m_sqlExcluirRegTabLog->ExecSQL();
    }

    emit linha(QStringLiteral("Registros Removidos da Tabela LOG."));
    emitirComHora(QStringLiteral("Data Fim Excluir "));
    emit linha(QString());
    return removidos;
}

void ArquivoTabelaLog::GravarLogBackup(const QString& tipo, const QString& usuario,
                                       const QDateTime& dataHora)
{
    // Runs on whatever connection sqlLogBkp has and does not commit. Any commit belongs to that
    // connection's owner.
    m_sqlLogBkp->Close();
    m_sqlLogBkp->Params().ParamByName(QStringLiteral("TIPO")).Value = tipo;
    m_sqlLogBkp->Params().ParamByName(QStringLiteral("DATA")).Value = dataHora;
    m_sqlLogBkp->Params().ParamByName(QStringLiteral("USUARIO")).Value = usuario;
    m_sqlLogBkp->ExecSQL();
}

void ArquivoTabelaLog::GravarLogBackupEmConexaoPropria(const QString& driver,
                                                       const QStringList& parametros,
                                                       const QString& tipo, const QString& usuario)
{
    // Made, used and closed on the calling thread: a Qt SQL connection belongs to one thread.
    TCRSQLConnection conexao;
    conexao.setObjectName(QStringLiteral("ConexaoLogBackup"));
    conexao.DriverName = driver;
    conexao.Params = parametros;
    // Declared after conexao, so this guard runs first on every exit, thrown errors included, and
    // closes the connection before it is destroyed.
    const auto fechar = qScopeGuard([&conexao] { conexao.Close(); });
    // Kept when CONFIG returns no row or a null time.
    QDateTime agora = dataHoraZero();
    {
        // The inner block destroys the QSqlQuery before the connection can be closed.
        QSqlQuery consulta = conexao.executar(
            QStringLiteral("select cast('now' as timestamp) as DATA_SERVIDOR from CONFIG"));
        if (consulta.next() && !consulta.value(0).isNull())
            agora = consulta.value(0).toDateTime();
    }
    // A temporary object used only for its sqlLogBkp. Declared after fechar, it is destroyed
    // before the connection closes.
    ArquivoTabelaLog arquivo;
    arquivo.sqlLogBkp()->SetSQLConnection(&conexao);
    arquivo.GravarLogBackup(tipo, usuario, agora);
}

QDateTime ArquivoTabelaLog::dataLimite(const QDate& dataServidor, int dias)
{
    // Example: with dias 180 the limit is midnight 180 days before the server's date. Excluir
    // removes only rows strictly older than that.
    return QDateTime(dataServidor.addDays(-dias), QTime(0, 0));
}

} // namespace zelt
