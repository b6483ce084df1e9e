#include "backup/BancoEmbutido.h"

#include "data/TCRSQLConnection.h"

#include "backup/TrabalhoEmSegundoPlano.h"

#include <QFileInfo>
#include <QScopeGuard>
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
    std::promise<void> aberta;
    std::promise<void> soltar;
    std::promise<void> fechada;
    // If the worker cannot open, the connections below close the database themselves, as they
    // always did.
    std::thread auxiliar(segurarConexaoIgual, aFechar.first()->DriverName,
                         aFechar.first()->Params, QStringList(), std::ref(aberta),
                         soltar.get_future(), std::ref(fechada));
    bool soltou = false;
    const auto terminar = qScopeGuard([&] {
        if (!soltou)
            soltar.set_value();
        auxiliar.join();
    });
    executarEmSegundoPlano([aviso = aberta.get_future().share()] { aviso.wait(); });
    for (TCRSQLConnection* conexao : aFechar)
        conexao->Close();
    soltar.set_value();
    soltou = true;
    executarEmSegundoPlano([aviso = fechada.get_future().share()] { aviso.wait(); });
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
    std::promise<void> pronta;
    std::promise<void> soltar;
    std::promise<void> fechada;
    std::thread auxiliar(segurarConexaoIgual, conexao.DriverName, conexao.Params,
                         instrucoesIniciais, std::ref(pronta), soltar.get_future(),
                         std::ref(fechada));
    const auto terminar = qScopeGuard([&] {
        soltar.set_value();
        auxiliar.join();
    });
    executarEmSegundoPlano([aviso = pronta.get_future().share()] { aviso.wait(); });
    conexao.Open();
}

} // namespace zelt
