#include "backup/BancoEmbutido.h"

#include "data/TCRSQLConnection.h"

#include <QFileInfo>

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

} // namespace zelt
