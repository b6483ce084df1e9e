// The backup window under the offscreen platform, with recorded dialogs, real databases, the
// real gbak and stand-ins for it.
#include "InstalacaoBackupTeste.h"
#include "access/servidor/ClienteServidorGlobal.h"
#include "access/servidor/TDatabaseInfo.h"
#include "access/servidor/TZeltConnection.h"

#include "backup/ArquivoTabelaLog.h"
#include "backup/BancoEmbutido.h"
#include "backup/EstimativaProgresso.h"
#include "backup/NomesBackup.h"
#include "backup/RegistroVerificacao.h"
#include "backup/TfrmBackup.h"
#include "config/ArquivoIni.h"
#include "config/TSistema.h"
#include "data/ConfiguracaoConexao.h"
#include "data/TCRSQLConnection.h"
#include "data/TNvClientDataSet.h"
#include "data/TNvSQLQuery.h"
#include "support/ContagemEventos.h"
#include "support/GravadorDialogos.h"
#include "widgets/TNvButton.h"
#include "widgets/TNvImageList.h"
#include "widgets/VisaoDoLog.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <optional>

using namespace zelt;
using namespace zelt::teste;

namespace {

// The window with the two version sources answerable through its environment, for the version
// check; unset, they are the real ones.
class JanelaBackup : public TfrmBackup
{
public:
    // The environment is built from this before the new fields exist, but its functions read
    // versaoLocal and versaoServidor only when the window calls them.
    explicit JanelaBackup(QWidget* dono = nullptr) : TfrmBackup(dono, {}, ambiente(this)) {}
    // When set, the window reads this as the local client library version; an empty string counts
    // as set.
    std::optional<QString> versaoLocal;
    // The same holds for the server's version.
    std::optional<QString> versaoServidor;

private:
    // Copies of the real sources are captured, so an unset field falls back to them. Only the two
    // version functions are set on the returned environment.
    static AmbienteBackup ambiente(JanelaBackup* janela)
    {
        AmbienteBackup real = AmbienteBackup::padrao();
        AmbienteBackup ambiente;
        ambiente.versaoClienteLocal = [janela, real] {
            return janela->versaoLocal ? *janela->versaoLocal : real.versaoClienteLocal();
        };
        ambiente.versaoServidor = [janela, real] {
            return janela->versaoServidor ? *janela->versaoServidor : real.versaoServidor();
        };
        return ambiente;
    }
};

// Renders a recorded dialog as "type|title|text", so a whole dialog is checked with one string
// comparison. Any type other than the first three prints as Erro.
QString descrever(const DialogoGravado& d)
{
    const char* tipo = d.tipo == TipoMensagem::Informacao    ? "Informacao"
                       : d.tipo == TipoMensagem::Confirmacao ? "Confirmacao"
                       : d.tipo == TipoMensagem::Aviso       ? "Aviso"
                                                             : "Erro";
    return QString::fromLatin1(tipo) + u'|' + d.titulo + u'|' + d.texto;
}

// Signal 0 probes the process without sending anything. Success, or any failure other than ESRCH
// (such as a permission refusal), means the process exists. A pid of 0 or less, which lerPid
// returns when there is no file, is never probed and counts as gone.
bool processoVivo(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH);
}

// The line a cancelled backup leaves at the end of the log.
const QString kCancelado = QStringLiteral("***** BACKUP CANCELADO !!! *****");

class BackupTeste : public ::testing::Test
{
protected:
    // Records every dialog the window would show and answers each one from the respostasMensagem
    // and respostasPasta queues.
    DialogosGravados m_dialogos;

    // Lists every recorded dialog in the order shown, in descrever's form.
    QStringList dialogos()
    {
        QStringList lista;
        for (const DialogoGravado& d : m_dialogos->gravados)
            lista << descrever(d);
        return lista;
    }

    // Events are processed after show(), so the work the window does on showing, such as reading
    // the destination folder, is done before the test goes on.
    static std::unique_ptr<JanelaBackup> abrir()
    {
        auto janela = std::make_unique<JanelaBackup>();
        janela->show();
        QCoreApplication::processEvents();
        return janela;
    }

    // Principal and Usuários to back up, with a stand-in that stays in the main backup until
    // stopped (and is killed, failing the test, if nobody does).
    std::unique_ptr<JanelaBackup> abrirComPrincipalLento(InstalacaoBackupTeste& instalacao)
    {
        // The scripted gbak goes into the program folder, and the watchdog reads its pid from the
        // destination folder.
        instalarFerramenta(QStringLiteral("gbak_lento_no_principal.sh"),
                           instalacao.instalacao().pasta());
        vigiarFerramenta(instalacao.destino());
        auto janela = abrir();
        // Unchecking these three by program asks nothing, so no answer needs to be queued.
        // Principal and Usuários remain checked.
        for (QCheckBox* c : {janela->chkCatalogo, janela->chkAgenda, janela->chkXml})
            c->setChecked(false);
        return janela;
    }

    static QStringList linhasMemo(const TfrmBackup& janela)
    {
        // One entry per log line with blank lines kept, so a blank line shows as an empty string.
        return janela.mmBkp->toPlainText().split(u'\n');
    }

    // Files the run left in the destination, the stand-in and its notes aside.
    static QStringList arquivos(const QString& pasta)
    {
        // The names come sorted. The script's copy of gbak, its pid file and its notes are
        // dropped, so only what the run produced is counted.
        QStringList nomes = QDir(pasta).entryList(QDir::Files, QDir::Name);
        for (const char* nota : {"gbak", "gbak.pid", "linha_de_comando.txt", "ambiente.txt"})
            nomes.removeAll(QString::fromLatin1(nota));
        return nomes;
    }

    static qint64 lerPid(const QString& pasta)
    {
        // Reads the pid the script wrote, or returns 0 when the file is missing or unreadable.
        QFile arquivo(QDir(pasta).filePath(QStringLiteral("gbak.pid")));
        return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll().trimmed().toLongLong() : 0;
    }

    // A slow stand-in that nobody stops would hang the test for its whole sleep: after a
    // generous limit, kill it, so that the run ends and the test fails instead.
    QTimer m_vigia;
    // The timer fires inside whatever event loop the run is spinning, so it can still act while
    // EfetuarBackup has not returned.
    void vigiarFerramenta(const QString& pasta)
    {
        m_vigia.setSingleShot(true);
        // The folder is captured by value because the timer may fire after this call has returned.
        QObject::connect(&m_vigia, &QTimer::timeout, [pasta] {
            ADD_FAILURE() << "the stand-in was still running; killed";
            // Only a pid read from the file is killed; without one there is nothing to stop.
            if (const qint64 pid = lerPid(pasta); pid > 0)
                ::kill(pid_t(pid), SIGKILL);
        });
        m_vigia.start(90000);
    }

    // Calls acao once the memo shows texto (the stand-in has started and is now silent).
    static void quandoMemoMostrar(TfrmBackup& janela, const QString& texto,
                                  std::function<void()> acao)
    {
        // The flag is shared because the lambda is copied into the connection. It makes the action
        // run once, even though later lines keep emitting the signal.
        auto feito = std::make_shared<bool>(false);
        // The window is the context object, so the connection goes away with it.
        QObject::connect(janela.mmBkp, &VisaoDoLog::linhasAcrescentadas, &janela,
                         [&janela, texto, acao, feito] {
                             // The whole text is searched, so the marker is found even when it
                             // arrives in one batch with other lines.
                             if (*feito || !janela.mmBkp->toPlainText().contains(texto))
                                 return;
                             *feito = true;
                             acao();
                         });
    }
};

} // namespace

// --- the window as it opens ---

