/*
 * Runs the program from start to finish. It registers session access and windows, then shows the
 * login dialog. It copies the login result into the session's TSistema and NorvikApi, and then
 * shows the main window and runs the Qt event loop. The login window lives only in its own block,
 * so it is gone before the main window appears.
 */
#include "app/Inicializacao.h"

#include "access/login/Permissoes.h"
#include "access/login/RegistroAcesso.h"
#include "access/login/TForm_Acesso.h"
#include "access/servidor/ClienteServidorGlobal.h"
#include "access/servidor/TZeltConnection.h"
#include "app/RegistroJanelas.h"
#include "app/TfrmPrincipal.h"
#include "changelog/TDmGlobal.h"
#include "config/Segredos.h"
#include "config/TNorvikApi.h"
#include "config/TSistema.h"
#include "framework/TextoUtil.h"
#include "platform/MarcaRegistro.h"
#include "widgets/AplicacaoZelt.h"

#include <QApplication>
#include <QLineEdit>
#include <memory>

namespace zelt {

int executarPrograma()
{
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zelt - Norvik Sistemas"));
    registrarAcessoNaSessao();
    registrarJanelasDoPrograma();
    ClienteGlobal(); // the global access-server client exists from the start

    int resultado = 0;
    QString usuarioDigitado;
    QString bancoAlternativo;
    bool terminar = false;
    {
        std::unique_ptr<TForm_Acesso> login;
        try {
            login = std::make_unique<TForm_Acesso>();
            login->MigrarDriverBanco();
            login->exec();
            resultado = login->ResultadoLogin();
            usuarioDigitado = login->Ed_Usuario()->text();
            bancoAlternativo = login->BancoAlternativo();
            terminar = login->TerminarAplicacao();
            if (!bancoAlternativo.isEmpty()) {
                // The alternative database text replaces BancoPrincipal only when the
                // access-server client has no current entry; the backup mark is written either
                // way.
                if (!ClienteGlobal().CurrentDatabase()) {
                    const Segredos::Embaralhamento tripla = Segredos::embaralhamento();
                    SistemaAtual().BancoPrincipal = DesembaralharTexto(
                        bancoAlternativo, tripla.chaveInicial, tripla.multiplicador, tripla.soma);
                }
                GravarMarcaBackup();
            }
        } catch (const std::exception& erro) {
            relatarErro(erro); // the login window is freed all the same
            return 1;
        }
    }
    // A cancelled or failed login, or a request to end, closes the program with 0 and no main
    // window.
    if (resultado <= 0 || terminar)
        return 0;

    TSistema& sistema = SistemaAtual();
    // Result 2 or the group MODO_CONSULTA puts the session in query mode.
    sistema.ModoConsulta = resultado == 2 || sistema.Grupos == QStringLiteral("MODO_CONSULTA");
    sistema.Usuario = usuarioDigitado;
    NorvikApi().Usuario = usuarioDigitado;

    TfrmPrincipal::definirAplicadorPermissoes(
        [](QMenuBar* menu) { AplicarPermissoes(menu, SistemaAtual().FormPrincipal); });
    TfrmPrincipal principal;
    TDmGlobal global(QCoreApplication::instance());
    principal.show();
    const int codigo = QApplication::exec();
    // The session's connections go before Qt's SQL registry does at process exit.
    sistema.FecharConexoes();
    return codigo;
}

} // namespace zelt
