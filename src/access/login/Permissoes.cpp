/*
 * Reads the menu options that the signed-in user's groups grant and enables or disables the menu
 * bar's items to match. AplicarPermissoes gathers the state from the session and, for ordinary
 * groups, from the OPCOES table. percorrer then walks the menu tree once and applies it, enabling
 * a submenu only when some visible item below it is enabled.
 */
#include "access/login/Permissoes.h"

#include "access/TOpcLista.h"
#include "access/login/TdmIbAcesso.h"
#include "config/TSistema.h"
#include "config/UsuarioSuporte.h"
#include "data/TNvSQLQuery.h"
#include "framework/Erros.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace zelt {

namespace {

// The rules for one pass, tried in this order on each leaf item: consultation disables, then
// liberarTudo enables, and otherwise the item's name must be in opcoesPermitidas.
struct EstadoPermissoes
{
    QSet<QString> opcoesPermitidas; // upper-cased item names
    bool liberarTudo = false;
    bool modoConsulta = false;
};

bool percorrer(const QList<QAction*>& itens, const EstadoPermissoes& estado)
{
    bool algum = false;
    for (QAction* item : itens) {
        // Hidden items are skipped. They keep their state and do not count towards their parent's
        // result.
        if (!item->isVisible())
            continue;
        if (QMenu* submenu = item->menu()) {
            const bool abaixo = percorrer(submenu->actions(), estado);
            // Example: a submenu whose visible leaves are all denied gets false and is disabled.
            // One granted leaf enables it and every submenu above it.
            item->setEnabled(abaixo);
            algum = algum || abaixo;
        } else if (estado.modoConsulta) {
            item->setEnabled(false);
        } else if (estado.liberarTudo) {
            item->setEnabled(true);
            algum = true;
        } else {
            const bool permitido = estado.opcoesPermitidas.contains(item->objectName().toUpper());
            item->setEnabled(permitido);
            algum = algum || permitido;
        }
    }
    return algum;
}

} // namespace

void AplicarPermissoes(QMenuBar* menu, QObject* dono)
{
    TSistema& sistema = SistemaAtual();
    EstadoPermissoes estado;
    estado.modoConsulta = sistema.ModoConsulta;
    const QString grupos = sistema.Grupos;
    // Grants are read only for named groups other than MASTER outside consultation. With empty
    // groups nothing is read, and only SAIR1 is allowed unless the user is the support user.
    if (!sistema.ModoConsulta && !grupos.isEmpty() && grupos != QStringLiteral("MASTER")) {
        // Groups may be separated by dashes or commas: "01-02" gives the codes 01 and 02.
        const QStringList codigos = OpcLista().Itens(QString(grupos).replace(u'-', u','));
        // Reached only for a text of blanks, which Itens turns into no codes.
        if (codigos.isEmpty())
            throw EDatabaseError(QStringLiteral(
                "O grupo do usuário está em branco: não há opções de menu a carregar."));
        TdmIbAcesso modulo(dono);
        TNvSQLQuery* aux = modulo.sqlAux();
        aux->Close();
        // Each group code is a bound parameter: no group text can change the statement.
        QStringList marcadores;
        for (int i = 0; i < codigos.size(); ++i)
            marcadores << QStringLiteral(":G%1").arg(i);
        // Only these two backup options are ever read, so every other leaf stays disabled unless
        // liberarTudo is set.
        aux->SetSQL(
            QStringLiteral("SELECT DISTINCT O.OPCAO_OP FROM OPCOES O WHERE O.GRUPO_OP IN (") +
            marcadores.join(u',') +
            QStringLiteral(
                ") and O.OPCAO_OP IN ('CpiadeSegurana1', 'ValidaoCpiadeSeguranaBackup1')"));
        for (int i = 0; i < codigos.size(); ++i)
            aux->Params().ParamByName(QStringLiteral("G%1").arg(i)).Value = codigos[i];
        aux->Open();
        while (aux->Consulta().next())
            estado.opcoesPermitidas.insert(aux->Consulta().value(0).toString().toUpper());
        aux->Close();
    }
    // SAIR1 is always allowed, so ordinary users keep the exit item. Consultation still disables
    // it.
    estado.opcoesPermitidas.insert(QStringLiteral("SAIR1"));
    estado.liberarTudo = grupos == QStringLiteral("MASTER") || ehUsuarioSuporte(sistema.Usuario) ||
                         sistema.ModoConsulta;
    percorrer(menu->actions(), estado);
}

} // namespace zelt