TEST_F(BackupTeste, ComponentsCaptionsAndStartState)
{
    // The installation is created first because the window reads its configuration when it is
    // built and shown.
    InstalacaoBackupTeste instalacao;
    auto janela = abrir();
    EXPECT_EQ(janela->objectName(), QStringLiteral("frmBackup"));
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Cópia de Segurança (Backup)"));

    // Name, caption, action and enabled state of each button. Before any run only the cancel
    // button is disabled.
    const struct
    {
        const char* nome;
        const char* legenda;
        const char* acao;
        bool habilitado;
    } botoes[] = {{"btBackup", "Iniciar Backup", "EXECUTAR", true},
                  {"btCanc", "Cancelar Backup", "CANCELAR", false},
                  {"btFechar", "Fechar", "FECHAR", true}};
    for (const auto& b : botoes) {
        auto* botao = janela->findChild<TNvButton*>(QString::fromLatin1(b.nome));
        ASSERT_NE(botao, nullptr) << b.nome;
        EXPECT_EQ(botao->text(), QString::fromUtf8(b.legenda));
        EXPECT_EQ(botao->Action(), QString::fromLatin1(b.acao));
        EXPECT_EQ(botao->isEnabled(), b.habilitado) << b.nome;
    }
    const struct
    {
        const char* nome;
        const char* legenda;
    } caixas[] = {{"chkPrincipal", "Principal"},
                  {"chkAcesso", "Usuários"},
                  {"chkCatalogo", "Catálogo"},
                  {"chkAgenda", "Agenda"},
                  {"chkXml", "Xml NFe"}};
    // The boxes must lie left to right in table order, which puts Agenda before Xml NFe on screen.
    int xAnterior = -1;
    for (const auto& c : caixas) {
        auto* caixa = janela->findChild<QCheckBox*>(QString::fromLatin1(c.nome));
        ASSERT_NE(caixa, nullptr) << c.nome;
        EXPECT_EQ(caixa->text(), QString::fromUtf8(c.legenda));
        // Positions are mapped to the window's coordinates so that boxes under different parents
        // can be compared.
        EXPECT_GT(caixa->mapTo(janela.get(), QPoint()).x(), xAnterior) << "screen order";
        xAnterior = caixa->mapTo(janela.get(), QPoint()).x();
    }
    EXPECT_EQ(janela->findChild<QGroupBox*>(QStringLiteral("GroupBox1"))->title(),
              QStringLiteral(" Pasta para Gravação do Backup "));
    EXPECT_EQ(janela->findChild<QGroupBox*>(QStringLiteral("GroupBox2"))->title(),
              QStringLiteral(" Base de Dados "));
    EXPECT_EQ(janela->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Log:"));
    auto* memo = janela->findChild<VisaoDoLog*>(QStringLiteral("mmBkp"));
    ASSERT_NE(memo, nullptr);
    // The log view is kept out of the tab chain.
    EXPECT_FALSE(memo->focusPolicy() & Qt::TabFocus);
    ASSERT_NE(janela->findChild<QLineEdit*>(QStringLiteral("dedDestino")), nullptr);

    // The data components run on the main database.
    auto* cds = janela->findChild<TNvClientDataSet*>(QStringLiteral("cdsLog"));
    auto* excluir = janela->findChild<TNvSQLQuery*>(QStringLiteral("sqlExcluirRegTabLog"));
    auto* logBkp = janela->findChild<TNvSQLQuery*>(QStringLiteral("sqlLogBkp"));
    ASSERT_TRUE(cds && excluir && logBkp);
    // All three data components use the very connection object the session holds for the main
    // database.
    for (TCRSQLConnection* conexao :
         {cds->SQLConnection(), excluir->SQLConnection(), logBkp->SQLConnection()})
        EXPECT_EQ(conexao, instalacao.sistema().ConexaoPrincipal);
    // The archive query takes the first :QTDE_REG rows, oldest first, with the id breaking ties
    // between equal dates.
    EXPECT_EQ(cds->SQL().join(u' '),
              QStringLiteral("select first :QTDE_REG * from LOG order by DATA_LG, ID_LG"));
}

TEST_F(BackupTeste, LogLimitsComeFromParamWithTheirDefaults)
{
    InstalacaoBackupTeste instalacao;
    // Missing, zero, non-numeric and empty values all give 180 days and 250000 rows. A number with
    // blanks around it, " 45 ", is read as 45.
    const struct
    {
        std::optional<QString> dias;
        std::optional<QString> qtde;
        int diasUsados;
        int qtdeUsada;
    } casos[] = {
        {std::nullopt, std::nullopt, 180, 250000},
        {QStringLiteral("0"), QStringLiteral("0"), 180, 250000},
        {QStringLiteral("abc"), QStringLiteral(""), 180, 250000},
        {QStringLiteral("30"), QStringLiteral("1000"), 30, 1000},
        {QStringLiteral(" 45 "), QStringLiteral("7"), 45, 7},
    };
    for (const auto& caso : casos) {
        // The BACKUP group is emptied on each pass, so a row never sees the previous row's values.
        instalacao.principal().executar(
            QStringLiteral("delete from PARAM where GRUPO_PA='BACKUP'"));
        if (caso.dias)
            instalacao.gravarParametro(QStringLiteral("QTDE_DIAS_REG_LOG"), *caso.dias);
        if (caso.qtde)
            instalacao.gravarParametro(QStringLiteral("QTDE_REG_LOG_EXCLUSAO"), *caso.qtde);
        // The limits are read when the window is built; it is never shown here.
        TfrmBackup janela;
        EXPECT_EQ(janela.DiasRegistrosLog, caso.diasUsados)
            << caso.dias.value_or("-").toStdString();
        EXPECT_EQ(janela.QtdeRegistrosLog, caso.qtdeUsada) << caso.qtde.value_or("-").toStdString();
    }
}

TEST_F(BackupTeste, ConfiguredDatabasesAreCopiedAndTheOthersStruckOut)
{
    {
        // The block ends this installation before the next ones are made.
        InstalacaoBackupTeste::Opcoes todas;
        todas.acesso = todas.catalogo = todas.xml = todas.agenda = true;
        InstalacaoBackupTeste instalacao(todas);
        auto janela = abrir();
        EXPECT_EQ(janela->CaminhoPrincipal, instalacao.arquivoPrincipal());
        EXPECT_EQ(janela->CaminhoAcesso, instalacao.arquivoAcesso());
        EXPECT_EQ(janela->CaminhoCatalogo, instalacao.arquivoCatalogo());
        EXPECT_EQ(janela->CaminhoXml, instalacao.arquivoXml());
        EXPECT_EQ(janela->CaminhoAgenda, instalacao.arquivoAgenda());
        // With every database configured, no box is struck out and every box starts checked.
        for (QCheckBox* c : janela->findChildren<QCheckBox*>()) {
            EXPECT_FALSE(c->font().strikeOut()) << c->objectName().toStdString();
            EXPECT_TRUE(c->isChecked());
        }
        EXPECT_EQ(janela->dedDestino->text(), instalacao.destino());
    }
    // An ordinary company name is compared with the maker's own installation, which is treated
    // differently.
    for (const char* empresa : {"Acme Ltda", "NORVIK"}) {
        SCOPED_TRACE(empresa);
        InstalacaoBackupTeste::Opcoes so;
        so.empresa = QString::fromLatin1(empresa);
        InstalacaoBackupTeste instalacao(so);
        auto janela = abrir();
        const bool norvik = so.empresa == QStringLiteral("NORVIK");
        EXPECT_EQ(janela->CaminhoPrincipal, instalacao.arquivoPrincipal());
        // Only the main database is configured, so the other paths are empty.
        for (const QString& vazio : {janela->CaminhoAcesso, janela->CaminhoCatalogo,
                                     janela->CaminhoXml, janela->CaminhoAgenda})
            EXPECT_TRUE(vazio.isEmpty());
        EXPECT_FALSE(janela->chkPrincipal->font().strikeOut());
        // Unconfigured boxes are struck out, except in the maker's installation.
        for (QCheckBox* c :
             {janela->chkAcesso, janela->chkCatalogo, janela->chkAgenda, janela->chkXml})
            EXPECT_EQ(c->font().strikeOut(), !norvik) << c->objectName().toStdString();
        // Unconfigured boxes keep their check; the maker's installation starts without the
        // three optional databases.
        EXPECT_TRUE(janela->chkPrincipal->isChecked());
        EXPECT_TRUE(janela->chkAcesso->isChecked());
        for (QCheckBox* c : {janela->chkCatalogo, janela->chkAgenda, janela->chkXml})
            EXPECT_EQ(c->isChecked(), !norvik) << c->objectName().toStdString();
    }
    // The recorder spans both blocks, so this covers every window opened above.
    EXPECT_TRUE(dialogos().isEmpty()); // the program's own changes ask nothing
}

TEST_F(BackupTeste, TheDestinationFolderIsReadAtShowAndWrittenAtClose)
{
    InstalacaoBackupTeste::Opcoes semDir;
    // The installation starts with no DIR key.
    semDir.destinoNoIni = false;
    InstalacaoBackupTeste instalacao(semDir);
    const QString ini = TSistema::caminhoParametrosIni();
    // A missing key, the word ERRO and a folder that does not exist all show an empty field. Only
    // an existing folder is shown.
    const struct
    {
        std::optional<QString> dir;
        QString mostrado;
    } casos[] = {
        {std::nullopt, QString()},
        {QStringLiteral("ERRO"), QString()},
        {QStringLiteral("/nao/existe/pasta"), QString()},
        {instalacao.destino(), instalacao.destino()},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.dir.value_or(QStringLiteral("(missing)")).toStdString());
        // The missing case comes first, while nothing has been written yet; later rows overwrite
        // the key.
        if (caso.dir)
            ArquivoIni(ini).gravarTexto(QStringLiteral("BACKUP"), QStringLiteral("DIR"), *caso.dir);
        auto janela = abrir();
        EXPECT_EQ(janela->dedDestino->text(), caso.mostrado);
        // Closing writes back whatever the field shows, so an unusable value is replaced by an
        // empty one.
        janela->close();
        // Written on close, also when empty.
        EXPECT_EQ(ArquivoIni(ini).lerTexto(QStringLiteral("BACKUP"), QStringLiteral("DIR"),
                                           QStringLiteral("(missing)")),
                  caso.mostrado);
        // A close with no run leaves BackupCancelado set.
        EXPECT_TRUE(janela->BackupCancelado);
    }
    // The rest of Parametros.ini survives the write.
    EXPECT_EQ(ArquivoIni(ini).lerTexto(QStringLiteral("Paths"), QStringLiteral("DB"), {}),
              instalacao.arquivoPrincipal());

    // The browse button picks a folder and enables the run button.
    auto janela = abrir();
    // The button is disabled first, so that the chosen folder is what enables it again.
    janela->btBackup->setEnabled(false);
    // The answer the folder dialog will return.
    m_dialogos->respostasPasta.enqueue(instalacao.destino());
    janela->dedDestinoBotao->trigger();
    EXPECT_EQ(janela->dedDestino->text(), instalacao.destino());
    EXPECT_TRUE(janela->btBackup->isEnabled());
}

// --- check boxes ---

TEST_F(BackupTeste, UncheckingAsksForConfirmationWithTheBoxCaption)
{
    InstalacaoBackupTeste::Opcoes opcoes;
    // Catálogo is configured so that its box starts checked, and unchecking it asks for
    // confirmation rather than raising an alert.
    opcoes.catalogo = true;
    InstalacaoBackupTeste instalacao(opcoes);
    auto janela = abrir();
    // The confirmation text, with the box's caption inserted twice.
    const auto confirmacao = [](const QString& legenda) {
        return QStringLiteral(
                   "Confirmacao|Confirmação|A realização de cópias de segurança do Banco de Dados "
                   "é de extrema importância para garantir a recuperação dos dados em caso de "
                   "qualquer problema com o servidor.\nAo desmarcar essa opção, o sistema Não "
                   "realizará o backup do Banco de Dados \"") +
               legenda +
               QStringLiteral("\".\n\nConfirma que Não deseja fazer a cópia de segurança dos "
                              "dados do Banco de Dados\"") +
               legenda + QStringLiteral("\"?");
    };
    // Each box is unchecked twice. Answering Não puts the check back; answering Sim leaves it off.
    const struct
    {
        QCheckBox* caixa;
        BotaoMensagem resposta;
        bool marcadaDepois;
    } casos[] = {
        {janela->chkPrincipal, BotaoMensagem::Nao, true},
        {janela->chkPrincipal, BotaoMensagem::Sim, false},
        {janela->chkCatalogo, BotaoMensagem::Nao, true},
        {janela->chkCatalogo, BotaoMensagem::Sim, false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caixa->objectName().toStdString());
        // Any question raised by re-checking is cleared below, so only the click's question is
        // counted.
        caso.caixa->setChecked(true);
        m_dialogos->gravados.clear();
        m_dialogos->respostasMensagem.enqueue(caso.resposta);
        QTest::mouseClick(caso.caixa, Qt::LeftButton);
        EXPECT_EQ(caso.caixa->isChecked(), caso.marcadaDepois);
        EXPECT_EQ(dialogos(), QStringList{confirmacao(caso.caixa->text())});
        ASSERT_EQ(m_dialogos->gravados.size(), 1);
        // Não is the default button.
        EXPECT_EQ(m_dialogos->gravados[0].padrao, BotaoMensagem::Nao);
    }

    // Catálogo, Agenda and Xml NFe react to the mouse only: the keyboard and the program ask
    // nothing. Principal reacts to every change.
    janela->chkPrincipal->setChecked(true);
    m_dialogos->gravados.clear();
    janela->chkCatalogo->setChecked(true);
    // The space key unchecks Catálogo without asking.
    QTest::keyClick(janela->chkCatalogo, Qt::Key_Space);
    EXPECT_FALSE(janela->chkCatalogo->isChecked());
    // A change made by the program asks nothing either.
    janela->chkXml->setChecked(false);
    EXPECT_TRUE(dialogos().isEmpty());
    // Principal asks on the keyboard too, and Não restores its check.
    m_dialogos->respostasMensagem.enqueue(BotaoMensagem::Nao);
    QTest::keyClick(janela->chkPrincipal, Qt::Key_Space);
    EXPECT_TRUE(janela->chkPrincipal->isChecked());
    EXPECT_EQ(dialogos(), QStringList{confirmacao(QStringLiteral("Principal"))});
}

