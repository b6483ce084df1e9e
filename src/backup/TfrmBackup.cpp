/*
 * Window that backs up the configured databases with the gbak tool, optionally verifies each copy
 * by restoring it, archives and purges the LOG table where the plan asks, and applies file
 * retention at the end. btBackupClick drives a run: it validates the destination, walks
 * planoBackup's items in order and calls EfetuarBackup for each. EfetuarBackup may call
 * VerificarRestauracao, after which come ProcessarTabelaLog and AplicarRetencao. registrarDesfecho
 * collects the outcomes, which a scope guard prints as the summary. While a tool or worker runs,
 * the window still gets events: m_emExecucao, m_runner, m_verificacao and m_arquivamento tell
 * closeEvent and the cancel button what is live, and a close asked meanwhile waits in
 * m_fecharAoTerminar until the run unwinds.
 */
#include "backup/TfrmBackup.h"

#include "backup/ArquivamentoLog.h"
#include "backup/ArquivoTabelaLog.h"
#include "backup/BancoEmbutido.h"
#include "backup/GbakRunner.h"
#include "backup/LocalizadorGbak.h"
#include "backup/NomesBackup.h"
#include "backup/RetencaoBackups.h"
#include "backup/SenhaBackup.h"
#include "backup/TrabalhoEmSegundoPlano.h"
#include "backup/VerificacaoVersao.h"
#include "config/ArquivoIni.h"
#include "config/TSistema.h"
#include "config/UsuarioSuporte.h"
#include "framework/Erros.h"
#include "framework/Mensagens.h"
#include "framework/ServicoDialogos.h"
#include "platform/PastaPrograma.h"
#include "widgets/AplicacaoZelt.h"
#include "widgets/EstiloEmFaixas.h"
#include "widgets/ImagensPadrao.h"
#include "reports/TdmFastReport.h"
#include "widgets/TNvButton.h"
#include "widgets/VisaoDoLog.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace zelt {

namespace {

void riscar(QCheckBox* caixa, bool riscada)
{
    // Works on a copy of the box's font, so only the strike-out changes.
    QFont fonte = caixa->font();
    fonte.setStrikeOut(riscada);
    caixa->setFont(fonte);
}

} // namespace

AmbienteBackup AmbienteBackup::padrao()
{
    AmbienteBackup ambiente;
    // The real probes: the file version of fbclient.dll in the program and the engine version the
    // server reports.
    ambiente.versaoClienteLocal = [] {
        return SistemaAtual().VersaoArquivo(QStringLiteral("fbclient.dll"));
    };
    ambiente.versaoServidor = [] { return SistemaAtual().VersaoBancoServidor(); };
    return ambiente;
}

TfrmBackup::TfrmBackup(QWidget* dono, const QString& caminhoTela, AmbienteBackup ambiente)
    : TfMdiChild(dono, caminhoTela), m_ambiente(std::move(ambiente)),
      m_arquivoLog(new ArquivoTabelaLog(this))
{
    const AmbienteBackup real = AmbienteBackup::padrao();
    // Any probe the caller left empty falls back to the real one, so ValidarDestino can always
    // call both.
    if (!m_ambiente.versaoClienteLocal)
        m_ambiente.versaoClienteLocal = real.versaoClienteLocal;
    if (!m_ambiente.versaoServidor)
        m_ambiente.versaoServidor = real.versaoServidor;
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Cópia de Segurança (Backup)"));
    montarTela();
    // Needs montarTela first, since the boxes do not exist before it. Indexed by BancoBackup, each
    // box is paired with the path member FormShow fills; escolhasAtuais and AvisarNaoConfigurados
    // read through this table.
    m_campos[size_t(BancoBackup::Principal)] = {chkPrincipal, &CaminhoPrincipal};
    m_campos[size_t(BancoBackup::Acesso)] = {chkAcesso, &CaminhoAcesso};
    m_campos[size_t(BancoBackup::Catalogo)] = {chkCatalogo, &CaminhoCatalogo};
    m_campos[size_t(BancoBackup::Xml)] = {chkXml, &CaminhoXml};
    m_campos[size_t(BancoBackup::Agenda)] = {chkAgenda, &CaminhoAgenda};
    ligarEventos();

    TSistema& sistema = SistemaAtual();
    DiasRegistrosLog =
        sistema.LerParametroInteiro(QStringLiteral("BACKUP"), QStringLiteral("QTDE_DIAS_REG_LOG"));
    // A zero read falls back to the default, so this parameter cannot ask for zero days; the same
    // holds for the count below.
    if (DiasRegistrosLog == 0)
        DiasRegistrosLog = kDiasRegistrosLogPadrao;
    QtdeRegistrosLog = sistema.LerParametroInteiro(QStringLiteral("BACKUP"),
                                                   QStringLiteral("QTDE_REG_LOG_EXCLUSAO"));
    if (QtdeRegistrosLog == 0)
        QtdeRegistrosLog = kQtdeRegistrosLogPadrao;
    // Every LOG and LOG_BACKUP statement runs on the main database.
    sistema.LigarComponentesForm(this);
}

TfrmBackup::~TfrmBackup() = default;

