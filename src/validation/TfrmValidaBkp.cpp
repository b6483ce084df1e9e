/*
 * Builds the backup validation window in code and drives it from four buttons. Validar runs the
 * ItensValidacao rules, then checks the file against its verification record. It shows each result
 * on a lamp, and then either inserts a row into VALIDACAO_BACKUP or warns with the problems found.
 * Verificar Restauração runs gbak and gfix on the file through VerificacaoRestauracao and shows
 * the outcome on the same integrity lamp and label. The counter of days without a backup is
 * recomputed from the latest DATA_BACKUP_VB and the server time, at construction and after each
 * validation. m_ambiente supplies the drive type, the server clock and the tools folder, so these
 * can be replaced.
 */
#include "validation/TfrmValidaBkp.h"

#include "backup/EstimativaProgresso.h"
#include "backup/LocalizadorGbak.h"
#include "backup/RegistroVerificacao.h"
#include "backup/TrabalhoEmSegundoPlano.h"
#include "backup/VerificacaoRestauracao.h"
#include "config/TSistema.h"
#include "data/TNvSQLQuery.h"
#include "framework/Erros.h"
#include "framework/FormatosRegionais.h"
#include "framework/Mensagens.h"
#include "framework/ServicoDialogos.h"
#include "platform/PastaPrograma.h"
#include "platform/Relogio.h"
#include "validation/DiasSemBackup.h"
#include "validation/FigurasDiasSemBackup.h"
#include "validation/ItensValidacao.h"
#include "validation/Lampada.h"
#include "widgets/ImagensPadrao.h"
#include "reports/TdmFastReport.h"
#include "widgets/TNvButton.h"
#include "widgets/TNvImageList.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStyle>
#include <QVBoxLayout>

#include <tuple>
#include <utility>

namespace zelt {

TfrmValidaBkp::TfrmValidaBkp(QWidget* dono, const QString& caminhoTela, AmbienteValidacao ambiente)
    : TfMdiChild(dono, caminhoTela), m_ambiente(std::move(ambiente))
{
    // Filling in the real drive lookup here lets TipoDrive call tipoUnidade without checking it.
    // dataHoraServidor is left empty and is checked at every call instead.
    if (!m_ambiente.tipoUnidade)
        m_ambiente.tipoUnidade = tipoUnidadeDoArquivo;
    setObjectName(QStringLiteral("frmValidaBkp"));
    setWindowTitle(QStringLiteral("Validação de Cópia de Segurança (Backup)"));
    // The widgets and queries must exist before ligarEventos connects them and before
    // AtualizarDiasSemBackup reads sqlValida, lblDias, Image1 and iml1.
    montarTela();
    ligarEventos();
    SistemaAtual().LigarComponentesForm(this);
    AtualizarDiasSemBackup();
}

TfrmValidaBkp::~TfrmValidaBkp() = default;

void TfrmValidaBkp::montarTela()
{
    auto* raiz = new QVBoxLayout(this);

    grpArq = new QGroupBox(QStringLiteral("Informe o Arquivo de Backup a validar:"), this);
    grpArq->setObjectName(QStringLiteral("grpArq"));
    edtArq = new QLineEdit(grpArq);
    edtArq->setObjectName(QStringLiteral("edtArq"));
    edtArqBotao = edtArq->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                    QLineEdit::TrailingPosition);
    edtArqBotao->setObjectName(QStringLiteral("edtArqBotao"));
    edtArqBotao->setToolTip(QStringLiteral("Selecionar o arquivo"));
    auto* caixaArquivo = new QHBoxLayout(grpArq);
    caixaArquivo->addWidget(edtArq);
    raiz->addWidget(grpArq);

