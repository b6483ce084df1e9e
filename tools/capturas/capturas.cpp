// Renders the program's main windows to PNG files for review:
//   zelt_capturas <output folder>
// It creates a throw-away demo installation, opens a session on it (without the sign-in
// dialog: this is a developer tool) and grabs the windows offscreen.

#include "access/login/RegistroAcesso.h"
#include "access/login/TForm_Acesso.h"
#include "app/InstalacaoDemo.h"
#include "app/RegistroJanelas.h"
#include "app/TfrmPrincipal.h"
#include "backup/TfrmBackup.h"
#include "changelog/TDmGlobal.h"
#include "config/TSistema.h"
#include "data/TCRSQLConnection.h"
#include "framework/FormatosRegionais.h"
#include "framework/ServicoDialogos.h"
#include "mdi/TfMdiChild.h"
#include "parametros/TfrmParametrosFormulario.h"
#include "reportengine/JanelaPrevia.h"
#include "reports/TdmFastReport.h"
#include "reports/TfrmFastRepSelec.h"
#include "validation/TfrmValidaBkp.h"
#include "widgets/AplicacaoZelt.h"
#include "widgets/VisaoDoLog.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QDir>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace zelt;

namespace {

// Waits for each log view in the window until it reports being up to date or five seconds pass. It
// then runs pending events and grabs the window into a PNG. On success the path is printed to
// stdout; on failure a message goes to stderr, and the run carries on.
void salvar(QWidget* janela, const QString& arquivo)
{
    // A log lays its last lines out on a thread of its own: they are shown a moment later.
    for (VisaoDoLog* log : janela->findChildren<VisaoDoLog*>()) {
        // Each log view gets its own loop, which quits on whichever comes first: the 5000 ms
        // timer, or a linhasDispostas signal after which emDia() is true.
        QEventLoop laco;
        QTimer::singleShot(5000, &laco, &QEventLoop::quit);
        // A linhasDispostas that still leaves the view behind does not quit the loop, so the wait
        // continues until a later signal or the timeout.
        QObject::connect(log, &VisaoDoLog::linhasDispostas, &laco, [log, &laco] {
            if (log->emDia())
                laco.quit();
        });
        // Only a visible view that is behind enters the loop, so a hidden view or one already up
        // to date costs no wait.
        if (log->isVisible() && !log->emDia())
            laco.exec();
    }
    // Lets pending layout and paint events run, so the grab shows the window's latest state.
    QApplication::processEvents();
    if (!janela->grab().save(arquivo))
        std::fprintf(stderr, "não foi possível gravar %s\n", qPrintable(arquivo));
    else
        std::printf("%s\n", qPrintable(arquivo));
}

// The runs below end in information dialogs that nobody is there to close.
class DialogosMudos : public ServicoDialogos
{
public:
    // Every message is answered with the request's own default button, so an information dialog
    // returns at once instead of waiting for a click.
    BotaoMensagem mensagem(const PedidoMensagem& pedido) override { return pedido.padrao; }
    std::optional<QString> entradaTexto(const QString&, const QString&, const QString&,
                                        bool) override
    {
        // Text prompts get no value, the same as a cancelled input.
        return std::nullopt;
    }
    // File and folder choices come back empty, as if nothing had been picked.
    QString escolherArquivo(const PedidoArquivo&) override { return {}; }
    QString escolherPasta(const QString&, const QString&) override { return {}; }
};

// A second verified run of the backup window, grabbed while its bar is half-way, and the
// validation window after "Validar" on the file it wrote (with its "Integridade" item).
void capturarVerificacao(TfrmPrincipal& principal, const QString& saida)
{
    // The cast gives null if there is no backup window or it is another type; in that case neither
    // the progress nor the validation pictures are taken.
    auto* backup = qobject_cast<TfrmBackup*>(principal.janelaBackup());
    if (!backup)
        return;
    TSistema& sistema = SistemaAtual();
    // Rows enough for a run that lasts a moment.
    sistema.ConexaoPrincipal->executar(QStringLiteral(
        "insert into LOG (ID_LG, DATA_LG, VRANT_LG, VRATU_LG) select first 150000 "
        "1000000 + row_number() over (), current_timestamp, uuid_to_char(gen_uuid()), "
        "uuid_to_char(gen_uuid()) from rdb$fields a cross join rdb$fields b cross join "
        "rdb$character_sets c"));
    sistema.GravarParametro(QStringLiteral("BACKUP"), QStringLiteral("APAGAR_REGISTROS_LOG"),
                            QStringLiteral("N"));
    sistema.GravarParametro(QStringLiteral("VALIDA_BACKUP"), QStringLiteral("ACEITAR_TODAS_MIDIAS"),
                            QStringLiteral("S"));
    QString destino = backup->dedDestino->text();
    // An empty destination is replaced by a "copias" folder under ZELT_HOME. The mkpath call also
    // succeeds when the folder already exists.
    if (destino.isEmpty()) {
        destino = QDir(qEnvironmentVariable("ZELT_HOME")).filePath(QStringLiteral("copias"));
        QDir().mkpath(destino);
        backup->dedDestino->setText(destino);
    }
    // The maximised subwindow is what appears when the whole main window is grabbed below.
    if (QMdiSubWindow* sub = backup->subJanela())
        sub->showMaximized();
    backup->btBackupClick(); // the first run leaves the estimate for the second
    // capturado limits the progress picture to one: the first tick that finds the bar visible at
    // 40 or more.
    bool capturado = false;
    QTimer vigia;
    // The 5 ms timer can only fire during btBackupClick as far as that call lets events run. If it
    // never does, no progress picture is saved.
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (!capturado && backup->pbProgresso->isVisible() && backup->pbProgresso->value() >= 40) {
            capturado = true;
            salvar(&principal, QDir(saida).filePath(QStringLiteral("backup_progresso.png")));
        }
    });
    vigia.start(5);
    backup->btBackupClick();
    // The timer is stopped once the second run returns, so no later tick grabs an unrelated
    // screen.
    vigia.stop();
    salvar(&principal, QDir(saida).filePath(QStringLiteral("backup_verificado.png")));

    QString arquivo;
    // With QDir::Time the newest file comes first, so the loop keeps the newest .fbk whose name
    // lacks "_ACESSO_". It stays empty when there is none.
    for (const QString& nome :
         QDir(destino).entryList({QStringLiteral("*.fbk")}, QDir::Files, QDir::Time))
        if (!nome.contains(QStringLiteral("_ACESSO_")) && arquivo.isEmpty())
            arquivo = QDir(destino).filePath(nome);
    principal.ValidaoCpiadeSeguranaBackup1Click();
    auto* validacao = qobject_cast<TfrmValidaBkp*>(principal.janelaValidacao());
    // The validation window is looked up after the handler call; without it, or without a backup
    // file, there is nothing to validate.
    if (!validacao || arquivo.isEmpty())
        return;
    if (QMdiSubWindow* sub = validacao->subJanela())
        sub->showNormal();
    validacao->edtArq->setText(arquivo);
    validacao->btnValidaClick();
    // Only the validation window is grabbed here, not the whole main window.
    salvar(validacao, QDir(saida).filePath(QStringLiteral("validacao_integridade.png")));
}