TEST_F(BackupTeste, CheckingAnUnconfiguredDatabaseAlertsAndUnchecksIt)
{
    // With only the main database configured, Agenda and Usuários are unconfigured.
    InstalacaoBackupTeste instalacao; // only the main database
    auto janela = abrir();
    const QString alerta =
        QStringLiteral("Aviso|Alerta|Banco de Dados \"Agenda\" Não Configurado.\n"
                       "Entre em contato com o Suporte para Agendar a "
                       "Configuração desse Banco de Dados.");
    // The box is unchecked by program first so the click checks it. That raises the alert, and the
    // program then unchecks it.
    janela->chkAgenda->setChecked(false);
    QTest::mouseClick(janela->chkAgenda, Qt::LeftButton);
    EXPECT_FALSE(janela->chkAgenda->isChecked());
    // The program's own uncheck asks nothing for the mouse-only boxes.
    EXPECT_EQ(dialogos(), QStringList{alerta});

    // Usuários reacts to every change, its handler's too: the uncheck after the alert asks the
    // confirmation; "Não" checks it again, which alerts again, until the operator says "Sim".
    // Its test reads Parametros.ini again, which also puts the stored folder back.
    m_dialogos->gravados.clear();
    // Signals are blocked so this uncheck asks nothing.
    janela->chkAcesso->blockSignals(true);
    janela->chkAcesso->setChecked(false);
    janela->chkAcesso->blockSignals(false);
    // A different folder, to show that the handler puts the stored one back.
    janela->dedDestino->setText(QStringLiteral("/outra"));
    // Four answers for two rounds: Ok to the alert, Não to the confirmation, Ok to the second
    // alert and Sim to the second confirmation.
    m_dialogos->respostasMensagem << BotaoMensagem::Ok << BotaoMensagem::Nao << BotaoMensagem::Ok
                                  << BotaoMensagem::Sim;
    QTest::mouseClick(janela->chkAcesso, Qt::LeftButton);
    EXPECT_FALSE(janela->chkAcesso->isChecked());
    QStringList tipos;
    for (const DialogoGravado& d : m_dialogos->gravados)
        tipos << d.titulo;
    // Alert and confirmation alternate, one pair for the Não answer and one for the Sim answer.
    EXPECT_EQ(tipos, (QStringList{QStringLiteral("Alerta"), QStringLiteral("Confirmação"),
                                  QStringLiteral("Alerta"), QStringLiteral("Confirmação")}));
    EXPECT_TRUE(m_dialogos->gravados[0].texto.startsWith(
        QStringLiteral("Banco de Dados \"Usuários\" Não Configurado.")));
    // The stored folder is back in the field.
    EXPECT_EQ(janela->dedDestino->text(), instalacao.destino());
}

// --- checks before a run ---

TEST_F(BackupTeste, ARunStopsBeforeAnyToolWhenVersionOrDestinationIsWrong)
{
    InstalacaoBackupTeste instalacao;
    // The scripted gbak leaves files, so the checks below prove that nothing ran.
    instalarFerramenta(QStringLiteral("gbak_registra.sh"), instalacao.instalacao().pasta());
    const QString semDestino =
        QStringLiteral("Erro|Erro|Nenhuma Pasta de Destino para o backup foi selecionada.\n\n"
                       "Selecione uma Pasta para Gravação do Backup.");
    const QString naoExiste = QStringLiteral("Erro|Erro|O caminho informado não existe.\n\n"
                                             "Selecione uma Pasta para Gravação do Backup.");
    // First come two version failures with a valid destination, then three destination failures
    // with the real versions, which pass. The empty local version is checked against the real
    // server, whose prefix appears as 3.0 in the expected text. A path the case names as a file
    // gets the same message as a missing one.
    const struct
    {
        const char* nome;
        std::optional<QString> local;
        std::optional<QString> servidor;
        QString destino;
        QString dialogo;
    } casos[] = {
        {"old client against an older server", QStringLiteral("2.5.0.26074"),
         QStringLiteral("2.1.3"), instalacao.destino(),
         QStringLiteral("Erro|Erro|Problema com a versão das DLLs.\n\nFBClient Servidor: 2.1\n"
                        "FBClient Local: 2.5\n\nEntre em contato com o suporte técnico para "
                        "atualização")},
        {"no client library version", QString(), std::nullopt, instalacao.destino(),
         QStringLiteral("Erro|Erro|Problema com a versão das DLLs.\n\nFBClient Servidor: 3.0\n"
                        "FBClient Local: \n\nEntre em contato com o suporte técnico para "
                        "atualização")},
        {"no destination", std::nullopt, std::nullopt, QString(), semDestino},
        {"destination missing", std::nullopt, std::nullopt,
         QDir(instalacao.destino()).filePath(QStringLiteral("nao existe")), naoExiste},
        {"destination is a file", std::nullopt, std::nullopt,
         QDir(instalacao.destino()).filePath(QStringLiteral("gbak")), naoExiste},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        m_dialogos->gravados.clear();
        auto janela = abrir();
        janela->versaoLocal = caso.local;
        janela->versaoServidor = caso.servidor;
        janela->dedDestino->setText(caso.destino);
        // Text is left in the log to show that a run clears it before its checks.
        janela->mmBkp->setPlainText(QStringLiteral("de antes"));
        janela->btBackup->click();
        // Exactly one dialog appears, because the first failed check stops the run.
        EXPECT_EQ(dialogos(), QStringList{caso.dialogo});
        EXPECT_TRUE(janela->mmBkp->toPlainText().isEmpty());
        // No file and no LOG_BACKUP row, so no tool was started.
        EXPECT_TRUE(arquivos(instalacao.destino()).isEmpty());
        EXPECT_TRUE(instalacao.linhasLogBackup().isEmpty());
    }
}

TEST_F(BackupTeste, CheckedButUnconfiguredDatabasesAreListedAndLeftOut)
{
    InstalacaoBackupTeste instalacao; // only the main database is configured
    instalarFerramenta(QStringLiteral("gbak_registra.sh"), instalacao.instalacao().pasta());
    // N turns off the LOG archive, so the main backup is the only file in the destination.
    instalacao.gravarParametro(QStringLiteral("APAGAR_REGISTROS_LOG"), QStringLiteral("N"));
    auto janela = abrir();
    // All five boxes start checked, but only the main database is configured.
    janela->btBackup->click();
    ASSERT_EQ(dialogos().size(), 2);
    // The list follows the boxes' screen order and captions (Agenda before Xml NFe), not the run
    // order.
    EXPECT_EQ(dialogos()[0],
              QStringLiteral("Aviso|Alerta|Lista de Banco de Dados não Configurados:\nUsuários\n"
                             "Catálogo\nAgenda\nXml NFe\n\nEntre em Contato com o Suporte para "
                             "Agendar a Configuração dos Banco de Dados."));
    // The alert does not stop the run; the main backup follows it.
    EXPECT_EQ(dialogos()[1], QStringLiteral("Informacao|Informação|Backup Principal Finalizado."));
    EXPECT_EQ(arquivos(instalacao.destino()).size(), 1);
    // One row, of type P, written by the session's user.
    EXPECT_EQ(instalacao.linhasLogBackup(), QStringList{QStringLiteral("P/OPERADOR")});

    // Unchecked boxes are not listed.
    m_dialogos->gravados.clear();
    // With signals blocked the boxes change without questions, and Agenda stays checked.
    for (QCheckBox* c : {janela->chkAcesso, janela->chkCatalogo, janela->chkXml}) {
        c->blockSignals(true);
        c->setChecked(false);
        c->blockSignals(false);
    }
    janela->btBackup->click();
    // Only Agenda is listed now.
    EXPECT_TRUE(dialogos()[0].endsWith(
        QStringLiteral("Configurados:\nAgenda\n\nEntre em Contato com o Suporte para Agendar a "
                       "Configuração dos Banco de Dados.")));
}

// --- one database ---

TEST_F(BackupTeste, OutcomesOfOneBackupAsTheOperatorSeesThem)
{
    // A single error line of more than four thousand characters, which must reach the log whole
    // and as its last line.
    const QString erroCheio = QStringLiteral("ERRO: ") + QString(4096, u'E');
    // Each row gives the script installed as gbak (empty for the real tool), whether the database
    // exists, the label, and whether the backup should succeed.
    const struct
    {
        const char* script; // empty: the real gbak
        bool bancoExiste;
        const char* rotulo;
        bool sucesso;
        QString ultimaLinha; // the memo's last entry on failure
    } casos[] = {
        {"gbak_registra.sh", true, "Xml_Nfe", true, {}},
        {"", true, "Principal", true, {}},
        {"gbak_sai_sem_aviso.sh", true, "Principal", false,
         QStringLiteral("ERRO: o utilitário terminou com o código 3.")},
        {"gbak_inunda_erro.sh", true, "Agenda", false, erroCheio},
        {"gbak_quebra.sh", true, "Catálogo", false,
         QStringLiteral("ERRO: o utilitário terminou de forma anormal.")},
        {"", false, "Usuários", false, {}},
    };
    // One installation serves every row, and each row resets what the previous row left.
    InstalacaoBackupTeste instalacao;
    for (const auto& caso : casos) {
        const QString rotulo = QString::fromUtf8(caso.rotulo);
        SCOPED_TRACE(std::string(caso.script) + " " + caso.rotulo);
        instalacao.principal().executar(QStringLiteral("delete from LOG_BACKUP"));
        // The previous row's script is removed, so a row without a script finds the real tool.
        QFile::remove(QDir(instalacao.instalacao().pasta()).filePath(QStringLiteral("gbak")));
        if (*caso.script)
            instalarFerramenta(QString::fromLatin1(caso.script), instalacao.instalacao().pasta());
        // The destination is emptied, except for the notes that arquivos() ignores.
        for (const QString& nome : arquivos(instalacao.destino()))
            QFile::remove(QDir(instalacao.destino()).filePath(nome));
        m_dialogos->gravados.clear();
        auto janela = abrir();
        const QString arquivo = QDir(instalacao.destino()).filePath(QStringLiteral("B.fbk"));
        // The missing database is a name in the databases folder that nothing creates.
        const QString banco =
            caso.bancoExiste ? instalacao.arquivoPrincipal()
                             : QDir(instalacao.pastaBancos()).filePath(QStringLiteral("X.FDB"));
        // The result is true here whether the backup succeeded or failed. The cancel and
        // missing-tool tests below get false.
        EXPECT_TRUE(janela->EfetuarBackup(arquivo, banco, rotulo));
        const QStringList memo = linhasMemo(*janela);
        if (caso.sucesso) {
            EXPECT_EQ(dialogos(), QStringList{QStringLiteral("Informacao|Informação|Backup ") +
                                              rotulo + QStringLiteral(" Finalizado.")});
            // The row's type is the label's first letter, for example X for Xml_Nfe and P for
            // Principal.
            EXPECT_EQ(instalacao.linhasLogBackup(),
                      QStringList{rotulo.left(1) + QStringLiteral("/OPERADOR")});
            // Only the final file remains; nothing gbak wrote along the way is left.
            EXPECT_EQ(arquivos(instalacao.destino()), QStringList{QStringLiteral("B.fbk")});
            EXPECT_FALSE(janela->mmBkp->toPlainText().contains(QStringLiteral("ERRO:")));
        } else {
            // A failure shows one warning naming the database and leaves neither a row nor a file.
            EXPECT_EQ(dialogos(), QStringList{QStringLiteral("Aviso|Aviso|Falha ao efetuar o "
                                                             "Backup em ") +
                                              rotulo + u'.'});
            EXPECT_TRUE(instalacao.linhasLogBackup().isEmpty());
            EXPECT_TRUE(arquivos(instalacao.destino()).isEmpty());
            if (!caso.ultimaLinha.isEmpty()) {
                EXPECT_EQ(memo.last(), caso.ultimaLinha);
            } else { // the tool's own words about the missing database
                // For the missing database, gbak's own error lines reach the log with the "ERRO: "
                // prefix and name the path.
                const QString texto = janela->mmBkp->toPlainText();
                EXPECT_TRUE(texto.contains(QStringLiteral("ERRO: gbak: ERROR:")) &&
                            texto.contains(banco))
                    << texto.toStdString();
            }
        }
        // Whatever the outcome, the buttons return to their idle states.
        EXPECT_TRUE(janela->btBackup->isEnabled());
        EXPECT_FALSE(janela->btCanc->isEnabled());
        EXPECT_TRUE(janela->btFechar->isEnabled());
    }
}

