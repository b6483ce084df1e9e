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
#include "validation/TfrmValidaBkp.h"
#include "widgets/AplicacaoZelt.h"

#include <QAction>
#include <QApplication>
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

void salvar(QWidget* janela, const QString& arquivo)
{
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
    BotaoMensagem mensagem(const PedidoMensagem& pedido) override { return pedido.padrao; }
    std::optional<QString> entradaTexto(const QString&, const QString&, const QString&,
                                        bool) override
    {
        return std::nullopt;
    }
    QString escolherArquivo(const PedidoArquivo&) override { return {}; }
    QString escolherPasta(const QString&, const QString&) override { return {}; }
};

// A second verified run of the backup window, grabbed while its bar is half-way, and the
// validation window after "Validar" on the file it wrote (with its "Integridade" item).
void capturarVerificacao(TfrmPrincipal& principal, const QString& saida)
{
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
    if (destino.isEmpty()) {
        destino = QDir(qEnvironmentVariable("ZELT_HOME")).filePath(QStringLiteral("copias"));
        QDir().mkpath(destino);
        backup->dedDestino->setText(destino);
    }
    if (QMdiSubWindow* sub = backup->subJanela())
        sub->showMaximized();
    backup->btBackupClick(); // the first run leaves the estimate for the second
    bool capturado = false;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (!capturado && backup->pbProgresso->isVisible() && backup->pbProgresso->value() >= 40) {
            capturado = true;
            salvar(&principal, QDir(saida).filePath(QStringLiteral("backup_progresso.png")));
        }
    });
    vigia.start(5);
    backup->btBackupClick();
    vigia.stop();
    salvar(&principal, QDir(saida).filePath(QStringLiteral("backup_verificado.png")));

    QString arquivo;
    for (const QString& nome :
         QDir(destino).entryList({QStringLiteral("*.fbk")}, QDir::Files, QDir::Time))
        if (!nome.contains(QStringLiteral("_ACESSO_")) && arquivo.isEmpty())
            arquivo = QDir(destino).filePath(nome);
    principal.ValidaoCpiadeSeguranaBackup1Click();
    auto* validacao = qobject_cast<TfrmValidaBkp*>(principal.janelaValidacao());
    if (!validacao || arquivo.isEmpty())
        return;
    if (QMdiSubWindow* sub = validacao->subJanela())
        sub->showNormal();
    validacao->edtArq->setText(arquivo);
    validacao->btnValidaClick();
    salvar(validacao, QDir(saida).filePath(QStringLiteral("validacao_integridade.png")));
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
        ServicoDialogos::instalar(std::make_unique<DialogosMudos>());
        capturarVerificacao(principal, saida);
        SistemaAtual().FecharConexoes();
    } catch (const std::exception& erro) {
        std::fprintf(stderr, "zelt_capturas: %s\n", erro.what());
        return 1;
    }
    TSistema::descartarAtual(); // before Qt's SQL registry goes at exit
    return 0;
}