// A few months of backups, so that the history has groups to show.
void gravarHistoricoDemo(TSistema& sistema)
{
    // A fixed start makes the history identical on every run. Entry i falls 2·i days plus 97·i
    // seconds later; for example, i = 3 gives 6 days and 291 s, and the 40 entries span 78 days.
    const QDateTime inicio(QDate(2024, 3, 1), QTime(19, 30));
    // Types cycle through these ten letters by i % 10, and users through the three names by i % 3.
    const char* tipos = "PUPCPXPUPA";
    const char* usuarios[] = {"ADMIN", "MARIA", "JOAO"};
    for (int i = 0; i < 40; ++i) {
        sistema.ConexaoPrincipal->executar(
            QStringLiteral("insert into LOG_BACKUP (ID_LB, TIPO_LB, DATA_LB, USUARIO_LB) values (0, :T, :D, :U)"),
            {{QStringLiteral("T"), QString(QLatin1Char(tipos[i % 10]))},
             {QStringLiteral("D"), inicio.addDays(i * 2).addSecs(i * 97)},
             {QStringLiteral("U"), QString::fromLatin1(usuarios[i % 3])}});
    }
    // Ends the transaction that holds the 40 inserts before the report runs.
    sistema.ConexaoPrincipal->executar(QStringLiteral("commit"));
}

