/*
 * Runs the LOG table archive on a worker std::thread. iniciar copies the options and starts
 * trabalhar, which builds its own connection, relays progress lines and finally posts the result
 * back. Both linha and terminado are delivered by queued calls to this object's thread, so they
 * arrive in the order they were posted. The final call joins the worker and clears m_emExecucao.
 */
#include "backup/ArquivamentoLog.h"

#include "data/TCRSQLConnection.h"
#include "data/TNvClientDataSet.h"
#include "data/TNvSQLQuery.h"
#include "framework/Erros.h"
#include "platform/PrioridadeThread.h"

#include <QMetaObject>


namespace zelt {

OpcoesArquivamentoLog OpcoesArquivamentoLog::daConexao(const TCRSQLConnection& conexao)
{
    OpcoesArquivamentoLog opcoes;
    opcoes.driver = conexao.DriverName;
    opcoes.parametros = conexao.Params;
    return opcoes;
}

ArquivamentoLog::ArquivamentoLog(QObject* dono) : QObject(dono)
{
    // Needed so that terminado can carry this struct across a queued connection.
    qRegisterMetaType<zelt::FimArquivamentoLog>();
}

ArquivamentoLog::~ArquivamentoLog()
{
    // Asks a waiting worker to stop, then blocks until it ends.
    m_cancelado = true;
    if (m_trabalhador.joinable())
        m_trabalhador.join();
}

void ArquivamentoLog::iniciar(const OpcoesArquivamentoLog& opcoes)
{
    if (m_emExecucao)
        throw ErroZelt(QStringLiteral("O arquivamento da Tabela LOG já está em andamento."));
    // A finished worker must be joined before a new std::thread is assigned, because assigning
    // over a joinable thread terminates the program.
    if (m_trabalhador.joinable())
        m_trabalhador.join();
    m_cancelado = false;
    m_emExecucao = true;
    m_trabalhador = std::thread([this, opcoes] { trabalhar(opcoes); });
}

void ArquivamentoLog::trabalhar(OpcoesArquivamentoLog opcoes)
{
    // The embedded engine does its work on this thread: on a machine with few cores the window's
    // thread must still get the processor first.
    reduzirPrioridadeDestaThread();
    FimArquivamentoLog fim;
    {
        // Made, used and destroyed on this thread: a Qt SQL connection belongs to one thread.
        TCRSQLConnection conexao;
        conexao.setObjectName(QStringLiteral("ConexaoArquivamentoLog"));
        conexao.DriverName = opcoes.driver;
        conexao.Params = opcoes.parametros;
        ArquivoTabelaLog arquivo;
        arquivo.cdsLog()->SetSQLConnection(&conexao);
        arquivo.sqlExcluirRegTabLog()->SetSQLConnection(&conexao);
        arquivo.sqlLogBkp()->SetSQLConnection(&conexao);
        QObject::connect(
            &arquivo, &ArquivoTabelaLog::linha, &arquivo,
            [this](const QString& texto) {
                QMetaObject::invokeMethod(
                    this, [this, texto] { emit linha(texto); }, Qt::QueuedConnection);
            },
            Qt::DirectConnection);
        try {
            // Arquivar reads m_cancelado; a cancelled run counts as not successful but carries no
            // erro.
            fim.resultado =
                arquivo.Arquivar(opcoes.arquivo, opcoes.qtde, opcoes.dataLimite, &m_cancelado);
            fim.sucesso = !fim.resultado.cancelado;
        } catch (const std::exception& erro) {
            fim.erro = mensagemDeErro(erro);
        } catch (...) {
            fim.erro = QStringLiteral("erro desconhecido no arquivamento da Tabela LOG.");
        }
        // Disconnected before arquivo and conexao go out of scope, so no relay runs during their
        // destruction.
        arquivo.disconnect();
        conexao.Close();
    }
    QMetaObject::invokeMethod(
        this,
        [this, fim] {
            // This runs on this object's thread after trabalhar has posted it, so the join waits
            // only for the worker thread to finish exiting.
            if (m_trabalhador.joinable())
                m_trabalhador.join();
            m_emExecucao = false;
            emit terminado(fim);
        },
        Qt::QueuedConnection);
}

} // namespace zelt
