/*
 * Shows a program's version history, fetched from a web service, in a grid, with the selected
 * version's HTML description beside it. The constructor defines an in-memory dataset and fills it
 * synchronously from the service, throwing on network, format or service errors, then builds the
 * grid over it and marks the versions newer than the running program's release. Grid and dataset
 * keep one current row between them: the grid's current row sets the dataset's RecNo, and the
 * dataset's AfterScroll moves the grid and refreshes the description. A column click orders the
 * dataset, and the filter button applies a LIKE-style match on the description.
 */
#include "changelog/TfrmLogAtuAplic.h"

#include "config/Segredos.h"
#include "config/TSistema.h"
#include "config/UsuarioSuporte.h"
#include "data/ModeloClientDataSet.h"
#include "data/TCampo.h"
#include "data/TFieldDefs.h"
#include "data/TNvClientDataSet.h"
#include "framework/Erros.h"
#include "framework/FormatosRegionais.h"
#include "widgets/ImagensPadrao.h"
#include "widgets/TNvButton.h"
#include "widgets/TNvImageList.h"

#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace zelt {

namespace {

// Used as the transfer timeout, so a stalled reply ends in an error instead of leaving the window
// waiting.
constexpr int kTempoLimiteMs = 15000;

// Rows newer than the running program: orange with white text when selected, light red
// otherwise.
class PintorVersoes : public QStyledItemDelegate
{
public:
    PintorVersoes(TNvClientDataSet* dados, QObject* pai) : QStyledItemDelegate(pai), m_dados(dados)
    {
    }
    void paint(QPainter* pintor, const QStyleOptionViewItem& opcao,
               const QModelIndex& indice) const override
    {
        // The version is read from the painted row by field position, not from the dataset's
        // current record, so every visible row is judged on its own.
        const int coluna = m_dados->FieldByName(QStringLiteral("VERSAO"))->Index();
        const int versao = m_dados->ValorEm(indice.row(), coluna).toInt();
        // Same or older releases are painted normally.
        if (!TfrmLogAtuAplic::versaoPosterior(versao)) {
            QStyledItemDelegate::paint(pintor, opcao, indice);
            return;
        }
        QStyleOptionViewItem especial(opcao);
        // Fills the text and alignment of this cell; the cell is then drawn by hand, with fill and
        // pen chosen only by selection.
        initStyleOption(&especial, indice);
        const bool selecionada = opcao.state & QStyle::State_Selected;
        pintor->fillRect(opcao.rect, selecionada ? QColor(0, 128, 255) : QColor(255, 128, 128));
        pintor->setPen(selecionada ? Qt::white : Qt::black);
        // Inset by 3 pixels on each side so the text does not touch the cell edges.
        pintor->drawText(opcao.rect.adjusted(3, 0, -3, 0), int(especial.displayAlignment),
                         especial.text);
    }

private:
    TNvClientDataSet* m_dados;
};

// LIKE with its two wildcards, as the filter expression the window has always used.
bool combinaComoLike(const QString& texto, const QString& padrao)
{
    // '%' becomes ".*", '_' becomes "." and every other character is escaped, so regex symbols
    // typed in the filter match literally: "%A.B%" gives ".*A\.B.*".
    QString expressao;
    for (const QChar c : padrao) {
        if (c == u'%')
            expressao += QStringLiteral(".*");
        else if (c == u'_')
            expressao += u'.';
        else
            expressao += QRegularExpression::escape(QString(c));
    }
    // Anchored, so the whole text must match, as LIKE does; dot-matches-everything lets '%' span
    // the line breaks of multi-line descriptions. The match is case-sensitive.
    const QRegularExpression re(QRegularExpression::anchoredPattern(expressao),
                                QRegularExpression::DotMatchesEverythingOption);
    return re.match(texto).hasMatch();
}

TNvButton* botao(QWidget* pai, const char* nome, const QString& texto, const char* acao)
{
    // The picture comes from the shared image list, chosen by the action name.
    auto* b = new TNvButton(texto, &imPadrao(), QString::fromLatin1(acao), pai);
    b->setObjectName(QString::fromLatin1(nome));
    return b;
}

} // namespace