void TfrmBackup::montarTela()
{
    auto* raiz = new QVBoxLayout(this);

    GroupBox1 = new QGroupBox(QStringLiteral(" Pasta para Gravação do Backup "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    dedDestino = new QLineEdit(GroupBox1);
    dedDestino->setObjectName(QStringLiteral("dedDestino"));
    // The folder button sits inside the field; its triggered signal opens the chooser
    // (ligarEventos).
    dedDestinoBotao = dedDestino->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                            QLineEdit::TrailingPosition);
    dedDestinoBotao->setObjectName(QStringLiteral("dedDestinoBotao"));
    dedDestinoBotao->setToolTip(QStringLiteral("Selecionar a pasta"));
    auto* caixaPasta = new QHBoxLayout(GroupBox1);
    caixaPasta->addWidget(dedDestino);
    raiz->addWidget(GroupBox1);

    GroupBox2 = new QGroupBox(QStringLiteral(" Base de Dados "), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* caixasBanco = new QHBoxLayout(GroupBox2);
    auto caixa = [this, caixasBanco](const char* nome, const QString& legenda) {
        auto* c = new QCheckBox(legenda, GroupBox2);
        c->setObjectName(QString::fromLatin1(nome));
        // Every box starts checked; FormShow unchecks three of them for the installation
        // ehInstalacaoNorvik recognizes.
        c->setChecked(true);
        caixasBanco->addWidget(c);
        return c;
    };
    chkPrincipal = caixa("chkPrincipal", QStringLiteral("Principal"));
    chkAcesso = caixa("chkAcesso", QStringLiteral("Usuários"));
    chkCatalogo = caixa("chkCatalogo", QStringLiteral("Catálogo"));
    // Agenda is created before Xml, so it comes first on screen, the order AvisarNaoConfigurados
    // follows.
    chkAgenda = caixa("chkAgenda", QStringLiteral("Agenda"));
    chkXml = caixa("chkXml", QStringLiteral("Xml NFe"));
    caixasBanco->addStretch();
    raiz->addWidget(GroupBox2);

    Label1 = new QLabel(QStringLiteral("Log:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    raiz->addWidget(Label1);
    // Long lines wrap, so that the reason of an error is seen whole. The tools write hundreds
    // of lines a run, in bursts, while they keep the machine busy: the log lays them out off the
    // window's thread.
    mmBkp = new VisaoDoLog(this);
    mmBkp->setObjectName(QStringLiteral("mmBkp"));
    mmBkp->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    // Its scroll bar is repainted at every refresh of a run, while the tools keep the machine
    // busy.
    EstiloEmFaixas::aplicarAsBarras(*mmBkp);
    raiz->addWidget(mmBkp, 1);
    auto* progresso = new QHBoxLayout;
    pbProgresso = new BarraProgresso(this);
    pbProgresso->setObjectName(QStringLiteral("pbProgresso"));
    pbProgresso->setRange(0, 100);
    pbProgresso->setValue(0);
    // Hidden until iniciarProgresso finds an earlier run's curve to estimate from.
    pbProgresso->setVisible(false);
    // Repainted ten times a second through a run: its stripes must not wait for Qt's pool.
    EstiloEmFaixas::aplicarABarraDeProgresso(*pbProgresso);
    // Wide enough for a usual run's text (mostrarTempo widens it for a longer one): its text
    // changes at every refresh, and a label sized by its text laid out and painted the whole
    // window again each time.
    lblTempo = new RotuloCrescente(
        QStringLiteral("Tempo decorrido: 00:00 / restante: 00:00 (99%) - 000.000.000 registros"),
        this);
    lblTempo->setObjectName(QStringLiteral("lblTempo"));
    progresso->addWidget(pbProgresso, 1);
    progresso->addWidget(lblTempo);
    raiz->addLayout(progresso);
    m_timerProgresso = new QTimer(this);
    // Often enough that the bar never shows an estimate staler than a tenth of a second (a
    // quarter of a second was a fifth of a short run); the estimate itself costs microseconds.
    m_timerProgresso->setInterval(100);
    // Runs only between iniciarProgresso and terminarProgresso.
    connect(m_timerProgresso, &QTimer::timeout, this, [this] { atualizarProgresso(); });

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btBackup = new TNvButton(QStringLiteral("Iniciar Backup"), &imPadrao(),
                             QStringLiteral("EXECUTAR"), this);
    btBackup->setObjectName(QStringLiteral("btBackup"));
    btCanc = new TNvButton(QStringLiteral("Cancelar Backup"), &imPadrao(),
                           QStringLiteral("CANCELAR"), this);
    btCanc->setObjectName(QStringLiteral("btCanc"));
    // Enabled only while a tool runs (estadoExecutando).
    btCanc->setEnabled(false);
    btFechar = new TNvButton(QStringLiteral("Fechar"), &imPadrao(), QStringLiteral("FECHAR"), this);
    btFechar->setObjectName(QStringLiteral("btFechar"));
    btRelatorios = new TNvButton(QStringLiteral("Relatórios"), &imPadrao(), QStringLiteral("IMPRIMIR"), this);
    btRelatorios->setObjectName(QStringLiteral("btRelatorios"));
    // Index 0 puts Relatórios left of the stretch, the other buttons right of it.
    botoes->insertWidget(0, btRelatorios);
    for (TNvButton* botao : {btBackup, btCanc, btFechar})
        botoes->addWidget(botao);
    raiz->addLayout(botoes);

    resize(620, 460);
}

void TfrmBackup::ligarEventos()
{
    // The handlers that read settings or run work go through protegido; cancel and close call
    // theirs directly.
    connect(btBackup, &QAbstractButton::clicked, this,
            [this] { protegido([this] { btBackupClick(); }); });
    connect(btCanc, &QAbstractButton::clicked, this, [this] { btCancClick(); });
    connect(btFechar, &QAbstractButton::clicked, this, [this] { btFecharClick(); });
    connect(btRelatorios, &QAbstractButton::clicked, this, [this] {
        protegido([this] {
            // The backup history; its reports read LOG_BACKUP themselves.
            TdmFastReport relatorios(this);
            relatorios.Titulo = QStringLiteral("HISTÓRICO DE BACKUPS");
            relatorios.Formulario = objectName();
            relatorios.ExecutarRelatorio();
        });
    });
    connect(dedDestinoBotao, &QAction::triggered, this,
            [this] { protegido([this] { dedDestinoButtonClick(); }); });
    // Principal and Usuários react to every change of state, also their own handler's.
    connect(chkPrincipal, &QCheckBox::toggled, this,
            [this] { protegido([this] { chkPrincipalClick(); }); });
    connect(chkAcesso, &QCheckBox::toggled, this,
            [this] { protegido([this] { chkAcessoClick(); }); });
    // The other three only to the mouse (eventFilter): the keyboard and the program ask nothing.
    for (QCheckBox* c : {chkCatalogo, chkAgenda, chkXml})
        c->installEventFilter(this);
}

bool TfrmBackup::eventFilter(QObject* objeto, QEvent* evento)
{
    // m_repassandoSoltura keeps the release resent below from coming back through this filter a
    // second time.
    if (!m_repassandoSoltura && evento->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton &&
        (objeto == chkCatalogo || objeto == chkAgenda || objeto == chkXml)) {
        // The box takes the click first, so that the handler sees the new state.
        m_repassandoSoltura = true;
        // The box toggles itself on this delivery, before the handler looks at isChecked.
        QCoreApplication::sendEvent(objeto, evento);
        m_repassandoSoltura = false;
        protegido([this, objeto] {
            if (objeto == chkCatalogo)
                chkCatalogoMouseUp();
            else if (objeto == chkAgenda)
                chkAgendaMouseUp();
            else
                chkXmlMouseUp();
        });
        // The box already had the release, so the original delivery stops here.
        return true;
    }
    return TfMdiChild::eventFilter(objeto, evento);
}

// --- show and close ---

void TfrmBackup::FormShow()
{
    TfMdiChild::FormShow();
    protegido([this] {
        TSistema& sistema = SistemaAtual();
        // That installation starts with the three optional boxes unchecked and never strikes any
        // box out.
        const bool norvik = ehInstalacaoNorvik(sistema.NomeEmpresa);
        if (norvik) {
            chkCatalogo->setChecked(false);
            chkAgenda->setChecked(false);
            chkXml->setChecked(false);
        }
        // A braced list evaluates left to right, so AcessoConfigurado and AgendaConfigurada fill
        // AcessoIni and ConexaoAgenda before the same row reads them.
        const struct
        {
            QCheckBox* caixa;
            bool configurado;
            QString* caminho;
            QString valor;
        } bancos[] = {
            {chkPrincipal, PrincipalConfigurado(), &CaminhoPrincipal, sistema.BancoPrincipal},
            {chkAcesso, AcessoConfigurado(), &CaminhoAcesso, AcessoIni},
            {chkCatalogo, CatalogoConfigurado(), &CaminhoCatalogo, sistema.BancoCatalogo},
            {chkXml, XmlConfigurado(), &CaminhoXml, sistema.BancoXml},
            {chkAgenda, AgendaConfigurada(), &CaminhoAgenda, ConexaoAgenda},
        };
        for (const auto& banco : bancos) {
            // An unconfigured database keeps its path as it was, empty unless set before, which
            // AvisarNaoConfigurados reports.
            if (banco.configurado)
                *banco.caminho = banco.valor;
            // Struck out only when not configured and not that installation.
            riscar(banco.caixa, !norvik && !banco.configurado);
        }
    });
}

void TfrmBackup::FormClose()
{
    TfMdiChild::FormClose();
    protegido([this] {
        // The folder is saved on every close, even when empty.
        ArquivoIni(TSistema::caminhoParametrosIni())
            .gravarTexto(QStringLiteral("BACKUP"), QStringLiteral("DIR"), dedDestino->text());
    });
    // A tool callback still running sees this flag and stops the tool.
    BackupCancelado = true;
}

void TfrmBackup::closeEvent(QCloseEvent* evento)
{
    // Any of these means a backup, verification or LOG archive is still live.
    if (m_emExecucao || m_runner || m_verificacao || m_arquivamento) {
        evento->ignore();
        if (m_fecharAoTerminar)
            return; // already asked and answered yes
        // A backup half done is lost: the operator decides.
        if (!Confirmacao(QStringLiteral("Há uma cópia de segurança em andamento.\n\n"
                                        "Deseja cancelá-la e fechar a janela?"),
                         true))
            return;
        // The run is on the stack: the window must outlive it. Stop the tool now, close later.
        m_fecharAoTerminar = true;
        BackupCancelado = true;
        // Each live part is asked to stop; the run's own exit path then calls fecharSePedido.
        if (m_runner)
            m_runner->cancelar();
        if (m_verificacao)
            m_verificacao->cancelar();
        if (m_arquivamento)
            m_arquivamento->cancelar();
        return;
    }
    // Nothing running: an ordinary close.
    TfMdiChild::closeEvent(evento);
}

void TfrmBackup::fecharSePedido()
{
    if (!m_fecharAoTerminar)
        return;
    // Cleared first, so a second call schedules no second close.
    m_fecharAoTerminar = false;
    // Later, from the event loop: the caller of the run may still be on the stack.
    QTimer::singleShot(0, this, [this] { fecharJanela(); });
}

void TfrmBackup::fecharJanela()
{
    // Inside an MDI area the subwindow frame is closed, otherwise the widget itself.
    if (QMdiSubWindow* sub = subJanela())
        sub->close();
    else
        close();
}

// --- configured databases ---

bool TfrmBackup::PrincipalConfigurado() const
{
    // "PATHERROR" is the value that marks the main database's path as missing.
    return SistemaAtual().BancoPrincipal != QStringLiteral("PATHERROR");
}

bool TfrmBackup::AcessoConfigurado()
{
    // Besides answering, this refreshes AcessoIni and reloads the folder field from BACKUP/DIR, so
    // FormShow and each toggle of Usuários reset the field to the saved folder.
    const ArquivoIni ini(TSistema::caminhoParametrosIni());
    AcessoIni = ini.lerTexto(QStringLiteral("PATHS"), QStringLiteral("ACESSO"), QString());
    const QString pasta =
        ini.lerTexto(QStringLiteral("BACKUP"), QStringLiteral("DIR"), QStringLiteral("ERRO"));
    // The "ERRO" default tells an absent key apart; it, or a path that is no existing folder,
    // leaves the field empty.
    dedDestino->setText(pasta == QStringLiteral("ERRO") || !QFileInfo(pasta).isDir() ? QString()
                                                                                     : pasta);
    return !AcessoIni.isEmpty();
}

bool TfrmBackup::CatalogoConfigurado()
{
    return SistemaAtual().CatalogoConfigurado();
}

bool TfrmBackup::XmlConfigurado()
{
    return SistemaAtual().XmlConfigurado();
}

bool TfrmBackup::AgendaConfigurada()
{
    // Cleared first, so a missing Agenda.ini or empty CONNECTION reads as not configured.
    ConexaoAgenda.clear();
    const QString arquivo = arquivoNaPastaPrograma(QStringLiteral("Agenda.ini"));
    if (QFileInfo::exists(arquivo))
        ConexaoAgenda = ArquivoIni(arquivo).lerTexto(QStringLiteral("BDADOS"),
                                                     QStringLiteral("CONNECTION"), QString());
    return !ConexaoAgenda.isEmpty();
}

// --- check boxes ---

void TfrmBackup::reagirCaixa(QCheckBox* caixa, const std::function<bool()>& configurado)
{
    const QString legenda = u'"' + caixa->text() + u'"';
    // Just unchecked: the operator must confirm, and declining checks the box again.
    if (!caixa->isChecked()) {
        const QString texto =
            QStringLiteral("A realização de cópias de segurança do Banco de Dados é de extrema "
                           "importância para garantir a recuperação dos dados em caso de qualquer "
                           "problema com o servidor.\nAo desmarcar essa opção, o sistema Não "
                           "realizará o backup do Banco de Dados ") +
            legenda +
            QStringLiteral(".\n\nConfirma que Não deseja fazer a cópia de segurança dos dados do "
                           "Banco de Dados") +
            legenda + u'?';
        if (!Confirmacao(texto, true))
            caixa->setChecked(true);
    } else if (!configurado()) {
        SistemaAtual().Alerta(QStringLiteral("Banco de Dados ") + legenda +
                              QStringLiteral(" Não Configurado.\nEntre em contato com o Suporte "
                                             "para Agendar a Configuração desse Banco de Dados."));
        caixa->setChecked(false);
    }
}

void TfrmBackup::chkPrincipalClick()
{
    reagirCaixa(chkPrincipal, [this] { return PrincipalConfigurado(); });
}

void TfrmBackup::chkAcessoClick()
{
    reagirCaixa(chkAcesso, [this] { return AcessoConfigurado(); });
}

void TfrmBackup::chkCatalogoMouseUp()
{
    reagirCaixa(chkCatalogo, [this] { return CatalogoConfigurado(); });
}

void TfrmBackup::chkAgendaMouseUp()
{
    reagirCaixa(chkAgenda, [this] { return AgendaConfigurada(); });
}

void TfrmBackup::chkXmlMouseUp()
{
    reagirCaixa(chkXml, [this] { return XmlConfigurado(); });
}

// --- buttons ---

void TfrmBackup::btFecharClick()
{
    fecharJanela();
}

void TfrmBackup::dedDestinoButtonClick()
{
    const QString atual = dedDestino->text();
    const QString escolhida =
        ServicoDialogos::atual().escolherPasta(QStringLiteral("Pasta para Gravação do Backup"),
                                               QFileInfo(atual).isDir() ? atual : QDir::rootPath());
    // An empty answer, a cancelled chooser, keeps the old text.
    if (!escolhida.isEmpty())
        dedDestino->setText(QDir::toNativeSeparators(escolhida));
    btBackup->setEnabled(true);
}

void TfrmBackup::btCancClick()
{
    // The tool's output callback reads this flag, and the live tool or verification is also
    // cancelled directly.
    BackupCancelado = true;
    btCanc->setEnabled(false);
    // The buttons come back at once, while the run is still unwinding; btBackupClick's first check
    // covers the re-enabled button.
    btBackup->setEnabled(true);
    btFechar->setEnabled(true);
    if (m_runner)
        m_runner->cancelar();
    if (m_verificacao)
        m_verificacao->cancelar();
}

void TfrmBackup::estadoExecutando(bool executando)
{
    btBackup->setEnabled(!executando);
    btRelatorios->setEnabled(!executando);
    btCanc->setEnabled(executando);
    btFechar->setEnabled(!executando);
}

// --- the run ---

EscolhasBackup TfrmBackup::escolhasAtuais() const
{
    EscolhasBackup selecao;
    for (size_t i = 0; i < m_campos.size(); ++i)
        selecao[i] = {m_campos[i].caixa->isChecked(), *m_campos[i].caminho};
    return selecao;
}

QString TfrmBackup::destinoAtual() const
{
    // During a run, the folder taken at the click.
    return m_emExecucao ? m_destinoExecucao : dedDestino->text();
}

void TfrmBackup::btBackupClick()
{
    // Cancelling enables the button while the run is still on the stack.
    if (m_emExecucao)
        return;
    m_emExecucao = true;
    m_fecharAoTerminar = false;
    // Runs on every exit, including a failed validation or an exception, so the folder box always
    // comes back and a pending close happens.
    const auto fim = qScopeGuard([this] {
        m_emExecucao = false;
        GroupBox1->setEnabled(true);
        fecharSePedido();
    });

    // Stays off until a tool starts (EfetuarBackup's estadoExecutando).
    btCanc->setEnabled(false);
    unsetCursor();
    mmBkp->clear();
    m_resumo.clear();
    // Refreshes the main connection before ValidarDestino reads the server version.
    reabrirConexaoPrincipal();
    if (!ValidarDestino())
        return;
    AvisarNaoConfigurados();

    TSistema& sistema = SistemaAtual();
    // One prefix and one stamp for every file of the run, however long it takes.
    const QString prefixo = prefixoArquivo(sistema.NomeEmpresa);
    const QString carimbo = carimboArquivo(sistema.DataHoraServidor());
    // The run works on the folder as it was at the click; the box stays shut until the end.
    m_destinoExecucao = dedDestino->text();
    GroupBox1->setEnabled(false);
    // Declared after fim, so destroyed before it: the summary is printed before m_emExecucao
    // clears and before a pending close.
    const auto resumo = qScopeGuard([this] { mostrarResumo(); });

    // Partial files left by an earlier interrupted run are removed before this run writes any.
    const QStringList abandonados = GbakRunner::removerParciaisAbandonados(m_destinoExecucao);
    for (const QString& nome : abandonados)
        mmBkp->appendPlainText(
            QStringLiteral("Removido o arquivo parcial de uma cópia interrompida: %1").arg(nome));

    for (const ItemPlanoBackup& item :
         planoBackup(escolhasAtuais(), m_destinoExecucao, prefixo, carimbo)) {
        if (item.decisao == DecisaoBanco::Desmarcado) {
            registrarDesfecho(item.rotulo, Desfecho::NaoExecutado, QStringLiteral("desmarcado"));
            continue;
        }
        if (item.decisao == DecisaoBanco::NaoConfigurado) {
            registrarDesfecho(item.rotulo, Desfecho::NaoExecutado,
                              QStringLiteral("não configurado"));
            continue;
        }
        // Once a close was asked, the remaining databases are recorded instead of run, so the
        // summary still lists each of them.
        if (m_fecharAoTerminar) {
            registrarDesfecho(item.rotulo, Desfecho::NaoExecutado,
                              QStringLiteral("janela fechada"));
            continue;
        }
        // False only when gbak was not found or the run was cancelled; a tool that ran and failed
        // still gives true.
        const bool executado = EfetuarBackup(item.arquivo, item.caminho, item.rotulo);
        // The tool had the file; what follows (the LOG's archive, the retention) reads the
        // parameters on the session's connection.
        reabrirConexaoPrincipal();
        if (item.arquivaLog && executado && !m_fecharAoTerminar)
            ProcessarTabelaLog(prefixo, carimbo);
    }
    // Skipped when the window is closing.
    if (!m_fecharAoTerminar)
        AplicarRetencao(prefixo);
}

void TfrmBackup::registrarDesfecho(const QString& rotulo, Desfecho desfecho, const QString& motivo)
{
    // Appended in call order, which is the order the summary lists.
    m_resumo.append({rotulo, desfecho, motivo});
}

void TfrmBackup::mostrarResumo()
{
    // Nothing was recorded, e.g. validation failed: no summary block.
    if (m_resumo.isEmpty())
        return;
    mmBkp->appendPlainText(QString());
    for (const QString& linha : linhasResumo(m_resumo))
        mmBkp->appendPlainText(linha);
}

bool TfrmBackup::ValidarDestino()
{
    // The version check comes first; a mismatch shows VerificacaoVersao's message and stops the
    // run before the folder is looked at.
    const QString local = m_ambiente.versaoClienteLocal();
    const QString servidor = m_ambiente.versaoServidor();
    if (!VerificacaoVersao::compativel(local, servidor)) {
        Erro(VerificacaoVersao::mensagem(local, servidor));
        return false;
    }
    if (dedDestino->text().isEmpty()) {
        Erro(QStringLiteral("Nenhuma Pasta de Destino para o backup foi selecionada.\n\n"
                            "Selecione uma Pasta para Gravação do Backup."));
        return false;
    }
    if (!QFileInfo(dedDestino->text()).isDir()) {
        Erro(QStringLiteral("O caminho informado não existe.\n\n"
                            "Selecione uma Pasta para Gravação do Backup."));
        return false;
    }
    return true;
}

void TfrmBackup::AvisarNaoConfigurados()
{
    QStringList lista;
    // The screen's order, not the run's.
    for (BancoBackup banco : {BancoBackup::Principal, BancoBackup::Acesso, BancoBackup::Catalogo,
                              BancoBackup::Agenda, BancoBackup::Xml}) {
        // Takes the box and path pair from the table built in the constructor.
        const CamposBanco campos = m_campos[size_t(banco)];
        QCheckBox* caixa = campos.caixa;
        if (caixa->isChecked() && campos.caminho->isEmpty())
            lista << caixa->text();
    }
    if (lista.isEmpty())
        return;
    SistemaAtual().Alerta(QStringLiteral("Lista de Banco de Dados não Configurados:\n") +
                          lista.join(u'\n') +
                          QStringLiteral("\n\nEntre em Contato com o Suporte para Agendar a "
                                         "Configuração dos Banco de Dados."));
}

QString TfrmBackup::LocalizarGbak() const
{
    return LocalizadorGbak::localizar(pastaPrograma());
}

void TfrmBackup::reabrirConexaoPrincipal()
{
    TSistema& sistema = SistemaAtual();
    // No main connection: nothing to reopen.
    if (!sistema.ConexaoPrincipal)
        return;
    try {
        // The statements of the run's first reads: the version check, the parameters, the
        // server's clock.
        BancoEmbutido::abrirSemTravarAJanela(
            *sistema.ConexaoPrincipal,
            {QStringLiteral("select rdb$get_context('SYSTEM', 'ENGINE_VERSION') from "
                            "rdb$database"),
             QStringLiteral("select first 1 GRUPO_PA, PARAM_PA, VALOR_PA from PARAM"),
             QStringLiteral("select cast('now' as timestamp) from CONFIG")});
    } catch (const std::exception&) {
        // The reads that follow open the connection themselves and report what is wrong.
    }
}

bool TfrmBackup::EfetuarBackup(const QString& arquivoBackup, const QString& banco,
                               const QString& rotulo)
{
    reabrirConexaoPrincipal();
    // Read after the reopen, from the access server's current database or the session.
    const QString senha = senhaParaBackup();
    const QString programa = LocalizarGbak();
    // No gbak: recorded as a failure, the searched folders are shown, and false keeps the LOG
    // archive from running for this item.
    if (programa.isEmpty()) {
        registrarDesfecho(rotulo, Desfecho::Falhou, QStringLiteral("gbak não localizado"));
        QStringList pastas;
        for (const QString& pasta : LocalizadorGbak::pastasProcuradas(pastaPrograma()))
            pastas << QDir::toNativeSeparators(pasta);
        DialogoPadrao(TipoMensagem::Aviso, QStringLiteral("Aviso"),
                      QStringLiteral("O utilitário gbak do Firebird não foi localizado. Ele deve "
                                     "estar na pasta do aplicativo, na sua pasta bkp ou em uma "
                                     "pasta do PATH, pertencer ao administrador (root) ou a este "
                                     "usuário e não poder ser alterado por outros usuários.\n\n"
                                     "Pastas procuradas:\n") +
                          pastas.join(u'\n'));
        return false;
    }

    // Asked of the database before the tool runs: afterwards the connection is closed for it.
    const bool verificar = VerificarBackupAtivo();
    // Read now, while the connection is still open; without verification it stays empty.
    m_versaoServidorExecucao = verificar ? m_ambiente.versaoServidor() : QString();
    BancoEmbutido::liberarParaFerramenta(banco);
    estadoExecutando(true);
    // Reset, so an earlier cancel does not stop this run.
    BackupCancelado = false;
    GbakRunner runner;
    m_runner = &runner;
    // Declared after runner, so m_runner is cleared before the runner it points at is destroyed.
    const auto restaurar = qScopeGuard([this] {
        m_runner = nullptr;
        estadoExecutando(false);
        // Outside btBackupClick this guard closes the window itself; inside it, btBackupClick's
        // own guard does.
        if (!m_emExecucao)
            fecharSePedido();
    });

    // Each database path has its own history key, separate from its verification's "verificacao:"
    // key.
    iniciarProgresso(QStringLiteral("backup:") + banco);
    runner.executarEAguardar({programa, banco, arquivoBackup, QStringLiteral("SYSDBA"), senha},
                             [this, &runner](const QString& trecho) {
                                 mmBkp->acrescentarLinhas(trecho);
                                 progressoLinhas(trecho);
                                 // A cancel via the flag takes effect at the tool's next output.
                                 if (BackupCancelado)
                                     runner.cancelar();
                             });

    const ResultadoGbak& resultado = runner.resultado();
    terminarProgresso(resultado.sucesso);
    // Read before VerificarRestauracao replaces m_estimativa with the verification's own estimate.
    const qint64 registrosGravados = m_estimativa.estado(0).registros;
    // Order: cancellation first, then a tool that never started, then success, then failure.
    if (resultado.cancelado) {
        registrarDesfecho(rotulo, Desfecho::Cancelado);
        mmBkp->appendPlainText(QString());
        mmBkp->appendPlainText(QStringLiteral("***** BACKUP CANCELADO !!! *****"));
        return false;
    }
    // The outcome is recorded before the exception, so the summary printed by btBackupClick's
    // guard still shows it.
    if (!resultado.iniciado) {
        registrarDesfecho(rotulo, Desfecho::Falhou, resultado.falha);
        throw ErroZelt(QStringLiteral("Não foi possível executar %1: %2")
                           .arg(QDir::toNativeSeparators(programa), resultado.falha));
    }
    if (resultado.sucesso) {
        // LOG_BACKUP gets a row for a tool run that succeeded, before any verification.
        GravarLogBackup(tipoDoRotulo(rotulo));
        const QString nome = QFileInfo(arquivoBackup).fileName();
        if (verificar) {
            const ResultadoVerificacao verificacao =
                VerificarRestauracao(arquivoBackup, banco, registrosGravados);
            if (verificacao.cancelado) {
                registrarDesfecho(rotulo, Desfecho::Cancelado,
                                  QStringLiteral("verificação cancelada; %1 mantido").arg(nome));
                mmBkp->appendPlainText(QStringLiteral("***** VERIFICAÇÃO CANCELADA !!! *****"));
                // A cancelled verification keeps the written file and counts as executed.
                return true;
            }
            if (!verificacao.verificado()) {
                const QString motivo = verificacao.motivo();
                registrarDesfecho(rotulo, Desfecho::FalhouVerificacao,
                                  nome + QStringLiteral(": ") + motivo.section(u'\n', 0, 0));
                mmBkp->appendPlainText(QStringLiteral("ERRO NA VERIFICAÇÃO: ") + motivo);
                DialogoPadrao(TipoMensagem::Aviso, QStringLiteral("Aviso"),
                              QStringLiteral("O Backup ") + rotulo +
                                  QStringLiteral(" foi gravado, mas a verificação da restauração "
                                                 "falhou: esta cópia não é confiável.\n\n") +
                                  motivo);
                return true;
            }
            registrarDesfecho(rotulo, Desfecho::Concluido, nome + QStringLiteral(", verificado"));
        } else {
            registrarDesfecho(rotulo, Desfecho::Concluido, nome);
        }
        Informacao(QStringLiteral("Backup ") + rotulo + QStringLiteral(" Finalizado."));
        return true;
    }
    // A failed tool run: first line of the reason to the summary, full text to the log.
    const QString motivo = resultado.motivo();
    registrarDesfecho(rotulo, Desfecho::Falhou, motivo.section(u'\n', 0, 0));
    mmBkp->appendPlainText(QStringLiteral("ERRO: ") + motivo);
    DialogoPadrao(TipoMensagem::Aviso, QStringLiteral("Aviso"),
                  QStringLiteral("Falha ao efetuar o Backup em ") + rotulo + u'.');
    return true;
}

// --- LOG archive and purge ---

void TfrmBackup::ProcessarTabelaLog(const QString& prefixo, const QString& carimbo)
{
    const QString rotulo = QStringLiteral("Tabela LOG");
    // Case-sensitive: only an upper-case "N" switches it off.
    if (SistemaAtual().LerParametro(QStringLiteral("BACKUP"),
                                    QStringLiteral("APAGAR_REGISTROS_LOG")) == QStringLiteral("N"))
        return;
    TSistema& sistema = SistemaAtual();
    // Driver and parameters come from the main connection; the file, the count and the cutoff date
    // are set for this run.
    OpcoesArquivamentoLog opcoes = OpcoesArquivamentoLog::daConexao(*sistema.ConexaoPrincipal);
    // The archive goes into the run's folder with the run's prefix and stamp.
    opcoes.arquivo = nomeArquivoLog(destinoAtual(), prefixo, carimbo);
    opcoes.qtde = QtdeRegistrosLog;
    // The cutoff comes from the server's date and DiasRegistrosLog.
    opcoes.dataLimite = ArquivoTabelaLog::dataLimite(sistema.DataServidor(), DiasRegistrosLog);

    ArquivamentoLog arquivamento;
    m_arquivamento = &arquivamento;
    // Cleared on every return, before the worker object goes.
    const auto esquecer = qScopeGuard([this] { m_arquivamento = nullptr; });
    FimArquivamentoLog fim;
    bool terminou = false;
    QEventLoop laco;
    connect(&arquivamento, &ArquivamentoLog::linha, mmBkp, &VisaoDoLog::appendPlainText);
    connect(&arquivamento, &ArquivamentoLog::terminado, &laco,
            [&](const FimArquivamentoLog& recebido) {
                fim = recebido;
                terminou = true;
                laco.quit();
            });
    // Started only after the connections, so the end signal cannot be missed.
    arquivamento.iniciar(opcoes);
    while (!terminou) {
        laco.exec();
        // Only the worker's end leaves the loop, unless the application is quitting: then the
        // worker is waited for by the destructor below.
        if (!terminou) {
            arquivamento.cancelar();
            return;
        }
    }

    // Order: cancelled, failed, done; a cancel or failure leaves the table untouched as far as
    // this code reports.
    if (fim.resultado.cancelado) {
        registrarDesfecho(rotulo, Desfecho::Cancelado);
        return;
    }
    if (!fim.sucesso) {
        registrarDesfecho(rotulo, Desfecho::Falhou, fim.erro);
        mmBkp->appendPlainText(QStringLiteral("ERRO: ") + fim.erro);
        DialogoPadrao(TipoMensagem::Aviso, QStringLiteral("Aviso"),
                      QStringLiteral("Falha ao arquivar os registros da Tabela LOG; nenhum "
                                     "registro foi removido.\n\n") +
                          fim.erro +
                          QStringLiteral("\n\nA cópia de segurança continua com os "
                                         "demais bancos de dados."));
        return;
    }
    registrarDesfecho(rotulo, Desfecho::Concluido,
                      QStringLiteral("%1 registros arquivados em %2, %3 removidos")
                          .arg(fim.resultado.arquivo.quantidade)
                          .arg(QFileInfo(fim.resultado.arquivo.caminho).fileName())
                          .arg(fim.resultado.removidos));
}

void TfrmBackup::GravarLogBackup(const QString& tipo)
{
    TSistema& sistema = SistemaAtual();
    if (ehUsuarioSuporte(sistema.Usuario)) // the maker's support user leaves no trace
        return;
    // Its commit flushes the database while the disk is still busy with the backup just written:
    // a connection of its own on a worker, so that the window keeps painting.
    const OpcoesArquivamentoLog conexao =
        OpcoesArquivamentoLog::daConexao(*sistema.ConexaoPrincipal);
    executarEmSegundoPlano([&conexao, &tipo, usuario = sistema.Usuario] {
        // A connection of its own, built from the main connection's driver and parameters; the
        // user name is captured by value.
        ArquivoTabelaLog::GravarLogBackupEmConexaoPropria(conexao.driver, conexao.parametros, tipo,
                                                          usuario);
    });
}

// --- verification, retention, progress ---

bool TfrmBackup::VerificarBackupAtivo()
{
    // Trimmed and upper-cased, so " n " also turns it off; anything else, an empty value included,
    // verifies.
    return SistemaAtual()
               .LerParametro(QStringLiteral("BACKUP"), QStringLiteral("VERIFICAR_BACKUP"))
               .trimmed()
               .toUpper() != QStringLiteral("N");
}

ResultadoVerificacao TfrmBackup::VerificarRestauracao(const QString& arquivoBackup,
                                                      const QString& banco,
                                                      qint64 registrosEsperados)
{
    OpcoesVerificacao opcoes;
    opcoes.gbak = LocalizarGbak();
    // gfix is searched with the same locator and rules as gbak.
    opcoes.gfix = LocalizadorGbak::localizar(pastaPrograma(), QStringLiteral("gfix"));
    opcoes.arquivoBackup = arquivoBackup;
    opcoes.versaoServidor = m_versaoServidorExecucao;
    opcoes.registrosEsperados = registrosEsperados;
    // No gfix: a failure is returned without running, and the caller records FalhouVerificacao.
    if (opcoes.gfix.isEmpty()) {
        ResultadoVerificacao falta;
        falta.falha = QStringLiteral("o utilitário gfix do Firebird não foi localizado (mesmas "
                                     "pastas e regras do gbak).");
        return falta;
    }
    mmBkp->appendPlainText(QStringLiteral("Verificando restauração..."));
    estadoExecutando(true);
    // Reset, so the backup's own cancel state does not stop the verification.
    BackupCancelado = false;
    VerificacaoRestauracao verificacao;
    m_verificacao = &verificacao;
    // Clears m_verificacao before the stack object goes and re-enables the buttons on every
    // return.
    const auto restaurar = qScopeGuard([this] {
        m_verificacao = nullptr;
        estadoExecutando(false);
    });
    iniciarProgresso(QStringLiteral("verificacao:") + banco);
    connect(&verificacao, &VerificacaoRestauracao::validando, this, [this] {
        // Logged when the verification reaches its validation stage.
        mmBkp->appendPlainText(QStringLiteral("Validando a cópia restaurada (gfix -v -full)..."));
    });
    const ResultadoVerificacao resultado = verificacao.executarEAguardar(
        opcoes, [this](const QString& linhas) { progressoLinhas(linhas); });
    terminarProgresso(resultado.verificado());
    // Shown whether or not the copy verified.
    if (!resultado.falhaRegistro.isEmpty())
        mmBkp->appendPlainText(QStringLiteral("Aviso: ") + resultado.falhaRegistro);
    if (resultado.verificado()) {
        const RegistroVerificacao& r = resultado.registro;
        mmBkp->appendPlainText(
            QStringLiteral("Verificação concluída: restaurado e validado (%1 tabelas, %2 "
                           "registros; restauração %3 s, validação %4 s). SHA-256 %5.")
                .arg(r.tabelas)
                .arg(r.registros)
                .arg(double(r.msRestauracao) / 1000.0, 0, 'f', 1)
                .arg(double(r.msValidacao) / 1000.0, 0, 'f', 1)
                .arg(r.sha256));
    }
    return resultado;
}

void TfrmBackup::AplicarRetencao(const QString& prefixo)
{
    const int manter = SistemaAtual().LerParametroInteiro(QStringLiteral("BACKUP"),
                                                          QStringLiteral("MANTER_BACKUPS"));
    // Zero or negative: retention is off.
    if (manter <= 0)
        return;
    QStringList falhas;
    // Uses the run's folder; failures are logged after the removals.
    const QStringList removidos =
        RetencaoBackups::aplicar(destinoAtual(), prefixo, manter, &falhas);
    for (const QString& nome : removidos)
        mmBkp->appendPlainText(
            QStringLiteral("Retenção (MANTER_BACKUPS = %1): removido %2").arg(manter).arg(nome));
    for (const QString& nome : falhas)
        mmBkp->appendPlainText(
            QStringLiteral("ERRO: a retenção não conseguiu remover %1").arg(nome));
}

void TfrmBackup::iniciarProgresso(const QString& chave)
{
    m_chaveProgresso = chave;
    // The estimate starts from the stored history for this key; with none, the bar stays hidden.
    m_estimativa =
        EstimativaProgresso(HistoricoProgresso::ler(HistoricoProgresso::arquivoPadrao(), chave));
    m_relogioProgresso.start();
    pbProgresso->setVisible(m_estimativa.temAnterior());
    pbProgresso->definirValor(0);
    // Shows the label at once, not a tenth of a second later.
    atualizarProgresso();
    m_timerProgresso->start();
}

void TfrmBackup::progressoLinhas(const QString& texto)
{
    // Each chunk of tool output is paired with the time it arrived.
    m_estimativa.linhas(texto, m_relogioProgresso.elapsed());
}

void TfrmBackup::atualizarProgresso()
{
    const EstimativaProgresso::Estado estado = m_estimativa.estado(m_relogioProgresso.elapsed());
    // A negative percentage means no estimate yet; the bar keeps its value.
    if (estado.percentual >= 0)
        pbProgresso->definirValor(estado.percentual);
    mostrarTempo(EstimativaProgresso::texto(estado));
}

void TfrmBackup::mostrarTempo(const QString& texto)
{
    lblTempo->definirTexto(texto);
}

void TfrmBackup::terminarProgresso(bool gravarCurva)
{
    m_timerProgresso->stop();
    // Taken once, so the finish and the final text use the same time.
    const qint64 decorrido = m_relogioProgresso.elapsed();
    m_estimativa.terminar(decorrido);
    if (gravarCurva) {
        // Forced to 100 only for a run that succeeded.
        pbProgresso->definirValor(100);
        // Only a whole run is a fair guide for the next one. Flushing the file can wait behind
        // the hundreds of megabytes just written: not on the window's thread.
        QString falha;
        executarEmSegundoPlano([&falha, chave = m_chaveProgresso, curva = m_estimativa.curva()] {
            falha = HistoricoProgresso::gravar(HistoricoProgresso::arquivoPadrao(), chave, curva);
        });
        if (!falha.isEmpty())
            mmBkp->appendPlainText(
                QStringLiteral("Aviso: a estimativa de progresso não pôde ser guardada (%1).")
                    .arg(falha));
    }
    EstimativaProgresso::Estado fim = m_estimativa.estado(decorrido);
    // -1 drops the remaining time and the percentage from the final text.
    fim.restanteMs = -1;
    fim.percentual = -1;
    mostrarTempo(EstimativaProgresso::texto(fim));
}

} // namespace zelt