TEST_F(BackupTeste, ThePasswordReachesTheToolOnlyThroughItsEnvironment)
{
    InstalacaoBackupTeste instalacao;
    const QString senha = instalacao.sistema().SenhaBanco;
    // The fixture's session password is known, so the test can search for it below.
    ASSERT_EQ(senha, QStringLiteral("senha-um"));
    // This script writes its command line and the two ISC variables into the destination before it
    // produces the file.
    instalarFerramenta(QStringLiteral("gbak_registra.sh"), instalacao.instalacao().pasta());
    auto janela = abrir();
    // A file name with a blank in it.
    const QString arquivo = QDir(instalacao.destino()).filePath(QStringLiteral("ACME 1.fbk"));
    ASSERT_TRUE(
        janela->EfetuarBackup(arquivo, instalacao.arquivoPrincipal(), QStringLiteral("Principal")));
    QFile linha(QDir(instalacao.destino()).filePath(QStringLiteral("linha_de_comando.txt")));
    QFile ambiente(QDir(instalacao.destino()).filePath(QStringLiteral("ambiente.txt")));
    ASSERT_TRUE(linha.open(QIODevice::ReadOnly) && ambiente.open(QIODevice::ReadOnly));
    const QString comando = QString::fromUtf8(linha.readAll());
    EXPECT_FALSE(comando.contains(senha));
    // The script writes one argument per line, so a path between two line breaks arrived as a
    // single argument.
    EXPECT_TRUE(comando.contains(u'\n' + instalacao.arquivoPrincipal() + u'\n'))
        << "each path one argument";
    // The tool saw user SYSDBA and the session's password in its environment, and nowhere else.
    EXPECT_EQ(QString::fromUtf8(ambiente.readAll()),
              QStringLiteral("ISC_USER=SYSDBA\nISC_PASSWORD=") + senha + u'\n');
    EXPECT_FALSE(janela->mmBkp->toPlainText().contains(senha));
    EXPECT_TRUE(QFileInfo::exists(arquivo));
}

TEST_F(BackupTeste, WithAnAccessServerTheToolGetsThePasswordItGaveForTheChosenDatabase)
{
    InstalacaoBackupTeste instalacao;
    instalarFerramenta(QStringLiteral("gbak_registra.sh"), instalacao.instalacao().pasta());
    // A database chosen on the access server, carrying the password that server gave for it.
    TDatabaseInfo escolhido;
    escolhido.Id = 7;
    escolhido.Host = instalacao.arquivoPrincipal();
    escolhido.Password = QStringLiteral("dada-pelo-servidor");
    // With no server host the session's password is used. With a host and a chosen database, that
    // database's password is used. With a host but nothing chosen, the session's password is used
    // again, so the variable is never empty.
    const struct
    {
        const char* host;
        bool comBancoEscolhido;
        QString senhaEsperada;
    } casos[] = {
        {"", true, QStringLiteral("senha-um")}, // no access server: the session's password
        {"127.0.0.1:9732", true, escolhido.Password},
        {"127.0.0.1:9732", false, QStringLiteral("senha-um")}, // nothing chosen: never empty
    };
    // The client is process-wide, so each row sets it before the window opens and resets it
    // afterwards.
    TZeltConnection& cliente = ClienteGlobal();
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.host) + (caso.comBancoEscolhido ? " chosen" : " none"));
        cliente.setHost(QString::fromLatin1(caso.host));
        cliente.setCurrentDatabase(caso.comBancoEscolhido ? &escolhido : nullptr);
        auto janela = abrir();
        const QString arquivo = QDir(instalacao.destino()).filePath(QStringLiteral("B.fbk"));
        const bool terminou = janela->EfetuarBackup(arquivo, instalacao.arquivoPrincipal(),
                                                    QStringLiteral("Principal"));
        // The reset comes before the ASSERT, so a failed row does not leave the shared client
        // pointing at a local variable for later tests.
        cliente.setHost(QString());
        cliente.setCurrentDatabase(nullptr);
        ASSERT_TRUE(terminou);
        QFile ambiente(QDir(instalacao.destino()).filePath(QStringLiteral("ambiente.txt")));
        ASSERT_TRUE(ambiente.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(ambiente.readAll()),
                  QStringLiteral("ISC_USER=SYSDBA\nISC_PASSWORD=") + caso.senhaEsperada + u'\n');
        EXPECT_FALSE(janela->mmBkp->toPlainText().contains(caso.senhaEsperada));
    }
}

// The turns of the window's event loop while the log lays out lines it was given: a call queued
// again at every turn (a call queued while queued calls run waits for the next turn) counts the
// turns from the moment lines are added to the log until every line is shown.
class VoltasAteOLogEmDia
{
public:
    // The chain of queued calls starts as soon as the counter exists.
    explicit VoltasAteOLogEmDia(VisaoDoLog& log) : m_log(log) { agendar(); }
    // The body runs before the members are destroyed. m_contexto, declared last, is then destroyed
    // first and takes its pending call with it.
    ~VoltasAteOLogEmDia() { m_ativa = false; }

    int maisVoltas = 0; // the most turns the log took to show lines added to it

private:
    // Each call queues the next, so it runs once per turn of the event loop. A turn with the log
    // behind adds one to the streak and a turn with it up to date resets it. For example, three
    // turns behind followed by one up to date leaves maisVoltas at 3.
    void agendar()
    {
        QMetaObject::invokeMethod(&m_contexto, [this] {
            if (!m_ativa)
                return;
            // emDia reports whether every line handed to the log has been laid out.
            if (m_log.emDia()) {
                m_voltas = 0;
            } else {
                maisVoltas = std::max(maisVoltas, ++m_voltas);
            }
            agendar();
        }, Qt::QueuedConnection);
    }

    VisaoDoLog& m_log;
    // The current streak of turns with the log behind.
    int m_voltas = 0;
    bool m_ativa = true;
    QObject m_contexto; // last: no queued call outlives the counter
};

TEST_F(BackupTeste, BurstsOfTheToolsLinesAllGoIntoTheLogWhole)
{
    InstalacaoBackupTeste instalacao;
    // This script prints its lines in bursts: 150 domain lines, 150 index lines and then the
    // closing line.
    instalarFerramenta(QStringLiteral("gbak_rajada.sh"), instalacao.instalacao().pasta());
    auto janela = abrir();
    const QString arquivo = QDir(instalacao.destino()).filePath(QStringLiteral("R.fbk"));
    ASSERT_TRUE(
        janela->EfetuarBackup(arquivo, instalacao.arquivoPrincipal(), QStringLiteral("Principal")));

    // Every line, once and in order, the last one included...
    QStringList esperadas;
    for (int i = 1; i <= 150; ++i)
        esperadas << QStringLiteral("gbak:    writing domain DOMINIO_%1").arg(i);
    for (int i = 1; i <= 150; ++i)
        esperadas << QStringLiteral("gbak:    writing index INDICE_%1").arg(i);
    esperadas << QStringLiteral("gbak:closing file, committing, and finishing. 6 bytes written");
    const QStringList memo = linhasMemo(*janela);
    // The window writes its own lines to the log before gbak's, so the search starts at the first
    // expected line.
    const qsizetype inicio = memo.indexOf(esperadas.first());
    ASSERT_GE(inicio, 0) << memo.join(u'\n').toStdString();
    // The lines follow one another in order, with none lost and none inserted.
    EXPECT_EQ(memo.mid(inicio, esperadas.size()), esperadas);
    // The closing line appears once and is not repeated by a later burst.
    EXPECT_EQ(memo.count(esperadas.last()), 1);
    // ...all shown, with the log following its end.
    QTRY_VERIFY(janela->mmBkp->emDia());
    // After polling until the log is up to date, the scroll bar is checked.
    QScrollBar* barra = janela->mmBkp->verticalScrollBar();
    // The content is taller than the view, so sitting at the maximum means the log followed its
    // end.
    EXPECT_GT(barra->maximum(), 0);
    EXPECT_EQ(barra->value(), barra->maximum());
}

TEST_F(BackupTeste, LinesSlowToLayOutAreLaidOutWhileTheWindowGoesOn)
{
    InstalacaoBackupTeste instalacao;
    // The script prints 20 lines of 4,000 words each.
    instalarFerramenta(QStringLiteral("gbak_linhas_longas.sh"), instalacao.instalacao().pasta());
    auto janela = abrir();
    // The counter is built before the run so it counts the turns during it.
    VoltasAteOLogEmDia voltas(*janela->mmBkp);
    const QString arquivo = QDir(instalacao.destino()).filePath(QStringLiteral("L.fbk"));
    ASSERT_TRUE(
        janela->EfetuarBackup(arquivo, instalacao.arquivoPrincipal(), QStringLiteral("Principal")));

    const QStringList memo = linhasMemo(*janela);
    // Each line arrives whole: its first and last words lie on the same log line.
    for (int i = 1; i <= 20; ++i) {
        const QString comeco = QStringLiteral("gbak:    linha %1 palavra0 ").arg(i);
        const auto linha = std::find_if(memo.begin(), memo.end(), [&](const QString& l) {
            return l.startsWith(comeco);
        });
        ASSERT_NE(linha, memo.end()) << i;
        EXPECT_TRUE(linha->endsWith(QStringLiteral(" palavra3999"))) << i;
    }
    // Laid out on the window's thread, the 20 lines of 4,000 words would be shown within the
    // turn that added them; off it, the window goes on turning meanwhile.
    QTRY_VERIFY(janela->mmBkp->emDia());
    // The log stayed behind for at least two turns, so the layout was not done within a single
    // turn.
    EXPECT_GE(voltas.maisVoltas, 2);
}