// The backup window's reports: the list, then the preview of "Histórico de Backups".
void capturarRelatorios(QWidget* janelaBackup, const QString& saida)
{
    AmbienteRelatorios ambiente;
    bool escolhido = false;
    // Only the first selection request grabs the list and answers with the first row's code. A row
    // list with no entries yields a default LinhaRelatorio. Any later request returns 0.
    ambiente.selecionar = [&](const QList<LinhaRelatorio>& linhas) {
        if (escolhido)
            return 0;
        escolhido = true;
        TfrmFastRepSelec lista(linhas, janelaBackup);
        lista.show();
        salvar(&lista, QDir(saida).filePath(QStringLiteral("relatorios-lista.png")));
        return linhas.value(0).codigo;
    };
    // The preview is waited on only while it is preparing or its pages are incomplete;
    // preparacaoConcluida ends the wait.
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
        // Blocks until exportacaoConcluida, so the PDF is written before the last page is grabbed.
        exportacao.exec();
        previa.definirZoom(0.8);
        previa.irParaPagina(previa.quantidadePaginas() - 1);
        salvar(&previa, QDir(saida).filePath(QStringLiteral("relatorio-previa-ultima.png")));
    };
    // ExecutarRelatorio drives both callbacks above, and the title and form name are set before it
    // runs.
    TdmFastReport relatorios(janelaBackup, ambiente);
    relatorios.Titulo = QStringLiteral("HISTÓRICO DE BACKUPS");
    relatorios.Formulario = janelaBackup->objectName();
    relatorios.ExecutarRelatorio();
}

} // namespace

int main(int argc, char** argv)
{
    // Without DISPLAY, Qt is told to use the offscreen platform; this must happen before the
    // application object is built.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    aplicarFormatosRegionais();
    AplicacaoZelt aplicacao(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zelt - Norvik Sistemas"));
    const QString saida = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("capturas");
    QDir().mkpath(saida);

    // The temporary folder is removed when pasta goes out of scope. ZELT_HOME points at it and is
    // read again for the backup destination.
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
        // User and group are set directly on the current system object in place of a sign-in.
        sistema.Usuario = QStringLiteral("ADMIN");
        sistema.Grupos = QStringLiteral("MASTER");
        TfrmPrincipal principal;
        TDmGlobal global(&aplicacao);
        principal.show();
        QApplication::processEvents();
        principal.ValidaoCpiadeSeguranaBackup1Click();
        principal.CpiadeSegurana1Click();
        QApplication::processEvents();
        // The validation window is minimised before the main window is grabbed.
        if (TfMdiChild* validacao = principal.janelaValidacao())
            validacao->Minimizar();
        salvar(&principal, QDir(saida).filePath(QStringLiteral("principal.png")));

        // The editor is a modal dialog, as the title-bar popup shows it.
        TfrmParametrosFormulario editor(nullptr, QStringLiteral("FRMBACKUP"));
        // The timer fires inside ShowModal's own loop: it grabs the editor and then calls
        // NvButton1Click, and ShowModal returns only once the editor is ended.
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
        // From here on, messages answer themselves with their default button, for the unattended
        // runs that follow.
        ServicoDialogos::instalar(std::make_unique<DialogosMudos>());
        capturarVerificacao(principal, saida);
        // Connections are closed before the system object is discarded below.
        SistemaAtual().FecharConexoes();
    } catch (const std::exception& erro) {
        // Any std::exception from the steps above ends the tool with exit code 1.
        std::fprintf(stderr, "zelt_capturas: %s\n", erro.what());
        return 1;
    }
    TSistema::descartarAtual(); // before Qt's SQL registry goes at exit
    return 0;
}
