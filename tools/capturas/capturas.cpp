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
#include "reportengine/JanelaPrevia.h"
#include "reports/TdmFastReport.h"
#include "reports/TfrmFastRepSelec.h"
#include "data/TCRSQLConnection.h"
#include "widgets/AplicacaoZelt.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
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

// A few months of backups, so that the history has groups to show.
void gravarHistoricoDemo(TSistema& sistema)
{
    const QDateTime inicio(QDate(2024, 3, 1), QTime(19, 30));
    const char* tipos = "PUPCPXPUPA";
    const char* usuarios[] = {"ADMIN", "MARIA", "JOAO"};
    for (int i = 0; i < 40; ++i) {
        sistema.ConexaoPrincipal->executar(
            QStringLiteral("insert into LOG_BACKUP (ID_LB, TIPO_LB, DATA_LB, USUARIO_LB) values (0, :T, :D, :U)"),
            {{QStringLiteral("T"), QString(QLatin1Char(tipos[i % 10]))},
             {QStringLiteral("D"), inicio.addDays(i * 2).addSecs(i * 97)},
             {QStringLiteral("U"), QString::fromLatin1(usuarios[i % 3])}});
    }
    sistema.ConexaoPrincipal->executar(QStringLiteral("commit"));
}

// The backup window's reports: the list, then the preview of "Histórico de Backups".
void capturarRelatorios(QWidget* janelaBackup, const QString& saida)
{
    AmbienteRelatorios ambiente;
    bool escolhido = false;
    ambiente.selecionar = [&](const QList<LinhaRelatorio>& linhas) {
        if (escolhido)
            return 0;
        escolhido = true;
        TfrmFastRepSelec lista(linhas, janelaBackup);
        lista.show();
        salvar(&lista, QDir(saida).filePath(QStringLiteral("relatorios-lista.png")));
        return linhas.value(0).codigo;
    };
    ambiente.mostrarPrevia = [&](JanelaPrevia& previa) {
        previa.resize(980, 760);
        previa.show();
        QEventLoop espera;
        QObject::connect(&previa, &JanelaPrevia::preparacaoConcluida, &espera, &QEventLoop::quit);
        if (previa.preparando() || !previa.paginas()->concluida())
            espera.exec();
        previa.irParaPagina(0);
        salvar(&previa, QDir(saida).filePath(QStringLiteral("relatorio-previa.png")));
        // The PDF export as well, for a picture of the printed page (pdftoppm).
        QEventLoop exportacao;
        QObject::connect(&previa, &JanelaPrevia::exportacaoConcluida, &exportacao, &QEventLoop::quit);
        previa.exportar(JanelaPrevia::Formato::Pdf, QDir(saida).filePath(QStringLiteral("relatorio.pdf")));
        exportacao.exec();
        previa.definirZoom(0.8);
        previa.irParaPagina(previa.quantidadePaginas() - 1);
        salvar(&previa, QDir(saida).filePath(QStringLiteral("relatorio-previa-ultima.png")));
    };
    TdmFastReport relatorios(janelaBackup, ambiente);
    relatorios.Titulo = QStringLiteral("HISTÓRICO DE BACKUPS");
    relatorios.Formulario = janelaBackup->objectName();
    relatorios.ExecutarRelatorio();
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
        if (TfMdiChild* backup = principal.janelaBackup()) {
            salvar(backup, QDir(saida).filePath(QStringLiteral("backup.png")));
            gravarHistoricoDemo(sistema);
            capturarRelatorios(backup, saida);
        }
        SistemaAtual().FecharConexoes();
    } catch (const std::exception& erro) {
        std::fprintf(stderr, "zelt_capturas: %s\n", erro.what());
        return 1;
    }
    TSistema::descartarAtual(); // before Qt's SQL registry goes at exit
    return 0;
}
