#include "backup/BancoEmbutido.h"

#include "data/TCRSQLConnection.h"

#include "backup/TrabalhoEmSegundoPlano.h"

#include <QFileInfo>
#include <QSqlQuery>

#include <functional>
#include <future>
#include <thread>

namespace zelt {

namespace {

// A worker's part beside the window's connections: a connection with the same settings, opened
// and given the statements (a failure only leaves it less useful: the window's own connections
// say what is wrong), then held until told to let go, then closed. Each step is said through
// the promises.
void segurarConexaoIgual(const QString& driver, const QStringList& parametros,
                         const QStringList& instrucoes, std::promise<void>& aberta,
                         std::future<void> soltura, std::promise<void>& fechada)
{
    // Made, used and closed on this thread: a Qt SQL connection belongs to one thread.
    TCRSQLConnection conexao;
    conexao.setObjectName(QStringLiteral("ConexaoAuxiliar"));
    conexao.DriverName = driver;
    conexao.Params = parametros;
    try {
        conexao.Open();
        for (const QString& instrucao : instrucoes)
            conexao.executar(instrucao).finish();
    } catch (...) {
    }
    aberta.set_value();
    soltura.wait();
    conexao.Close();
    fechada.set_value();
}

// That worker, run beside one of this thread's connections. Its waits keep the window painting;
// it is let go and joined, at the latest, when it goes out of scope.
class ConexaoAuxiliar
{
public:
    ConexaoAuxiliar(const TCRSQLConnection& modelo, const QStringList& instrucoes)
        : m_linha(segurarConexaoIgual, modelo.DriverName, modelo.Params, instrucoes,
                  std::ref(m_aberta), m_soltar.get_future(), std::ref(m_fechada))
    {
    }
    ConexaoAuxiliar(const ConexaoAuxiliar&) = delete;
    ConexaoAuxiliar& operator=(const ConexaoAuxiliar&) = delete;
    ~ConexaoAuxiliar()
    {
        soltar();
        m_linha.join();
    }

    // Until the worker's connection is open (or failed to open) and its statements ran.
    void aguardarAberta()
    {
        executarEmSegundoPlano([aviso = m_aberta.get_future().share()] { aviso.wait(); });
    }

    // Lets the worker's connection go and waits until it is closed.
    void soltarEAguardarFechada()
    {
        soltar();
        executarEmSegundoPlano([aviso = m_fechada.get_future().share()] { aviso.wait(); });
    }

private:
    void soltar()
    {
        if (!m_solta)
            m_soltar.set_value();
        m_solta = true;
    }

    std::promise<void> m_aberta;
    std::promise<void> m_soltar;
    std::promise<void> m_fechada;
    bool m_solta = false;
    std::thread m_linha; // last: it starts once the promises exist
};

} // namespace

bool BancoEmbutido::ehCaminhoEmbutido(const QString& banco)
{
    if (banco.isEmpty())
        return false;
    if (banco.startsWith(u'/'))
        return true;
    return !banco.contains(u':');
}

bool BancoEmbutido::mesmoArquivo(const QString& a, const QString& b)
{
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

int BancoEmbutido::liberarParaFerramenta(const QString& banco)
{
    if (!ehCaminhoEmbutido(banco))
        return 0;
    QList<TCRSQLConnection*> aFechar;
    for (TCRSQLConnection* conexao : TCRSQLConnection::daThreadAtual()) {
        if (!conexao->Connected())
            continue;
        const QString caminho = conexao->valorParametro(QStringLiteral("Database"));
        if (ehCaminhoEmbutido(caminho) && mesmoArquivo(caminho, banco))
            aFechar.append(conexao);
    }
    if (aFechar.isEmpty())
        return 0;

    // The last attachment's detach closes the database, and that costs the thread doing it tens
    // of milliseconds. A worker's connection to the same file comes first, so these connections
    // detach from a database that stays open; the worker's detach, the last, closes it. The file
    // is free for the tool once the worker is done, and that is waited for here.
    // If the worker cannot open, the connections below close the database themselves, as they
    // always did.
    ConexaoAuxiliar auxiliar(*aFechar.first(), {});
    auxiliar.aguardarAberta();
    for (TCRSQLConnection* conexao : aFechar)
        conexao->Close();
    auxiliar.soltarEAguardarFechada();
    return int(aFechar.size());
}

void BancoEmbutido::abrirSemTravarAJanela(TCRSQLConnection& conexao,
                                          const QStringList& instrucoesIniciais)
{
    if (conexao.Connected() ||
        !ehCaminhoEmbutido(conexao.valorParametro(QStringLiteral("Database")))) {
        conexao.Open();
        return;
    }
    ConexaoAuxiliar auxiliar(conexao, instrucoesIniciais);
    auxiliar.aguardarAberta();
    conexao.Open();
}

} // namespace zelt