QString TfrmLogAtuAplic::enderecoServico()
{
    const QString host =
        Segredos::valor(QStringLiteral("ServicosNorvik"), QStringLiteral("HOST_HISTORICO_VERSOES"));
    // An empty host stops the window before any request, and the message names the file to
    // configure.
    if (host.isEmpty())
        throw ErroZelt(
            QStringLiteral("O endereço do serviço de histórico de versões não está configurado "
                           "([ServicosNorvik] HOST_HISTORICO_VERSOES em %1).")
                .arg(Segredos::caminhoArquivo()));
    return QStringLiteral("http://") + host + QStringLiteral("/index.php/aplicativolog/listar");
}

QByteArray TfrmLogAtuAplic::corpoRequisicao(const QString& programa, const QString& form)
{
    QUrlQuery campos;
    campos.addQueryItem(QStringLiteral("programa"), programa);
    campos.addQueryItem(QStringLiteral("form"), form);
    // The two fields as a URL-encoded form body: form "frmX" and programa "P" give
    // "programa=P&form=frmX".
    return campos.query(QUrl::FullyEncoded).toUtf8();
}

int TfrmLogAtuAplic::releaseDoPrograma()
{
    // The third dot-separated part of ZELT_VERSAO as a number: "2.1.450" gives 450; a missing or
    // non-numeric part gives 0.
    return QString::fromLatin1(ZELT_VERSAO).section(u'.', 2, 2).toInt();
}

bool TfrmLogAtuAplic::versaoPosterior(int versao)
{
    // Strictly greater, so the running release itself is not marked.
    return versao > releaseDoPrograma();
}

