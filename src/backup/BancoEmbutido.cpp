#include "backup/BancoEmbutido.h"

#include "data/TCRSQLConnection.h"

#include "backup/TrabalhoEmSegundoPlano.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlQuery>

#include <future>
#include <thread>

namespace zelt {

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
    std::thread auxiliar([&aberta, &fechada, soltura = soltar.get_future(),
                          driver = aFechar.first()->DriverName,
                          parametros = aFechar.first()->Params] {
        // Made, used and closed on this thread: a Qt SQL connection belongs to one thread.
        TCRSQLConnection ultima;
        ultima.setObjectName(QStringLiteral("ConexaoFechamento"));
        ultima.DriverName = driver;
        ultima.Params = parametros;
        try {
            ultima.Open();
        } catch (...) {
            // Then the connections below close the database themselves, as they always did.
        }
        aberta.set_value();
        soltura.wait();
        ultima.Close();
        fechada.set_value();
    });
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
    std::thread auxiliar([&, driver = conexao.DriverName, parametros = conexao.Params,
                          soltura = soltar.get_future()] {
        // Made, used and closed on this thread: a Qt SQL connection belongs to one thread.
        TCRSQLConnection aquecimento;
        aquecimento.setObjectName(QStringLiteral("ConexaoAquecimento"));
        aquecimento.DriverName = driver;
        aquecimento.Params = parametros;
        try {
            aquecimento.Open();
            for (const QString& instrucao : instrucoesIniciais)
                aquecimento.executar(instrucao).finish();
        } catch (...) {
            // Only a head start: the window's own opening says what is wrong.
        }
        pronta.set_value();
        soltura.wait();
        aquecimento.Close();
    });
    const auto terminar = qScopeGuard([&] {
        soltar.set_value();
        auxiliar.join();
    });
    executarEmSegundoPlano([aviso = pronta.get_future().share()] { aviso.wait(); });
    conexao.Open();
}

} // namespace zelt