    auto* meio = new QHBoxLayout;
    grpValida = new QGroupBox(QStringLiteral("Itens a Serem Validados:"), this);
    grpValida->setObjectName(QStringLiteral("grpValida"));
    auto* itens = new QGridLayout(grpValida);
    itens->setHorizontalSpacing(10);
    itens->setVerticalSpacing(14);
    int linha = 0;
    // linha is captured by reference, so each call fills the next grid row with its label in
    // column 0 and its lamp in column 1. The pair is unpacked by std::tie into the member
    // pointers.
    auto item = [this, itens, &linha](const char* nomeRotulo, const QString& texto,
                                      const char* nomeLampada) {
        auto* rotulo = new QLabel(texto, grpValida);
        rotulo->setObjectName(QString::fromLatin1(nomeRotulo));
        auto* lampada = new Lampada(grpValida);
        lampada->setObjectName(QString::fromLatin1(nomeLampada));
        // Each lamp starts hidden and off, so no verdict shows before the first Validar. decidir
        // makes it visible.
        lampada->setLigada(false);
        lampada->setVisible(false);
        // A hidden lamp keeps its place, so the column does not jump when the first one lights.
        QSizePolicy politica = lampada->sizePolicy();
        politica.setRetainSizeWhenHidden(true);
        lampada->setSizePolicy(politica);
        itens->addWidget(rotulo, linha, 0);
        itens->addWidget(lampada, linha, 1);
        ++linha;
        return std::pair{rotulo, lampada};
    };
    std::tie(lbl1, chkMidia) =
        item("lbl1",
             QStringLiteral("Tipo de Mídia (CD-R, CD-RW, DVD-R, DVD-RW)........................"),
             "chkMidia");
    std::tie(lbl2, chkEmpresa) =
        item("lbl2",
             QStringLiteral(
                 "Empresa de "
                 "Origem......................................................................."),
             "chkEmpresa");
    std::tie(lbl3, chkTipo) = item(
        "lbl3",
        QStringLiteral(
            "Tipo de "
            "Arquivo............................................................................"),
        "chkTipo");
    std::tie(lbl4, chkBkpAtu) = item(
        "lbl4",
        QStringLiteral("Backup Atualizado "
                       "......................................................................"),
        "chkBkpAtu");
    std::tie(lbl5, chkIntegridade) =
        item("lbl5",
             QStringLiteral(
                 "Integridade (SHA-256 do registro de verificação)..........................."),
             "chkIntegridade");
    lblIntegridade = new QLabel(grpValida);
    lblIntegridade->setObjectName(QStringLiteral("lblIntegridade"));
    lblIntegridade->setWordWrap(true);
    // The integrity text spans three columns so it can wrap under both the labels and the lamps.
    // Column 2 takes the spare width (see the stretch below), keeping the lamp column narrow.
    itens->addWidget(lblIntegridade, linha++, 0, 1, 3);
    btnVerificarRestauracao = new TNvButton(QStringLiteral("Verificar Restauração"), &imPadrao(),
                                            QStringLiteral("EXECUTAR"), grpValida);
    btnVerificarRestauracao->setObjectName(QStringLiteral("btnVerificarRestauracao"));
    btnVerificarRestauracao->setToolTip(
        QStringLiteral("Restaura o backup numa cópia temporária e valida todas as páginas "
                       "(gbak -c e gfix -v -full)"));
    itens->addWidget(btnVerificarRestauracao, linha++, 0, 1, 1, Qt::AlignLeft);
    itens->setColumnStretch(2, 1);
    // The stretch goes to the empty row after the last item, so the items stay packed at the top
    // of the group.
    itens->setRowStretch(linha, 1);
    meio->addWidget(grpValida, 1);

    grpDias = new QGroupBox(QStringLiteral("Dias Sem Backup"), this);
    grpDias->setObjectName(QStringLiteral("grpDias"));
    auto* dias = new QVBoxLayout(grpDias);
    lblDias = new QLabel(QStringLiteral("00"), grpDias);
    lblDias->setObjectName(QStringLiteral("lblDias"));
    lblDias->setAlignment(Qt::AlignCenter);
    QFont fonteDias = lblDias->font();
    fonteDias.setBold(true);
    fonteDias.setPointSize(22);
    lblDias->setFont(fonteDias);
    QPalette paletaDias = lblDias->palette();
    paletaDias.setColor(QPalette::WindowText, Qt::blue);
    lblDias->setPalette(paletaDias);
    dias->addWidget(lblDias);