TfrmLogAtuAplic::TfrmLogAtuAplic(QWidget* dono, const QString& programa, const QString& form)
    : TfMdiChild(dono), m_cdsLog(new TNvClientDataSet(this)), m_dbgLog(new QTableView(this)),
      m_browser(new QTextBrowser(this)), m_edDescAtu(new QLineEdit(this))
{
    setObjectName(QStringLiteral("frmLogAtuAplic"));
    setWindowTitle(QStringLiteral("Atualização do Aplicativo - Log de Versões"));
    resize(886, 499);

    m_cdsLog->setObjectName(QStringLiteral("cdsLog"));
    m_cdsLog->FieldDefs().Add(QStringLiteral("VERSAO"), TipoCampo::Integer);
    m_cdsLog->FieldDefs().Add(QStringLiteral("EMPRESA"), TipoCampo::String, 20);
    m_cdsLog->FieldDefs().Add(QStringLiteral("DESCRICAO"), TipoCampo::Memo);
    m_cdsLog->FieldDefs().Add(QStringLiteral("DATA"), TipoCampo::DateTime);
    m_cdsLog->CreateDataSet();
    m_cdsLog->FieldByName(QStringLiteral("VERSAO"))->SetDisplayLabel(QStringLiteral("Versão"));
    m_cdsLog->FieldByName(QStringLiteral("DATA"))->SetDisplayLabel(QStringLiteral("Data"));
    m_cdsLog->FieldByName(QStringLiteral("EMPRESA"))->SetDisplayLabel(QStringLiteral("Empresa"));

    // Filled before the model exists, so the grid never sees rows being appended; any error here
    // propagates out of the constructor.
    CarregarVersoes(programa, form);

    m_modelo = new ModeloClientDataSet(m_cdsLog, this);
    m_dbgLog->setObjectName(QStringLiteral("dbgLog"));
    m_dbgLog->setModel(m_modelo);
    m_dbgLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_dbgLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_dbgLog->setSelectionMode(QAbstractItemView::SingleSelection);
    m_dbgLog->setAlternatingRowColors(true);
    m_dbgLog->setItemDelegate(new PintorVersoes(m_cdsLog, this));
    m_dbgLog->verticalHeader()->hide();
    QHeaderView* cabecalho = m_dbgLog->horizontalHeader();
    cabecalho->setSectionsClickable(true);
    // The description is shown in the browser pane, not as a column.
    m_dbgLog->hideColumn(m_cdsLog->FieldByName(QStringLiteral("DESCRICAO"))->Index());
    // Shown as Versão, Data, Empresa.
    cabecalho->moveSection(
        cabecalho->visualIndex(m_cdsLog->FieldByName(QStringLiteral("DATA"))->Index()), 1);
    m_dbgLog->setColumnWidth(m_cdsLog->FieldByName(QStringLiteral("DATA"))->Index(), 88);
    cabecalho->setStretchLastSection(true);
    connect(cabecalho, &QHeaderView::sectionClicked, this, &TfrmLogAtuAplic::dbgLogTitleClick);
    connect(m_dbgLog->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) {
                // Grid rows are 0-based and RecNo is 1-based: row 2 is record 3.
                if (atual.isValid())
                    m_cdsLog->SetRecNo(atual.row() + 1);
            });
    connect(m_cdsLog, &TNvClientDataSet::AfterScroll, this, &TfrmLogAtuAplic::cdsLogAfterScroll);

    auto* grupoLista = new QGroupBox(QStringLiteral("Atualizações * "), this);
    (new QVBoxLayout(grupoLista))->addWidget(m_dbgLog);
    auto* grupoDescricao = new QGroupBox(QStringLiteral("Descrição da Atualização"), this);
    m_browser->setObjectName(QStringLiteral("WebBrowser1"));
    m_browser->setOpenExternalLinks(true);
    (new QVBoxLayout(grupoDescricao))->addWidget(m_browser);

    auto* grupoFiltro = new QGroupBox(QStringLiteral(" Filtrar Resultado "), this);
    auto* linhaFiltro = new QHBoxLayout(grupoFiltro);
    linhaFiltro->addWidget(new QLabel(QStringLiteral("Descrição da Atualização"), grupoFiltro));
    m_edDescAtu->setObjectName(QStringLiteral("edDescAtu"));
    // textEdited fires only for the operator's edits, so the setText below does not re-enter; the
    // cursor is restored because setText moves it to the end.
    connect(m_edDescAtu, &QLineEdit::textEdited, this, [this](const QString& texto) {
        const int cursor = m_edDescAtu->cursorPosition();
        m_edDescAtu->setText(texto.toUpper());
        m_edDescAtu->setCursorPosition(cursor);
    });
    linhaFiltro->addWidget(m_edDescAtu, 1);
    TNvButton* filtrar = botao(grupoFiltro, "btFiltrar", QStringLiteral("Filtrar"), "FILTRO");
    linhaFiltro->addWidget(filtrar);
    connect(filtrar, &QPushButton::clicked, this, &TfrmLogAtuAplic::btFiltrarClick);

    auto* aviso = new QLabel(QStringLiteral("* As versões marcadas em vermelho, não estão valendo "
                                            "para esse sistema. Atualize o Sistema "
                                            "clicando em SISTEMA>ATUALIZAR APLICATIVO."),
                             this);
    aviso->setObjectName(QStringLiteral("Label1"));
    aviso->setWordWrap(true);
    aviso->setStyleSheet(QStringLiteral("color: red;"));
    TNvButton* fechar = botao(this, "btFechar", QStringLiteral("&Fechar"), "FECHAR");
    connect(fechar, &QPushButton::clicked, this, [this] { FecharComResultado(2); });

    auto* corpo = new QHBoxLayout;
    corpo->addWidget(grupoLista, 1);
    corpo->addWidget(grupoDescricao, 1);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(aviso, 1);
    rodape->addWidget(fechar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(corpo, 1);
    layout->addWidget(grupoFiltro);
    layout->addLayout(rodape);

    // Runs after AfterScroll is connected, so positioning here can reach cdsLogAfterScroll; the
    // First in CarregarVersoes ran before that connection existed.
    m_cdsLog->First();
}

TfrmLogAtuAplic::~TfrmLogAtuAplic() = default;

void TfrmLogAtuAplic::cdsLogAfterScroll()
{
    ExibirDescricao();
    // The dataset may move on its own (filter, order, navigation): the grid follows it.
    if (!m_dbgLog->model() || m_cdsLog->IsEmpty())
        return;
    // RecNo 3 is grid row 2.
    const int linha = m_cdsLog->RecNo() - 1;
    // Setting the index only when it differs stops the ping-pong with currentRowChanged, which
    // would set RecNo again; the current column is kept.
    if (m_dbgLog->currentIndex().row() != linha)
        m_dbgLog->setCurrentIndex(m_dbgLog->model()->index(
            linha, m_dbgLog->currentIndex().isValid() ? m_dbgLog->currentIndex().column() : 0));
}