TEST_F(BackupTeste, TheLogStaysWhereTheOperatorScrolledWhileLinesComeIn)
{
    InstalacaoBackupTeste instalacao;
    instalarFerramenta(QStringLiteral("gbak_rajada.sh"), instalacao.instalacao().pasta());
    auto janela = abrir();
    QScrollBar* barra = janela->mmBkp->verticalScrollBar();
    // Once the first burst is shown, the operator goes back to the top to read.
    bool subiu = false;
    // Once the first burst is laid out and the log can scroll, the top is requested once. The
    // request is queued so it takes effect after the current layout pass.
    QObject::connect(janela->mmBkp, &VisaoDoLog::linhasDispostas, janela.get(), [&] {
        if (!subiu && janela->mmBkp->quantidadeLinhas() > 100 && barra->maximum() > 0) {
            subiu = true;
            QMetaObject::invokeMethod(barra, [barra] { barra->setValue(0); }, Qt::QueuedConnection);
        }
    });
    const QString arquivo = QDir(instalacao.destino()).filePath(QStringLiteral("R.fbk"));
    ASSERT_TRUE(
        janela->EfetuarBackup(arquivo, instalacao.arquivoPrincipal(), QStringLiteral("Principal")));
    QTRY_VERIFY(janela->mmBkp->emDia());
    ASSERT_TRUE(subiu);
    // Later lines did not pull the view back to the end.
    EXPECT_EQ(barra->value(), 0);
    // The last line still arrived.
    EXPECT_TRUE(linhasMemo(*janela).contains(
        QStringLiteral("gbak:closing file, committing, and finishing. 6 bytes written")));
}

TEST_F(BackupTeste, CancelStopsTheToolRemovesItsFileAndShowsNoDialog)
{
    InstalacaoBackupTeste instalacao;
    // A gbak script that prints a marker and then stays silent until stopped; the watchdog kills
    // it if nobody does.
    instalarFerramenta(QStringLiteral("gbak_lento.sh"), instalacao.instalacao().pasta());
    vigiarFerramenta(instalacao.destino());
    auto janela = abrir();
    // The three buttons' enabled states, taken while the tool runs.
    bool emExecucao[3] = {};
    int batidas = 0;
    QTimer relogio;
    // While the tool is silent the event loop keeps running: a few ticks of a timer, then the
    // click on the cancel button.
    QObject::connect(&relogio, &QTimer::timeout, janela.get(), [&] {
        if (++batidas == 5)
            QTest::mouseClick(janela->btCanc, Qt::LeftButton);
    });
    // Once the marker shows, the tool is running, so the test records the buttons and starts a 10
    // ms timer.
    quandoMemoMostrar(*janela, QStringLiteral("marcador"), [&] {
        emExecucao[0] = janela->btBackup->isEnabled();
        emExecucao[1] = janela->btCanc->isEnabled();
        emExecucao[2] = janela->btFechar->isEnabled();
        relogio.start(10);
    });
    const QString arquivo = QDir(instalacao.destino()).filePath(QStringLiteral("B.fbk"));
    // The result is false because the run was cancelled.
    EXPECT_FALSE(
        janela->EfetuarBackup(arquivo, instalacao.arquivoPrincipal(), QStringLiteral("Principal")));
    relogio.stop();
    // At least five ticks, so the event loop kept turning while the tool ran.
    EXPECT_GE(batidas, 5);
    // During the run only the cancel button is enabled.
    EXPECT_EQ((std::vector<bool>(emExecucao, emExecucao + 3)),
              (std::vector<bool>{false, true, false}));
    const QStringList memo = linhasMemo(*janela);
    ASSERT_GE(memo.size(), 3);
    // The log ends with a blank line followed by the cancel banner.
    EXPECT_EQ(memo.mid(memo.size() - 2), (QStringList{QString(), kCancelado}));
    // A cancel shows no dialog, unlike the warning a failure shows.
    EXPECT_TRUE(dialogos().isEmpty());
    EXPECT_TRUE(instalacao.linhasLogBackup().isEmpty());
    // The tool's process is gone.
    EXPECT_FALSE(processoVivo(lerPid(instalacao.destino())));
    // Its partly written file was removed.
    EXPECT_TRUE(arquivos(instalacao.destino()).isEmpty());
    EXPECT_TRUE(janela->btBackup->isEnabled());
    EXPECT_FALSE(janela->btCanc->isEnabled());
    EXPECT_TRUE(janela->btFechar->isEnabled());
}

TEST_F(BackupTeste, WithoutTheToolAnywhereTheOperatorIsWarned)
{
    InstalacaoBackupTeste instalacao;
    // An empty folder that becomes the whole PATH.
    QTemporaryDir vazia;
    const QByteArray path = qgetenv("PATH");
    // PATH now holds only the empty folder, so no gbak installed elsewhere is found. PATH is
    // restored right after the call.
    qputenv("PATH", vazia.path().toLocal8Bit());
    // A tool on the backup media is never run: it is as if there were none.
    instalarFerramenta(QStringLiteral("gbak_registra.sh"), instalacao.destino());
    auto janela = abrir();
    janela->mmBkp->setPlainText(QStringLiteral("como estava"));
    const bool resultado =
        janela->EfetuarBackup(QDir(instalacao.destino()).filePath(QStringLiteral("B.fbk")),
                              instalacao.arquivoPrincipal(), QStringLiteral("Principal"));
    qputenv("PATH", path);
    EXPECT_FALSE(resultado);
    const QString programa = instalacao.instalacao().pasta();
    // The warning lists the folders searched, in order: the program folder, its bkp sub-folder,
    // then each PATH entry.
    EXPECT_EQ(
        dialogos(),
        QStringList{
            QStringLiteral(
                "Aviso|Aviso|O utilitário gbak do Firebird não foi localizado. Ele deve estar "
                "na pasta do aplicativo, na sua pasta bkp ou em uma pasta do PATH, pertencer ao "
                "administrador (root) ou a este usuário e não poder ser alterado por outros "
                "usuários.\n\nPastas procuradas:\n") +
            programa + u'\n' + QDir(programa).filePath(QStringLiteral("bkp")) + u'\n' +
            vazia.path()});
    EXPECT_FALSE(QFileInfo::exists(QDir(instalacao.destino()).filePath(QStringLiteral("B.fbk"))));
    // The log keeps its text, because the missing tool is detected before the run touches the log.
    EXPECT_EQ(janela->mmBkp->toPlainText(), QStringLiteral("como estava"));
    EXPECT_TRUE(janela->btBackup->isEnabled());
    EXPECT_FALSE(janela->btCanc->isEnabled());
}

TEST_F(BackupTeste, AToolThatCannotStartEndsTheRunWithTheErrorReport)
{
    InstalacaoBackupTeste::Opcoes opcoes;
    opcoes.acesso = true;
    InstalacaoBackupTeste instalacao(opcoes);
    // A script the system cannot start, installed as gbak.
    instalarFerramenta(QStringLiteral("gbak_sem_interpretador.sh"),
                       instalacao.instalacao().pasta());
    auto janela = abrir();
    // Only Principal and Usuários remain to be backed up.
    for (QCheckBox* c : {janela->chkCatalogo, janela->chkAgenda, janela->chkXml})
        c->setChecked(false);
    janela->btBackup->click();
    // One report, for the main database: the run ended there, Usuários was not tried.
    ASSERT_EQ(m_dialogos->gravados.size(), 1) << dialogos().join(u'\n').toStdString();
    // An error dialog saying the tool could not be run.
    EXPECT_EQ(m_dialogos->gravados[0].tipo, TipoMensagem::Erro);
    EXPECT_TRUE(
        m_dialogos->gravados[0].texto.startsWith(QStringLiteral("Não foi possível executar")));
    // Nothing was written and no row was added, because the run ended at the main database.
    EXPECT_TRUE(arquivos(instalacao.destino()).isEmpty());
    EXPECT_TRUE(instalacao.linhasLogBackup().isEmpty());
    EXPECT_TRUE(janela->btBackup->isEnabled());
    EXPECT_FALSE(janela->btCanc->isEnabled());
    EXPECT_TRUE(janela->btFechar->isEnabled());
}

TEST_F(BackupTeste, TheMakersSupportUserLeavesNoLogBackupRow)
{
    InstalacaoBackupTeste::Opcoes suporte;
    // The session user is the maker's support user.
    suporte.usuario = QStringLiteral("NORVIK");
    InstalacaoBackupTeste instalacao(suporte);
    instalarFerramenta(QStringLiteral("gbak_registra.sh"), instalacao.instalacao().pasta());
    auto janela = abrir();
    EXPECT_TRUE(janela->EfetuarBackup(QDir(instalacao.destino()).filePath(QStringLiteral("B.fbk")),
                                      instalacao.arquivoPrincipal(), QStringLiteral("Principal")));
    // The success dialog is still shown; only the LOG_BACKUP row is left out.
    EXPECT_EQ(dialogos(),
              QStringList{QStringLiteral("Informacao|Informação|Backup Principal Finalizado.")});
    EXPECT_TRUE(instalacao.linhasLogBackup().isEmpty());
}

// --- LOG archive and purge from the window ---

TEST_F(BackupTeste, TheParameterApagarRegistrosLogSwitchesArchiveAndPurge)
{
    InstalacaoBackupTeste instalacao;
    // Only an exact "N" turns the archive and purge off. A lowercase "n", "S", an empty value and
    // a missing one all run them.
    const struct
    {
        std::optional<QString> valor;
        bool executa;
    } casos[] = {{QStringLiteral("N"), false},
                 {std::nullopt, true},
                 {QString(), true},
                 {QStringLiteral("S"), true},
                 {QStringLiteral("n"), true}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.valor.value_or(QStringLiteral("(missing)")).toStdString());
        // All of PARAM is deleted, so the window uses its default log limits.
        instalacao.principal().executar(QStringLiteral("delete from PARAM"));
        instalacao.principal().executar(QStringLiteral("delete from LOG"));
        // One row far older than the default 180 days and one from now. The purge removes the
        // first and keeps the second.
        instalacao.principal().executar(
            QStringLiteral("insert into LOG (ID_LG, DATA_LG) values (1, '01.01.2000 10:00')"));
        instalacao.principal().executar(
            QStringLiteral("insert into LOG (ID_LG, DATA_LG) values (2, current_timestamp)"));
        if (caso.valor)
            instalacao.gravarParametro(QStringLiteral("APAGAR_REGISTROS_LOG"), *caso.valor);
        // The archive name follows from the prefix and stamp given to ProcessarTabelaLog.
        const QString cds =
            QDir(instalacao.destino()).filePath(QStringLiteral("ACMELTDA_TAB_LOG_050324_1407.CDS"));
        // The file is removed first, so whether it exists depends on this row alone.
        QFile::remove(cds);
        auto janela = abrir();
        janela->ProcessarTabelaLog(QStringLiteral("ACMELTDA"), QStringLiteral("050324_1407"));
        EXPECT_EQ(QFileInfo::exists(cds), caso.executa);
        // Only a run that archives writes to the log.
        EXPECT_EQ(janela->mmBkp->toPlainText().isEmpty(), !caso.executa);
        QSqlQuery restantes =
            instalacao.principal().executar(QStringLiteral("select count(*) from LOG"));
        restantes.next();
        // With the purge one row is left; without it both rows stay.
        EXPECT_EQ(restantes.value(0).toInt(), caso.executa ? 1 : 2);
    }
}

