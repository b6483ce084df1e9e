// Renders the program's main windows to PNG files for review:
//   zelt_capturas <output folder>
// It creates a throw-away demo installation, opens a session on it (without the sign-in
// dialog: this is a developer tool) and grabs the windows offscreen.

#include "access/login/RegistroAcesso.h"
#include "access/login/TForm_Acesso.h"
#include "app/InstalacaoDemo.h"
#include "app/RegistroJanelas.h"
#include "app/TfrmPrincipal.h"
#include "changelog/TDmGlobal.h"
#include "config/TSistema.h"
#include "framework/FormatosRegionais.h"
#include "mdi/TfMdiChild.h"
#include "parametros/TfrmParametrosFormulario.h"
#include "widgets/AplicacaoZelt.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace zelt;

namespace {

void salvar(QWidget* janela, const QString& arquivo)
{
    QApplication::processEvents();
    if (!janela->grab().save(arquivo))
        std::fprintf(stderr, "não foi possível gravar %s\n", qPrintable(arquivo));
    else
        std::printf("%s\n", qPrintable(arquivo));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    aplicarFormatosRegionais();
    AplicacaoZelt aplicacao(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zelt - Norvik Sistemas"));
    const QString saida = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("capturas");
    QDir().mkpath(saida);

    QTemporaryDir pasta;
    qputenv("ZELT_HOME", pasta.path().toLocal8Bit());
    OpcoesInstalacao opcoes;
    opcoes.pasta = pasta.path();
    opcoes.pastaScripts = QStringLiteral(ZELT_DB_DIR);
    try {
        criarInstalacao(opcoes);
        registrarAcessoNaSessao();
        registrarJanelasDoPrograma();
        {
            TForm_Acesso login;
            login.Ed_Usuario()->setText(QStringLiteral("ADMIN"));
            login.show();
            salvar(&login, QDir(saida).filePath(QStringLiteral("login.png")));
        }
        TSistema& sistema = SistemaAtual();
        sistema.Usuario = QStringLiteral("ADMIN");
        sistema.Grupos = QStringLiteral("MASTER");
        TfrmPrincipal principal;
        TDmGlobal global(&aplicacao);
        principal.show();
        QApplication::processEvents();
        principal.ValidaoCpiadeSeguranaBackup1Click();
        principal.CpiadeSegurana1Click();
        QApplication::processEvents();
        if (TfMdiChild* validacao = principal.janelaValidacao())
            validacao->Minimizar();
        salvar(&principal, QDir(saida).filePath(QStringLiteral("principal.png")));

        // The editor is a modal dialog, as the title-bar popup shows it.
        TfrmParametrosFormulario editor(nullptr, QStringLiteral("FRMBACKUP"));
        QTimer::singleShot(100, [&] {
            salvar(&editor, QDir(saida).filePath(QStringLiteral("parametros.png")));
            editor.NvButton1Click();
        });
        editor.ShowModal();
        if (TfMdiChild* backup = principal.janelaBackup())
            salvar(backup, QDir(saida).filePath(QStringLiteral("backup.png")));
        SistemaAtual().FecharConexoes();
    } catch (const std::exception& erro) {
        std::fprintf(stderr, "zelt_capturas: %s\n", erro.what());
        return 1;
    }
    TSistema::descartarAtual(); // before Qt's SQL registry goes at exit
    return 0;
}
