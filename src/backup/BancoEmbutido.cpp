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
    int fechadas = 0;
    for (TCRSQLConnection* conexao : TCRSQLConnection::daThreadAtual()) {
        if (!conexao->Connected())
            continue;
        const QString caminho = conexao->valorParametro(QStringLiteral("Database"));
        if (ehCaminhoEmbutido(caminho) && mesmoArquivo(caminho, banco)) {
            conexao->Close();
            ++fechadas;
        }
    }
    return fechadas;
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