    Panel1 = new QFrame(grpDias);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setAutoFillBackground(true);
    QPalette paletaPainel = Panel1->palette();
    paletaPainel.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(paletaPainel);
    auto* painel = new QVBoxLayout(Panel1);
    painel->setContentsMargins(4, 4, 4, 4);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    // The label's size matches the 73 x 233 figures, so scaling never distorts them.
    Image1->setFixedSize(73, 233);
    painel->addWidget(Image1, 0, Qt::AlignCenter);
    dias->addWidget(Panel1, 0, Qt::AlignHCenter);
    meio->addWidget(grpDias);
    raiz->addLayout(meio, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnValida = new TNvButton(QStringLiteral("Validar"), &imPadrao(), QStringLiteral("OK"), this);
    btnValida->setObjectName(QStringLiteral("btnValida"));
    btnFechar =
        new TNvButton(QStringLiteral("Fechar"), &imPadrao(), QStringLiteral("FECHAR"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    btRelatorios = new TNvButton(QStringLiteral("Relatórios"), &imPadrao(), QStringLiteral("IMPRIMIR"), this);
    btRelatorios->setObjectName(QStringLiteral("btRelatorios"));
    // Inserting at position 0 puts Relatórios before the stretch, at the left edge, while Validar
    // and Fechar stay at the right.
    botoes->insertWidget(0, btRelatorios);
    botoes->addWidget(btnValida);
    botoes->addWidget(btnFechar);
    raiz->addLayout(botoes);

    iml1 = new TNvImageList(this);
    iml1->setObjectName(QStringLiteral("iml1"));
    iml1->SetWidth(73);
    iml1->SetHeight(233);
    // The figures go in in the order they are produced, so the index from IndiceFiguraDias selects
    // the matching picture.
    for (const QImage& figura : FigurasDiasSemBackup())
        iml1->Add(QString(), figura);

    sqlValida = new TNvSQLQuery(this);
    sqlValida->setObjectName(QStringLiteral("sqlValida"));
    // max over an empty table still returns one row holding NULL. ultimoBackupValidado turns that
    // into dataHoraZero.
    sqlValida->SetSQL(
        QStringLiteral("select max(DATA_BACKUP_VB)  as DATAULT from VALIDACAO_BACKUP"));
    sqlGrava = new TNvSQLQuery(this);
    sqlGrava->setObjectName(QStringLiteral("sqlGrava"));
    // The named parameters are filled by gravarValidacao just before ExecSQL.
    sqlGrava->SetSQL(QStringLiteral(
        "INSERT INTO VALIDACAO_BACKUP (ID_VB, DATA_BACKUP_VB, USUARIO_VB, DATA_VALIDACAO_VB, "
        "NOME_ARQ_BACKUP_VB) VALUES (0, :DATABK, :USUARIO, :DATAVALID, :NOMEARQ);"));

    resize(640, 400);
}

void TfrmValidaBkp::ligarEventos()
{
    // The handlers that read files, query the database or run tools go through protegido. Fechar
    // is connected directly.
    connect(btnValida, &QAbstractButton::clicked, this,
            [this] { protegido([this] { btnValidaClick(); }); });
    connect(btRelatorios, &QAbstractButton::clicked, this, [this] {
        protegido([this] {
            // The validation history; its reports read VALIDACAO_BACKUP themselves.
            TdmFastReport relatorios(this);
            relatorios.Titulo = QStringLiteral("HISTÓRICO DE VALIDAÇÕES");
            relatorios.Formulario = objectName();
            relatorios.ExecutarRelatorio();
        });
    });
    connect(btnFechar, &QAbstractButton::clicked, this, [this] { btnFecharClick(); });
    connect(edtArqBotao, &QAction::triggered, this,
            [this] { protegido([this] { edtArqButtonClick(); }); });
    connect(btnVerificarRestauracao, &QAbstractButton::clicked, this,
            [this] { protegido([this] { btnVerificarRestauracaoClick(); }); });
}

// --- events ---

void TfrmValidaBkp::btnValidaClick()
{
    const QString arquivo = edtArq->text();
    // An empty name stops here, before any lamp changes.
    if (arquivo.isEmpty()) {
        Alerta(QStringLiteral("Selecione o Arquivo de Backup a ser Validado."));
        edtArq->setFocus();
        return;
    }
    TSistema& sistema = SistemaAtual();
    QStringList problemas;

    const bool especial = sistema.EmpresaEspecial();
    // All three name-based items are judged even after one fails, so the warning lists every
    // problem at once.
    decidir(chkMidia,
            ValidarMidia(TipoDrive(arquivo), especial,
                         [&sistema] {
                             return sistema.LerParametro(QStringLiteral("VALIDA_BACKUP"),
                                                         QStringLiteral("ACEITAR_TODAS_MIDIAS"));
                         }),
            problemas);
    decidir(chkEmpresa, ValidarEmpresa(arquivo, sistema.NomeEmpresa), problemas);
    decidir(chkTipo, ValidarTipo(arquivo), problemas);

    // Without a file there is no date to judge: say so instead of failing on the date, and
    // leave no lamp from an earlier file beside this one's.
    if (!ArquivoExiste(arquivo)) {
        // The date and integrity lamps from an earlier file are hidden, so they are not read as
        // this file's verdict. The three name-based lamps already show this file's results.
        chkBkpAtu->setVisible(false);
        chkIntegridade->setVisible(false);
        lblIntegridade->clear();
        Alerta(QStringLiteral("Arquivo de Backup não encontrado:") + QString(2, kQuebraLinha) +
               arquivo);
        return;
    }
    const QDateTime ultimo = ultimoBackupValidado();
    // DataArquivo throws when the file is missing, which the check above has already ruled out.
    const QDateTime dataArquivo = DataArquivo(arquivo);
    decidir(chkBkpAtu, ValidarAtualizacao(dataArquivo, ultimo, dataHoraServidor()), problemas);
    // A file with no verification record adds no problem here, so it can still be recorded as
    // validated.
    VerificarIntegridade(arquivo, problemas);

    // The first refresh rereads the server time. The second, after the insert, picks up this
    // file's date as the new latest DATA_BACKUP_VB, usually bringing the count down.
    AtualizarDiasSemBackup();
    if (problemas.isEmpty()) {
        // A row is inserted only when the list is empty, meaning every item, integrity included,
        // passed.
        gravarValidacao(arquivo, dataArquivo);
        AtualizarDiasSemBackup();
        Informacao(QStringLiteral("Arquivo de Backup Validado com Sucesso."));
    } else {
        Alerta(TextoProblemas(problemas));
    }
}

void TfrmValidaBkp::btnFecharClick()
{
    // Inside an MDI area the sub-window is closed, which also removes its frame. Without one, the
    // widget closes itself.
    if (QMdiSubWindow* sub = subJanela())
        sub->close();
    else
        close();
}

void TfrmValidaBkp::edtArqButtonClick()
{
    const QFileInfo atual(edtArq->text());
    // The dialog opens in the typed file's folder only when the text is an absolute path whose
    // folder exists. Anything else, including a relative name, starts at the filesystem root.
    const QString pasta = !edtArq->text().isEmpty() && atual.isAbsolute() && atual.dir().exists()
                              ? atual.absolutePath()
                              : QDir::rootPath();
    // Backups are written as ".fbk": list both spellings where names are case-sensitive.
    const QString escolhido = ServicoDialogos::atual().escolherArquivo(
        {QStringLiteral("Arquivo de Backup a validar"), pasta,
         QStringLiteral("All files (*.FBK *.fbk)"), false});
    // A cancelled dialog returns an empty string, which leaves the typed name untouched.
    if (!escolhido.isEmpty())
        edtArq->setText(escolhido);
}

void TfrmValidaBkp::btnVerificarRestauracaoClick()
{
    const QString arquivo = edtArq->text();
    if (arquivo.isEmpty() || !ArquivoExiste(arquivo)) {
        Alerta(QStringLiteral("Selecione o Arquivo de Backup a ser verificado."));
        edtArq->setFocus();
        return;
    }
    // The tools are looked for in the injected folder, or in the program folder when that folder
    // is empty.
    const QString pasta =
        m_ambiente.pastaFerramentas.isEmpty() ? pastaPrograma() : m_ambiente.pastaFerramentas;
    OpcoesVerificacao opcoes;
    opcoes.gbak = LocalizadorGbak::localizar(pasta);
    opcoes.gfix = LocalizadorGbak::localizar(pasta, QStringLiteral("gfix"));
    opcoes.arquivoBackup = arquivo;
    // If either tool is missing the method stops before any label or button changes.
    if (opcoes.gbak.isEmpty() || opcoes.gfix.isEmpty()) {
        Alerta(QStringLiteral("Os utilitários gbak e gfix do Firebird não foram localizados (pasta "
                              "do aplicativo, sua pasta bkp ou PATH)."));
        return;
    }
    // A failing server query is ignored on purpose. The verification runs on the file alone.
    try {
        opcoes.versaoServidor = SistemaAtual().VersaoBancoServidor();
    } catch (const std::exception&) {
        // the record then has no server version; the verification itself needs no server
    }

    lblIntegridade->setText(QStringLiteral("Verificando restauração..."));
    // Both buttons stay disabled while the restore runs. The guard re-enables them on every exit,
    // including the cancelled return and any exception.
    btnValida->setEnabled(false);
    btnVerificarRestauracao->setEnabled(false);
    const auto reabilitar = qScopeGuard([this] {
        btnValida->setEnabled(true);
        btnVerificarRestauracao->setEnabled(true);
    });
    VerificacaoRestauracao verificacao;
    ContagemRegistros contagem;
    const ResultadoVerificacao resultado =
        verificacao.executarEAguardar(opcoes, [this, &contagem](const QString& linhas) {
            for (const QString& linha : linhas.split(u'\n', Qt::SkipEmptyParts))
                contagem.linha(linha);
            lblIntegridade->setText(
                QStringLiteral("Verificando restauração... %1 registros").arg(contagem.total()));
        });
    // After a cancel, the lamp keeps its earlier state and the label keeps the last progress text.
    if (resultado.cancelado)
        return;
    chkIntegridade->setVisible(true);
    chkIntegridade->setLigada(resultado.verificado());
    if (resultado.verificado()) {
        const RegistroVerificacao& r = resultado.registro;
        lblIntegridade->setText(QStringLiteral("Restaurado e validado: %1 tabelas, %2 registros.")
                                    .arg(r.tabelas)
                                    .arg(r.registros));
        QString texto = QStringLiteral("Backup restaurado e validado com sucesso.");
        // Any falhaRegistro text is added after a blank line to the success message, which still
        // reports success.
        if (!resultado.falhaRegistro.isEmpty())
            texto += QString(2, kQuebraLinha) + resultado.falhaRegistro;
        Informacao(texto);
    } else {
        lblIntegridade->setText(QStringLiteral("A verificação da restauração falhou."));
        Alerta(QStringLiteral("A verificação da restauração falhou:") + QString(2, kQuebraLinha) +
               resultado.motivo());
    }
}

// --- operations ---

void TfrmValidaBkp::VerificarIntegridade(const QString& arquivo, QStringList& problemas)
{
    // Three cases. No record and no error: the lamp is hidden and nothing is added. ler throws:
    // its message is the problem and no hash is computed. A record is present: size and SHA-256
    // are compared first, and the record's own verdict counts only when both match.
    RegistroVerificacao registro;
    bool temRegistro = false;
    QString problema;
    try {
        temRegistro = RegistroVerificacao::ler(arquivo, registro);
    } catch (const std::exception& erro) {
        problema = mensagemDeErro(erro);
    }
    if (!temRegistro && problema.isEmpty()) {
        chkIntegridade->setVisible(false);
        lblIntegridade->setText(QStringLiteral("Sem registro de verificação: use \"Verificar "
                                               "Restauração\" para restaurar e validar este "
                                               "arquivo."));
        return;
    }
    if (problema.isEmpty()) {
        QString sha;
        lblIntegridade->setText(QStringLiteral("Calculando o SHA-256 do arquivo..."));
        btnValida->setEnabled(false);
        const auto reabilitar = qScopeGuard([this] { btnValida->setEnabled(true); });
        // The hash is computed through executarEmSegundoPlano while Validar stays disabled. The
        // guard re-enables it when this block ends.
        executarEmSegundoPlano([&sha, arquivo] { sha = sha256Arquivo(arquivo); });
        const qint64 tamanho = QFileInfo(arquivo).size();
        if (tamanho != registro.tamanho || sha != registro.sha256)
            problema = QStringLiteral("o arquivo (%1 bytes, SHA-256 %2) difere do que foi "
                                      "verificado (%3 bytes, SHA-256 %4): foi danificado ou "
                                      "alterado depois do backup.")
                           .arg(tamanho)
                           .arg(sha, QString::number(registro.tamanho), registro.sha256);
        else if (!registro.verificado)
            problema = QStringLiteral("a verificação da restauração deste backup falhou: ") +
                       registro.motivo;
    }
    // The lamp lights only when no problem was found. A failing record or a read error turn it red
    // and add the problem.
    chkIntegridade->setLigada(problema.isEmpty());
    chkIntegridade->setVisible(true);
    if (problema.isEmpty()) {
        lblIntegridade->setText(QStringLiteral("Confere com o registro de verificação (%1 tabelas, "
                                               "%2 registros restaurados).")
                                    .arg(registro.tabelas)
                                    .arg(registro.registros));
        return;
    }
    lblIntegridade->setText(QStringLiteral("Integridade: ") + problema);
    // The "- " prefix matches the other items' lines in the warning built by TextoProblemas.
    problemas.append(QStringLiteral("- Integridade: ") + problema);
}

QString TfrmValidaBkp::TipoDrive(const QString& arquivo) const
{
    // The constructor guarantees tipoUnidade is set, either injected or the real lookup.
    return NomeTipoDrive(int(m_ambiente.tipoUnidade(arquivo)));
}

void TfrmValidaBkp::AtualizarDiasSemBackup()
{
    const QDateTime ultimo = ultimoBackupValidado();
    m_dataServidorAtual = dataHoraServidor();
    // With no validation yet, ultimo is dataHoraZero and the days are counted from that. The
    // server time is also kept for DataServidorAtual.
    const int dias = ContarDiasUteis(m_dataServidorAtual, ultimo);
    lblDias->setText(FormatarDiasSemBackup(dias));
    // Clearing first means that an index outside the image list leaves an empty picture rather
    // than the previous one.
    Image1->clear();
    const int figura = IndiceFiguraDias(dias);
    if (iml1->IndiceValido(figura))
        Image1->setPixmap(QPixmap::fromImage(iml1->Images().at(figura).Image()));
}

// --- helpers ---

void TfrmValidaBkp::decidir(Lampada* lampada, const ItemValidado& item, QStringList& problemas)
{
    // The lamp shows either way. Only a failed item adds its line, in the order the items are
    // decided.
    lampada->setLigada(item.passou);
    lampada->setVisible(true);
    if (!item.passou)
        problemas.append(item.problema);
}

QDateTime TfrmValidaBkp::ultimoBackupValidado()
{
    sqlValida->Open();
    // The guard closes the query on both returns, so the next call can open it again.
    const auto fechar = qScopeGuard([this] { sqlValida->Close(); });
    QSqlQuery& consulta = sqlValida->Consulta();
    // No validation yet: the empty maximum is the zero of the suite's dates.
    if (consulta.next() && !consulta.value(0).isNull())
        return consulta.value(0).toDateTime();
    return dataHoraZero();
}

QDateTime TfrmValidaBkp::dataHoraServidor() const
{
    // An injected clock takes precedence over the system's server time.
    return m_ambiente.dataHoraServidor ? m_ambiente.dataHoraServidor()
                                       : SistemaAtual().DataHoraServidor();
}

void TfrmValidaBkp::gravarValidacao(const QString& arquivo, const QDateTime& dataArquivo)
{
    TParams& parametros = sqlGrava->Params();
    // DATABK gets the file's even-second date. DATAVALID gets the local clock at the moment of
    // recording, not the server's.
    parametros.ParamByName(QStringLiteral("DATABK")).Value = formatarDataHoraBanco(dataArquivo);
    parametros.ParamByName(QStringLiteral("USUARIO")).Value = SistemaAtual().Usuario;
    parametros.ParamByName(QStringLiteral("DATAVALID")).Value = formatarDataHoraBanco(agoraLocal());
    // A text blob: the name is stored as written, whatever its characters.
    parametros.ParamByName(QStringLiteral("NOMEARQ")).Value = arquivo;
    sqlGrava->ExecSQL();
}

} // namespace zelt