TEST_F(BackupTeste, NothingIsPurgedWhenTheArchiveCannotBeWritten)
{
    InstalacaoBackupTeste instalacao;
    instalacao.principal().executar(QStringLiteral("delete from LOG"));
    instalacao.principal().executar(
        QStringLiteral("insert into LOG (ID_LG, DATA_LG) values (1, '01.01.2000 10:00')"));
    auto janela = abrir();
    // The destination folder does not exist, so the archive cannot be written.
    janela->dedDestino->setText(QDir(instalacao.destino()).filePath(QStringLiteral("sumiu")));
    // Reported, with its cause in Portuguese, and the run may go on with the other databases.
    EXPECT_NO_THROW(janela->ProcessarTabelaLog(QStringLiteral("ACMELTDA"), QStringLiteral("x")));
    QSqlQuery restantes =
        instalacao.principal().executar(QStringLiteral("select count(*) from LOG"));
    restantes.next();
    // The old row is still there, because nothing is purged without the archive.
    EXPECT_EQ(restantes.value(0).toInt(), 1);
    ASSERT_EQ(dialogos().size(), 1);
    EXPECT_TRUE(dialogos().first().startsWith(
        QStringLiteral("Aviso|Aviso|Falha ao arquivar os registros da Tabela LOG")));
    EXPECT_TRUE(janela->mmBkp->toPlainText().contains(QStringLiteral("a pasta não existe")))
        << janela->mmBkp->toPlainText().toStdString();
    // The summary holds one entry for this step, marked as failed.
    ASSERT_EQ(janela->resumo().size(), 1);
    EXPECT_EQ(janela->resumo().first().desfecho, TfrmBackup::Desfecho::Falhou);
}

// --- whole runs ---

TEST_F(BackupTeste, TheAccessDatabaseHeldOpenBySignInIsLetGoForTheToolAndOpensAgain)
{
    // The embedded engine keeps a file for its own process: the sign-in's connection to the
    // access database (not one of the session's) must let go of it, or the tool cannot open it.
    InstalacaoBackupTeste::Opcoes comAcesso;
    // A connection to the access database opened the way the sign-in opens it, outside the
    // session's own connections.
    comAcesso.acesso = true;
    InstalacaoBackupTeste instalacao(comAcesso);
    TCRSQLConnection acessoDoLogin;
    ConfigurarConexaoDevart(acessoDoLogin, instalacao.arquivoAcesso(),
                            instalacao.sistema().SenhaBanco, true);
    // It is opened before the window, so the file is held when the backup starts.
    acessoDoLogin.Open();
    auto janela = abrir();
    const QString arquivo = QDir(instalacao.destino()).filePath(QStringLiteral("U.fbk"));
    // The backup succeeds even though that connection held the file.
    ASSERT_TRUE(
        janela->EfetuarBackup(arquivo, instalacao.arquivoAcesso(), QStringLiteral("Usuários")));
    EXPECT_EQ(dialogos(),
              QStringList{QStringLiteral("Informacao|Informação|Backup Usuários Finalizado.")})
        << janela->mmBkp->toPlainText().toStdString();
    EXPECT_GT(QFileInfo(arquivo).size(), 0);
    // The sign-in's connection still answers afterwards.
    QSqlQuery consulta = acessoDoLogin.executar(QStringLiteral("select count(*) from USUARIOS"));
    EXPECT_TRUE(consulta.next());
}