void TfrmLogAtuAplic::CarregarVersoes(const QString& programa, const QString& form)
{
    // A local manager and event loop make the request synchronous; excluding user input keeps the
    // operator away from the half-built window while painting goes on.
    QNetworkAccessManager rede;
    QNetworkRequest pedido{QUrl(enderecoServico())};
    pedido.setHeader(QNetworkRequest::ContentTypeHeader,
                     QStringLiteral("application/x-www-form-urlencoded"));
    pedido.setRawHeader("Accept", "text/html, */*");
    pedido.setTransferTimeout(kTempoLimiteMs);
    QNetworkReply* resposta = rede.post(pedido, corpoRequisicao(programa, form));
    QEventLoop laco;
    connect(resposta, &QNetworkReply::finished, &laco, &QEventLoop::quit);
    laco.exec(QEventLoop::ExcludeUserInputEvents);
    resposta->deleteLater();
    if (resposta->error() != QNetworkReply::NoError)
        throw ErroZelt(QStringLiteral("Não foi possível consultar o histórico de versões: %1")
                           .arg(resposta->errorString()));

    QJsonParseError erroJson;
    const QJsonDocument documento = QJsonDocument::fromJson(resposta->readAll(), &erroJson);
    // A parse error or a top-level value that is not an object is treated as an invalid reply.
    if (erroJson.error != QJsonParseError::NoError || !documento.isObject())
        throw ErroZelt(
            QStringLiteral("O serviço de histórico de versões respondeu em formato inválido."));
    const QJsonObject objeto = documento.object();
    // The service's own message becomes the error when it reports no success.
    if (!objeto.value(QStringLiteral("success")).toBool())
        throw ErroZelt(objeto.value(QStringLiteral("message")).toString());

    TSistema& sistema = SistemaAtual();
    const bool suporte = ehUsuarioSuporte(sistema.Usuario);
    for (const QJsonValue& valor : objeto.value(QStringLiteral("result")).toArray()) {
        const QJsonObject entrada = valor.toObject();
        const QString empresa = entrada.value(QStringLiteral("empresa")).toString();
        // Support users see every entry; others see entries with no company or with their own.
        if (!suporte && !empresa.isEmpty() && empresa != sistema.NomeEmpresa)
            continue;
        const QJsonValue versao = entrada.value(QStringLiteral("versao"));
        m_cdsLog->Append();
        m_cdsLog->FieldByName(QStringLiteral("VERSAO"))
            ->SetAsInteger(versao.isString() ? lerInteiro(versao.toString()) : versao.toInt());
        m_cdsLog->FieldByName(QStringLiteral("DATA"))
            ->SetAsDateTime(
                QDateTime(lerData(entrada.value(QStringLiteral("data")).toString()), QTime(0, 0)));
        m_cdsLog->FieldByName(QStringLiteral("DESCRICAO"))
            ->SetAsString(entrada.value(QStringLiteral("descricao")).toString());
        m_cdsLog->FieldByName(QStringLiteral("EMPRESA"))->SetAsString(empresa);
        m_cdsLog->Post();
    }
    // Folds the appended rows into the dataset's data, so they are not left as pending changes.
    m_cdsLog->MergeChangeLog();
    m_cdsLog->First();
}

void TfrmLogAtuAplic::ExibirDescricao()
{
    if (!m_browser)
        return;
    // An empty dataset, such as a filter that matches nothing, clears the pane; otherwise the
    // description is rendered as HTML.
    if (m_cdsLog->IsEmpty()) {
        m_browser->clear();
        return;
    }
    m_browser->setHtml(m_cdsLog->FieldByName(QStringLiteral("DESCRICAO"))->AsString());
}

void TfrmLogAtuAplic::dbgLogTitleClick(int coluna)
{
    // sectionClicked gives the logical column, which is the field index even after DATA was moved
    // visually, so the order follows the clicked field.
    if (TCampo* campo = m_cdsLog->Fields(coluna))
        m_cdsLog->SetIndexFieldNames(campo->FieldName());
}

void TfrmLogAtuAplic::btFiltrarClick()
{
    // The old filter is dropped first, so an empty box shows every row again.
    m_cdsLog->SetFiltered(false);
    m_cdsLog->SetFiltro({});
    const QString texto = m_edDescAtu->text().trimmed();
    if (!texto.isEmpty()) {
        // Wrapped in '%' to match anywhere in the description: "ERRO" becomes "%ERRO%".
        const QString padrao = u'%' + texto + u'%';
        m_cdsLog->SetFiltro([padrao](const TNvClientDataSet& dados) {
            return combinaComoLike(dados.FieldByName(QStringLiteral("DESCRICAO"))->AsString(),
                                   padrao);
        });
    }
    m_cdsLog->SetFiltered(true);
    // Moves to the first row that passes the filter.
    m_cdsLog->First();
}

} // namespace zelt
