/*
 * Registers this program's windows with the framework: five title-bar popup actions, the e-mail
 * composer for mailed reports, and the main window's backup and validation factories. Each popup
 * action keeps a function-local static QPointer. This gives one instance of that window at a time
 * across every MDI child, and the QPointer clears itself once the window is deleted.
 */
#include "app/RegistroJanelas.h"

#include "app/TfrmPrincipal.h"
#include "backup/TfrmBackup.h"
#include "changelog/TfrmLogAtuAplic.h"
#include "config/TSistema.h"
#include "email/TfrmEnviarEmailPadrao.h"
#include "mdi/TfMdiChild.h"
#include "parametros/TfrmParametrosFormulario.h"
#include "reports/EmailRelatorio.h"
#include "tickets/TfrmCadRedmine.h"
#include "tickets/TfrmPesqRedmine.h"
#include "tickets/TfrmRedmineInterno.h"
#include "validation/TfrmValidaBkp.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

#include <memory>

namespace zelt {

namespace {

// One instance at a time; freed after its modal showing. A window whose showing failed stays
// referenced and is shown again by the next click.
template <typename Janela, typename Fabrica>
void mostrarUnica(QPointer<Janela>& referencia, Fabrica criar)
{
    // A window left over from a failed showing is reused instead of a new one being made.
    if (!referencia)
        referencia = criar();
    referencia->ShowModal();
    // This line is not reached if ShowModal throws, which is what keeps the window referenced;
    // deleting the window clears the QPointer.
    delete referencia.data();
}

// The ticket windows: one at a time, freed after their showing whatever happened in it.
template <typename Janela, typename Fabrica>
void mostrarEDescartar(QPointer<Janela>& referencia, Fabrica criar)
{
    // A second request while the modal window is still open does nothing.
    if (referencia)
        return; // already on screen
    referencia = criar();
    // Owning the window here deletes it when ShowModal returns or throws, and the QPointer then
    // becomes null.
    const std::unique_ptr<Janela> dona(referencia.data());
    dona->ShowModal();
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
    acoes.criarTarefa = [](TfMdiChild& janela) {
        static QPointer<TfrmRedmineInterno> tarefa;
        mostrarEDescartar(tarefa, [&] {
            return new TfrmRedmineInterno(&janela, QStringLiteral("TfrmPrincipal"), janela.CaminhoTela);
        });
    };
    acoes.criarTicket = [](TfMdiChild& janela) {
        static QPointer<TfrmCadRedmine> entrada;
        mostrarEDescartar(entrada, [&] {
            TSistema& sistema = SistemaAtual();
            return new TfrmCadRedmine(&janela, sistema.NomeEmpresa, sistema.Usuario,
                                      QStringLiteral("TfrmPrincipal"), janela.CaminhoTela);
        });
    };
    acoes.consultarTicket = [](TfMdiChild& janela) {
        static QPointer<TfrmPesqRedmine> pesquisa;
        mostrarEDescartar(pesquisa, [&] {
            TSistema& sistema = SistemaAtual();
            return new TfrmPesqRedmine(&janela, sistema.NomeEmpresa, sistema.Usuario);
        });
    };
    definirAcoesPopupMdi(acoes);

    // A mailed report opens the composer filled in: a normal window, shown modally, then freed.
    definirComposerEmail(
        [](const QString& assunto, const QString& corpoHtml, const QString& caminhoAnexo) {
            // Lives on the stack, parented to the active window, and is destroyed when this lambda
            // returns.
            TfrmEnviarEmailPadrao composer(QApplication::activeWindow());
            composer.edAssunto->setText(assunto);
            composer.DefinirCorpoHtml(corpoHtml);
            composer.feArquivo->setText(caminhoAnexo);
            composer.ExibirModal();
        });

    // Must run before the main window is built, because its constructor enables the two menu items
    // from these factories.
    TfrmPrincipal::definirFabricas([](QWidget* dono) { return new TfrmBackup(dono); },
                                   [](QWidget* dono) { return new TfrmValidaBkp(dono); });
}

} // namespace zelt
