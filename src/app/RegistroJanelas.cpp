#include "app/RegistroJanelas.h"

#include "app/TfrmPrincipal.h"
#include "backup/TfrmBackup.h"
#include "changelog/TfrmLogAtuAplic.h"
#include "mdi/TfMdiChild.h"
#include "parametros/TfrmParametrosFormulario.h"
#include "validation/TfrmValidaBkp.h"

#include <QPointer>

namespace zelt {

namespace {

// One instance at a time; freed after its modal showing. A window whose showing failed stays
// referenced and is shown again by the next click.
template <typename Janela, typename Fabrica>
void mostrarUnica(QPointer<Janela>& referencia, Fabrica criar)
{
    if (!referencia)
        referencia = criar();
    referencia->ShowModal();
    delete referencia.data();
}

} // namespace

void registrarJanelasDoPrograma()
{
    AcoesPopupMdi acoes;
    acoes.logAlteracoes = [](TfMdiChild& janela) {
        static QPointer<TfrmLogAtuAplic> visor;
        mostrarUnica(visor, [&] {
            return new TfrmLogAtuAplic(&janela, QStringLiteral("ZELT"),
                                       janela.objectName().toUpper());
        });
    };
    acoes.parametrosTela = [](TfMdiChild& janela) {
        static QPointer<TfrmParametrosFormulario> editor;
        mostrarUnica(editor, [&] {
            return new TfrmParametrosFormulario(&janela, janela.objectName().toUpper());
        });
    };
    definirAcoesPopupMdi(acoes);

    TfrmPrincipal::definirFabricas([](QWidget* dono) { return new TfrmBackup(dono); },
                                   [](QWidget* dono) { return new TfrmValidaBkp(dono); });
}

} // namespace zelt