// Before the tool runs, a worker's connection closes the database; after it, the session's
// connection opens again with a worker's connection doing the engine's start and the first
// reads. Neither stays, whatever the reads did, and the tool gets the file each time.
TEST_F(BackupTeste, TheSessionConnectionOpensAgainWithAWorkersHeadStartThatNeverStays)
{
    InstalacaoBackupTeste instalacao;
    // The session's connection to the main database.
    TCRSQLConnection& principal = *instalacao.sistema().ConexaoPrincipal;
    // The statements run on reopening: reads that succeed, a read that fails, or nothing.
    struct Caso
    {
        const char* nome;
        QStringList instrucoes;
    } casos[] = {
        {"the run's first reads", {QStringLiteral("select first 1 VALOR_PA from PARAM"),
                                   QStringLiteral("select cast('now' as timestamp) from CONFIG")}},
        {"a read that fails", {QStringLiteral("select X from TABELA_QUE_NAO_EXISTE")}},
        {"no reads", {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        principal.Open();
        // One connection, the session's, was open on the file and is now closed.
        EXPECT_EQ(BancoEmbutido::liberarParaFerramenta(instalacao.arquivoPrincipal()), 1);
        ASSERT_FALSE(principal.Connected());
        // The database is closed by a worker's connection, and the file is free on return.
        EXPECT_EQ(copiarComGbak(instalacao.arquivoPrincipal(),
                                QDir(instalacao.destino()).filePath(QStringLiteral("L.fbk"))),
                  0);
        // Reopens the session's connection while a worker's connection runs the given statements;
        // even a failing statement must not leave that worker connection behind.
        BancoEmbutido::abrirSemTravarAJanela(principal, caso.instrucoes);
        ASSERT_TRUE(principal.Connected());
        // Counts user attachments other than this one. A count of 0 means the worker's connection
        // is gone.
        QSqlQuery outras = principal.executar(
            QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$SYSTEM_FLAG = 0 and "
                           "MON$ATTACHMENT_ID <> current_connection"));
        ASSERT_TRUE(outras.next());
        EXPECT_EQ(outras.value(0).toInt(), 0);
    }
    // Open already: nothing to do.
    BancoEmbutido::abrirSemTravarAJanela(principal, {});
    // Called on an open connection, it leaves the connection open.
    EXPECT_TRUE(principal.Connected());
    // Nothing open on the file: nothing to close.
    principal.Close();
    EXPECT_EQ(BancoEmbutido::liberarParaFerramenta(instalacao.arquivoPrincipal()), 0);

    // A run through the window on the same installation still succeeds.
    auto janela = abrir();
    const QString arquivo = QDir(instalacao.destino()).filePath(QStringLiteral("P.fbk"));
    ASSERT_TRUE(janela->EfetuarBackup(arquivo, instalacao.arquivoPrincipal(),
                                      QStringLiteral("Principal")));
    EXPECT_EQ(dialogos(),
              QStringList{QStringLiteral("Informacao|Informação|Backup Principal Finalizado.")})
        << janela->mmBkp->toPlainText().toStdString();
    EXPECT_GT(QFileInfo(arquivo).size(), 0);
}

TEST_F(BackupTeste, AFullRunOfFiveDatabasesWithTheRealTool)
{
    InstalacaoBackupTeste::Opcoes todas;
    todas.acesso = todas.catalogo = todas.xml = todas.agenda = true;
    InstalacaoBackupTeste instalacao(todas);
    TSistema& sistema = instalacao.sistema();
    // LOG: one row old enough to go, one recent.
    instalacao.principal().executar(QStringLiteral("delete from LOG"));
    // One row from long ago and one from now; only the recent one must survive the purge.
    instalacao.principal().executar(
        QStringLiteral("insert into LOG (ID_LG, DATA_LG) values (1, '01.01.2000 10:00')"));
    instalacao.principal().executar(
        QStringLiteral("insert into LOG (ID_LG, DATA_LG) values (2, current_timestamp)"));
    auto janela = abrir();
    // The server clock read just before and just after the run bounds the stamp.
    const QDateTime antes = sistema.DataHoraServidor();
    janela->btBackup->click();
    const QDateTime depois = sistema.DataHoraServidor();

    // One success per database, in run order.
    EXPECT_EQ(dialogos(), (QStringList{
                              QStringLiteral("Informacao|Informação|Backup Principal Finalizado."),
                              QStringLiteral("Informacao|Informação|Backup Usuários Finalizado."),
                              QStringLiteral("Informacao|Informação|Backup Catálogo Finalizado."),
                              QStringLiteral("Informacao|Informação|Backup Xml_Nfe Finalizado."),
                              QStringLiteral("Informacao|Informação|Backup Agenda Finalizado."),
                          }));
    // One stamp for every file: a minute of the server's clock during the run.
    const QStringList nomes = arquivos(instalacao.destino());
    // Five backups plus the LOG archive.
    ASSERT_EQ(nomes.size(), 6) << nomes.join(u' ').toStdString();
    // The main backup has no infix, so its name is the prefix, an underscore and the stamp.
    const QRegularExpression padrao(QStringLiteral("^ACMELTDA_(\\d{6}_\\d{4})\\.fbk$"));
    const auto principal = padrao.match(nomes.filter(padrao).value(0));
    ASSERT_TRUE(principal.hasMatch()) << nomes.join(u' ').toStdString();
    const QString carimbo = principal.captured(1);
    QStringList possiveis;
    // Builds every minute from antes to depois. Stepping by 60 s from antes can jump past the
    // minute of depois, hence the extra 60 s. With antes at 14:07:50 and depois at 14:08:10 the
    // steps are 14:07:50 and 14:08:50, giving 1407 and 1408; without the extra minute, 1408 would
    // be missed.
    for (QDateTime t = antes; t <= depois.addSecs(60); t = t.addSecs(60))
        possiveis << carimboArquivo(t);
    // The stamp, shared by every file, is one of those minutes.
    EXPECT_TRUE(possiveis.contains(carimbo)) << carimbo.toStdString();
    QStringList esperados;
    // The infixes are listed in the name order that arquivos() returns, in which the main file's
    // digits sort before any letter.
    for (const char* infixo : {"_", "_ACESSO_", "_AGENDA_", "_CATALOGO_", "_TAB_LOG_", "_XML_NFE_"})
        esperados << QStringLiteral("ACMELTDA") + QString::fromLatin1(infixo) + carimbo +
                         (QByteArray(infixo) == "_TAB_LOG_" ? QStringLiteral(".CDS")
                                                            : QStringLiteral(".fbk"));
    EXPECT_EQ(nomes, esperados);

    // One LOG_BACKUP row per database, in run order, each with its type letter.
    EXPECT_EQ(instalacao.linhasLogBackup(),
              (QStringList{QStringLiteral("P/OPERADOR"), QStringLiteral("U/OPERADOR"),
                           QStringLiteral("C/OPERADOR"), QStringLiteral("X/OPERADOR"),
                           QStringLiteral("A/OPERADOR")}));
    // Every backup restores.
    for (const QString& nome : nomes.filter(QStringLiteral(".fbk")))
        EXPECT_EQ(restaurarComGbak(
                      QDir(instalacao.destino()).filePath(nome),
                      QDir(instalacao.pastaBancos()).filePath(nome + QStringLiteral(".FDB"))),
                  0)
            << nome.toStdString();
    // The archive came right after the main database, before Usuários.
    const QString memo = janela->mmBkp->toPlainText();
    // The archive message comes after the main database's path and before the access database's
    // path.
    const qsizetype arquivo = memo.indexOf(QStringLiteral("Realizando Backup dos Registros"));
    EXPECT_GT(arquivo, memo.indexOf(instalacao.arquivoPrincipal()));
    EXPECT_LT(arquivo, memo.indexOf(instalacao.arquivoAcesso()));
    // Only row 2, the recent one, is left.
    QSqlQuery restantes = instalacao.principal().executar(QStringLiteral("select ID_LG from LOG"));
    ASSERT_TRUE(restantes.next());
    EXPECT_EQ(restantes.value(0).toInt(), 2);
    EXPECT_FALSE(restantes.next());
}

TEST_F(BackupTeste, ACancelStopsOnlyTheDatabaseBeingBackedUp)
{
    InstalacaoBackupTeste::Opcoes opcoes;
    opcoes.acesso = true;
    InstalacaoBackupTeste instalacao(opcoes);
    // Principal runs with the slow script, followed by Usuários.
    auto janela = abrirComPrincipalLento(instalacao);
    quandoMemoMostrar(*janela, QStringLiteral("marcador"), [&] {
        // The cancel is queued to the next turn of the event loop, so it runs outside the log's
        // signal handler.
        QTimer::singleShot(0, janela->btCanc, [&] { janela->btCancClick(); });
    });
    // btBackupClick returns only after the whole run. The file stamp is then taken again from the
    // server clock and is expected to match the run's minute.
    janela->btBackupClick();
    // No archive (the main backup did not run to its end), the next database followed.
    EXPECT_EQ(arquivos(instalacao.destino()),
              QStringList{QStringLiteral("ACMELTDA_ACESSO_") +
                          carimboArquivo(instalacao.sistema().DataHoraServidor()) +
                          QStringLiteral(".fbk")});
    // Usuários ran and finished after the cancel.
    EXPECT_EQ(dialogos(),
              QStringList{QStringLiteral("Informacao|Informação|Backup Usuários Finalizado.")});
    EXPECT_EQ(instalacao.linhasLogBackup(), QStringList{QStringLiteral("U/OPERADOR")});
    EXPECT_TRUE(janela->mmBkp->toPlainText().contains(kCancelado));
    // The cancelled tool's process is gone.
    EXPECT_FALSE(processoVivo(lerPid(instalacao.destino())));
}

TEST_F(BackupTeste, ClosingTheWindowDuringARunStopsItAndClosesAfterwards)
{
    InstalacaoBackupTeste::Opcoes opcoes;
    opcoes.acesso = true;
    InstalacaoBackupTeste instalacao(opcoes);
    auto janela = abrirComPrincipalLento(instalacao);
    bool visivelAoPedir = false;
    // Sim to the question asked when the window is closed during a run.
    m_dialogos->respostasMensagem.enqueue(BotaoMensagem::Sim);
    quandoMemoMostrar(*janela, QStringLiteral("marcador"), [&] {
        // The close is queued so it comes from the event loop while the run is waiting on the
        // tool.
        QTimer::singleShot(0, janela.get(), [&] {
            janela->close();
            visivelAoPedir = janela->isVisible(); // refused while the run is on the stack
        });
    });
    janela->btBackup->click();
    // The window is still visible right after the close, because it stays open while the run is on
    // the stack.
    EXPECT_TRUE(visivelAoPedir);
    EXPECT_FALSE(processoVivo(lerPid(instalacao.destino())));
    // Usuários did not run either, since there is no file at all.
    EXPECT_TRUE(arquivos(instalacao.destino()).isEmpty()) << "the run went on after the close";
    // The operator was asked first, and nothing else.
    ASSERT_EQ(dialogos().size(), 1);
    EXPECT_TRUE(dialogos().first().startsWith(
        QStringLiteral("Confirmacao|Confirmação|Há uma cópia de segurança em andamento.")))
        << dialogos().first().toStdString();
    // The window closes later, once the run has returned.
    QTRY_VERIFY_WITH_TIMEOUT(!janela->isVisible(), 60000);
    // That deferred close still wrote the destination folder.
    EXPECT_EQ(ArquivoIni(TSistema::caminhoParametrosIni())
                  .lerTexto(QStringLiteral("BACKUP"), QStringLiteral("DIR"), {}),
              instalacao.destino());
}

TEST_F(BackupTeste, AnsweringNoToTheCloseKeepsTheRunGoing)
{
    InstalacaoBackupTeste::Opcoes opcoes;
    opcoes.acesso = true;
    InstalacaoBackupTeste instalacao(opcoes);
    auto janela = abrirComPrincipalLento(instalacao);
    // Não to the question asked on closing.
    m_dialogos->respostasMensagem.enqueue(BotaoMensagem::Nao);
    bool vivaDepoisDoNao = false;
    quandoMemoMostrar(*janela, QStringLiteral("marcador"), [&] {
        QTimer::singleShot(0, janela.get(), [&] {
            janela->close();
            // After Não, the tool is still running and the window is still open.
            vivaDepoisDoNao = processoVivo(lerPid(instalacao.destino())) && janela->isVisible();
            janela->btCancClick(); // the operator then stops it by the button
        });
    });
    janela->btBackupClick();
    EXPECT_TRUE(vivaDepoisDoNao) << "a no stopped the backup";
    EXPECT_TRUE(janela->isVisible());
    // Cancelled by the button, the run went on with the next database.
    EXPECT_TRUE(janela->mmBkp->toPlainText().contains(kCancelado));
    // The cancel stopped only the main backup; Usuários went on and wrote its row.
    EXPECT_EQ(instalacao.linhasLogBackup(), QStringList{QStringLiteral("U/OPERADOR")});
    const QString resumo = janela->mmBkp->toPlainText();
    // The summary lists each database with its outcome, and Usuários with its file name.
    EXPECT_TRUE(resumo.contains(QStringLiteral("Resumo da cópia de segurança:\n"
                                               "  Principal: Cancelado\n"
                                               "  Usuários: Concluído (ACMELTDA_ACESSO_")))
        << resumo.toStdString();
}

TEST_F(BackupTeste, ClosingItsMdiFrameDuringARunWaitsForTheRun)
{
    // Inside the main window the frame frees the window when it closes: it must not do so
    // while the run is on the stack.
    InstalacaoBackupTeste instalacao;
    instalarFerramenta(QStringLiteral("gbak_lento.sh"), instalacao.instalacao().pasta());
    vigiarFerramenta(instalacao.destino());
    // The MDI area is set as the program's own area and reset at the end.
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    definirAreaMdi(&area);
    // QPointer turns null when the window is freed, which is what the test watches for.
    QPointer<JanelaBackup> janela = new JanelaBackup;
    // The window is shown inside a frame of the area.
    janela->MostrarMdi();
    QCoreApplication::processEvents();
    ASSERT_NE(janela->subJanela(), nullptr);
    // With signals blocked these boxes change without questions, leaving only Principal checked.
    for (QCheckBox* c :
         {janela->chkAcesso, janela->chkCatalogo, janela->chkAgenda, janela->chkXml}) {
        c->blockSignals(true);
        c->setChecked(false);
        c->blockSignals(false);
    }
    // Sim to the question asked when closing during a run.
    m_dialogos->respostasMensagem.enqueue(BotaoMensagem::Sim);
    // The frame is closed from the event loop while the tool runs.
    quandoMemoMostrar(*janela, QStringLiteral("marcador"),
                      [&] { QTimer::singleShot(0, &area, [&] { janela->subJanela()->close(); }); });
    janela->btBackup->click();
    // The window is still alive when the run returns.
    ASSERT_FALSE(janela.isNull()) << "freed while its run was on the stack";
    // The summary follows the cancel banner directly, so no other database ran.
    EXPECT_TRUE(janela->mmBkp->toPlainText().contains(kCancelado + QStringLiteral("\n\nResumo")))
        << janela->mmBkp->toPlainText().toStdString();
    EXPECT_FALSE(processoVivo(lerPid(instalacao.destino())));
    // The window is freed only after the run has returned, and freeing it removes it from the
    // area.
    QTRY_VERIFY_WITH_TIMEOUT(janela.isNull(), 60000);
    EXPECT_TRUE(area.subWindowList().isEmpty());
    definirAreaMdi(nullptr);
}

TEST_F(BackupTeste, AFullRunThroughTheLoopbackServerWithTheSessionPassword)
{
    // The server comes from the environment; without one the test is skipped.
    const ServidorFirebirdTeste servidor = ServidorFirebirdTeste::doAmbiente();
    if (!servidor.disponivel())
        GTEST_SKIP() << "ZELT_TEST_FB_SERVER not set: no loopback Firebird server to test against";
    InstalacaoBackupTeste::Opcoes opcoes;
    opcoes.servidor = &servidor;
    opcoes.acesso = opcoes.catalogo = opcoes.xml = opcoes.agenda = true;
    InstalacaoBackupTeste instalacao(opcoes);
    // The session password is the server's password.
    ASSERT_EQ(instalacao.sistema().SenhaBanco, servidor.senha);
    auto janela = abrir();
    // Database paths carry the server's host before the file path.
    EXPECT_EQ(janela->CaminhoPrincipal, servidor.host + u':' + instalacao.arquivoPrincipal());
    EXPECT_EQ(janela->CaminhoAgenda, servidor.host + u':' + instalacao.arquivoAgenda());
    janela->btBackup->click();
    EXPECT_EQ(dialogos(), (QStringList{
                              QStringLiteral("Informacao|Informação|Backup Principal Finalizado."),
                              QStringLiteral("Informacao|Informação|Backup Usuários Finalizado."),
                              QStringLiteral("Informacao|Informação|Backup Catálogo Finalizado."),
                              QStringLiteral("Informacao|Informação|Backup Xml_Nfe Finalizado."),
                              QStringLiteral("Informacao|Informação|Backup Agenda Finalizado."),
                          }));
    // The password never reaches the log.
    EXPECT_FALSE(janela->mmBkp->toPlainText().contains(servidor.senha));
    // One row per database.
    EXPECT_EQ(instalacao.linhasLogBackup().size(), 5);
    const QStringList nomes = arquivos(instalacao.destino());
    ASSERT_EQ(nomes.size(), 6) << nomes.join(u' ').toStdString(); // five backups and the archive
    for (const QString& nome : nomes.filter(QStringLiteral(".fbk")))
        EXPECT_EQ(restaurarComGbak(
                      QDir(instalacao.destino()).filePath(nome),
                      QDir(instalacao.pastaBancos()).filePath(nome + QStringLiteral(".FDB"))),
                  0)
            << nome.toStdString();
}

// --- verification and progress ---

namespace {

// The texts of lblTempo while a run goes on, sampled as the operator would see them.
struct AmostrasTempo
{
    // Every label text seen, including repeats.
    QStringList textos;
    QList<int> percentuais; // the bar's value while visible
    QTimer timer;
    // Samples every 20 ms within the run's event loop, for as long as the object lives.
    explicit AmostrasTempo(TfrmBackup& janela)
    {
        QObject::connect(&timer, &QTimer::timeout, [this, &janela] {
            textos << janela.lblTempo->text();
            if (janela.pbProgresso->isVisible())
                percentuais << janela.pbProgresso->value();
        });
        timer.start(20);
    }
};

// The dialogs of a run of the main database alone (the others are not configured here).
QStringList semAvisoNaoConfigurados(QStringList dialogos)
{
    // Drops the unconfigured-databases alert that every run here shows.
    dialogos.removeIf([](const QString& d) {
        return d.startsWith(
            QStringLiteral("Aviso|Alerta|Lista de Banco de Dados não Configurados"));
    });
    return dialogos;
}

} // namespace

TEST_F(BackupTeste, ASuccessfulBackupIsVerifiedAndTheSecondRunShowsItsProgress)
{
    InstalacaoBackupTeste::Opcoes opcoes;
    opcoes.verificar = true;
    // About 30,000 LOG rows come from a cross join of a system table with itself.
    InstalacaoBackupTeste instalacao(opcoes);
    // Rows enough for gbak to report a count on the way.
    instalacao.principal().executar(QStringLiteral(
        "insert into LOG (ID_LG, DATA_LG) select first 30000 100000 + row_number() over (), "
        "current_timestamp from rdb$fields a cross join rdb$fields b"));
    // N keeps the rows from being purged, so both rounds back up the same data.
    instalacao.gravarParametro(QStringLiteral("APAGAR_REGISTROS_LOG"), QStringLiteral("N"));
    auto janela = abrir();

    // Two rounds in one window. The first has no history to estimate from; the second uses the
    // first's.
    for (int rodada = 1; rodada <= 2; ++rodada) {
        SCOPED_TRACE(rodada);
        m_dialogos->gravados.clear();
        // Sampling starts before the click and stops after it returns.
        AmostrasTempo amostras(*janela);
        // How often the window laid itself out again: a refresh of the bar and its label should
        // not.
        ContagemEventos contagem(QEvent::LayoutRequest);
        // Counts the layout requests the window receives during the run.
        janela->installEventFilter(&contagem);
        janela->btBackup->click();
        amostras.timer.stop();
        janela->removeEventFilter(&contagem);

        EXPECT_EQ(
            semAvisoNaoConfigurados(dialogos()),
            QStringList{QStringLiteral("Informacao|Informação|Backup Principal Finalizado.")});
        const QString memo = janela->mmBkp->toPlainText();
        EXPECT_TRUE(memo.contains(QStringLiteral("Verificando restauração...")));
        EXPECT_TRUE(memo.contains(QStringLiteral("Verificação concluída: restaurado e validado")))
            << memo.toStdString();
        ASSERT_FALSE(janela->resumo().isEmpty());
        const TfrmBackup::DesfechoBanco principal = janela->resumo().first();
        EXPECT_EQ(principal.desfecho, TfrmBackup::Desfecho::Concluido);
        // The outcome's text ends with ", verificado".
        EXPECT_TRUE(principal.motivo.endsWith(QStringLiteral(", verificado")))
            << principal.motivo.toStdString();
        // The text before the first comma is the backup's file name.
        const QString backup =
            QDir(instalacao.destino()).filePath(principal.motivo.section(u',', 0, 0));
        RegistroVerificacao registro;
        // The verification record kept beside the backup is read back.
        ASSERT_TRUE(RegistroVerificacao::ler(backup, registro));
        EXPECT_TRUE(registro.verificado);
        // It records the backup's size, and at least as many rows as were inserted above.
        EXPECT_EQ(registro.tamanho, QFileInfo(backup).size());
        EXPECT_GE(registro.registros, 30000);

        // After the run the label shows the elapsed time.
        EXPECT_TRUE(janela->lblTempo->text().startsWith(QStringLiteral("Tempo decorrido: ")));
        const QString juntos = amostras.textos.join(u'\n');
        // The label's text changed all along the run; the bar showing or hiding may lay the
        // window out, a new text must not.
        QStringList distintos = amostras.textos;
        distintos.removeDuplicates();
        // At least two distinct texts, so the label changed during the run.
        EXPECT_GE(distintos.size(), 2) << juntos.toStdString();
        // At most two layouts, for the bar being shown and hidden, and none per text change.
        EXPECT_LE(contagem.vezes, 2) << "distinct texts: " << distintos.size();
        if (rodada == 1) {
            // No earlier run: elapsed time and records, no percentage.
            EXPECT_FALSE(juntos.contains(QStringLiteral("restante"))) << juntos.toStdString();
            EXPECT_TRUE(amostras.percentuais.isEmpty());
            EXPECT_TRUE(juntos.contains(QStringLiteral(" registros")));
        } else {
            EXPECT_TRUE(juntos.contains(QStringLiteral("restante"))) << juntos.toStdString();
            EXPECT_FALSE(amostras.percentuais.isEmpty());
        }
    }
    // The curves of both the backup and the verification, beside Parametros.ini.
    const QString estado = instalacao.instalacao().arquivo(HistoricoProgresso::kNomeArquivo);
    // The history file lives in the installation folder. Histories are kept per kind and per
    // database, under "backup:" or "verificacao:" followed by the path.
    EXPECT_FALSE(
        HistoricoProgresso::ler(estado, QStringLiteral("backup:") + instalacao.arquivoPrincipal())
            .isEmpty());
    EXPECT_FALSE(HistoricoProgresso::ler(estado, QStringLiteral("verificacao:") +
                                                     instalacao.arquivoPrincipal())
                     .isEmpty());
}

TEST_F(BackupTeste, AFailedVerificationIsShownAsSuchNeverAsASuccess)
{
    InstalacaoBackupTeste::Opcoes opcoes;
    opcoes.verificar = true;
    InstalacaoBackupTeste instalacao(opcoes);
    instalacao.gravarParametro(QStringLiteral("APAGAR_REGISTROS_LOG"), QStringLiteral("N"));
    // A gfix in the program folder that finds a damaged page.
    const QString gfix = QDir(instalacao.instalacao().pasta()).filePath(QStringLiteral("gfix"));
    // A gfix script in the program folder that reports a damaged page.
    ASSERT_TRUE(
        QFile::copy(QDir(pastaFerramentas()).filePath(QStringLiteral("gfix_acusa_erro.sh")), gfix));
    // Writable by its owner alone, and readable and executable by everyone.
    QFile::setPermissions(gfix, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                    QFile::ExeOther);
    auto janela = abrir();
    janela->btBackup->click();

    const QStringList vistos = semAvisoNaoConfigurados(dialogos());
    // One dialog: the warning that verification failed.
    ASSERT_EQ(vistos.size(), 1) << vistos.join(u'\n').toStdString();
    EXPECT_TRUE(vistos[0].startsWith(QStringLiteral(
        "Aviso|Aviso|O Backup Principal foi gravado, mas a verificação da restauração falhou")))
        << vistos[0].toStdString();
    // The warning carries gfix's own report.
    EXPECT_TRUE(vistos[0].contains(QStringLiteral("Number of data page errors")));
    ASSERT_FALSE(janela->resumo().isEmpty());
    // The outcome is FalhouVerificacao, not Concluido.
    EXPECT_EQ(janela->resumo().first().desfecho, TfrmBackup::Desfecho::FalhouVerificacao);
    const QStringList memo = linhasMemo(*janela);
    // There is exactly one summary line for it.
    EXPECT_TRUE(memo.filter(QStringLiteral("  Principal: Falhou na verificação (")).size() == 1)
        << memo.join(u'\n').toStdString();
    // The backup itself was written and recorded; its record says it failed.
    EXPECT_EQ(instalacao.linhasLogBackup(), QStringList{QStringLiteral("P/OPERADOR")});
    // Exactly one backup file is in the destination.
    const QStringList fbk = QDir(instalacao.destino()).entryList({QStringLiteral("*.fbk")});
    ASSERT_EQ(fbk.size(), 1);
    RegistroVerificacao registro;
    ASSERT_TRUE(RegistroVerificacao::ler(QDir(instalacao.destino()).filePath(fbk[0]), registro));
    EXPECT_FALSE(registro.verificado);
}

TEST_F(BackupTeste, CancellingTheVerificationKeepsTheBackupAndSaysItWasNotVerified)
{
    InstalacaoBackupTeste::Opcoes opcoes;
    opcoes.verificar = true;
    InstalacaoBackupTeste instalacao(opcoes);
    instalacao.gravarParametro(QStringLiteral("APAGAR_REGISTROS_LOG"), QStringLiteral("N"));
    // A gbak whose restore during verification is slow enough to be cancelled.
    instalarFerramenta(QStringLiteral("gbak_restauracao_lenta.sh"),
                       instalacao.instalacao().pasta());
    vigiarFerramenta(instalacao.destino());
    auto janela = abrir();
    // Once the verification has started, the cancel is clicked 300 ms later.
    quandoMemoMostrar(*janela, QStringLiteral("Verificando restauração..."), [&janela] {
        // Once the restore is under way, as the operator would click.
        QTimer::singleShot(300, janela.get(), [&janela] {
            EXPECT_TRUE(janela->btCanc->isEnabled());
            janela->btCanc->click();
        });
    });
    janela->btBackup->click();

    // No dialog beyond the usual alert.
    EXPECT_EQ(semAvisoNaoConfigurados(dialogos()), QStringList());
    ASSERT_FALSE(janela->resumo().isEmpty());
    const TfrmBackup::DesfechoBanco principal = janela->resumo().first();
    // The outcome is Cancelado, with a reason saying the verification was cancelled.
    EXPECT_EQ(principal.desfecho, TfrmBackup::Desfecho::Cancelado);
    EXPECT_TRUE(principal.motivo.startsWith(QStringLiteral("verificação cancelada")))
        << principal.motivo.toStdString();
    EXPECT_TRUE(
        linhasMemo(*janela).contains(QStringLiteral("***** VERIFICAÇÃO CANCELADA !!! *****")));
    // The backup stays, with no record: it was not verified.
    const QStringList fbk = QDir(instalacao.destino()).entryList({QStringLiteral("*.fbk")});
    // The backup file stays, but no .verificacao record is written beside it.
    ASSERT_EQ(fbk.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(QDir(instalacao.destino()).filePath(fbk[0]) +
                                   QStringLiteral(".verificacao")));
    // The restore was stopped.
    const qint64 pid = lerPid(instalacao.destino());
    // The restore wrote its pid.
    EXPECT_GT(pid, 0);
    // The restore process is gone within 10 s.
    QTRY_VERIFY_WITH_TIMEOUT(!processoVivo(pid), 10000);
    // The buttons are back in their idle states.
    EXPECT_TRUE(janela->btBackup->isEnabled());
    EXPECT_TRUE(janela->btFechar->isEnabled());
}
