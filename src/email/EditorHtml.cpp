/*
 * A rich-text editor widget built on QTextEdit, with a row of font, size and style controls and a
 * row of list, indent, alignment, clipboard and insert buttons. Each button's click calls one
 * method, which merges a QTextCharFormat into the editor or changes the current block or list
 * format. File and link prompts go through ServicoDialogos::atual(). The colour prompt goes
 * through the replaceable escolherCor member. DefinirHtml loads a document, and CorpoHtml returns
 * only the inner body of Qt's HTML export.
 */
#include "email/EditorHtml.h"

#include "framework/ServicoDialogos.h"
#include "widgets/TNvSpeedButton.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextList>
#include <QUrl>
#include <QVBoxLayout>

namespace zelt {

namespace {

// A label shown in the size combo, paired with the HTML font size stored as that item's data.
struct TamanhoLista
{
    const char* nome;
    int html;
};
// "Maior" is HTML size 5, not 4, as the suite's editor always had it.
constexpr TamanhoLista kTamanhos[] = {{"Pequena", 1}, {"Média", 2},  {"Normal", 3},
                                      {"Maior", 5},   {"Grande", 6}, {"Extra Grande", 7}};

} // namespace

qreal EditorHtml::pontosDoTamanhoHtml(int tamanhoHtml)
{
    // The CSS sizes browsers give <font size=1..7>.
    static const qreal pontos[] = {7.5, 10, 12, 13.5, 18, 24, 36};
    // The size is clamped to 1..7 before indexing. For example, 5 gives pontos[4], 18 pt; 0 gives
    // 7.5 pt; and 9 gives 36 pt.
    return pontos[qBound(1, tamanhoHtml, 7) - 1];
}

EditorHtml::EditorHtml(QWidget* pai)
    : QWidget(pai), m_editor(new QTextEdit(this)), m_combofont(new QFontComboBox(this)),
      m_comboSize(new QComboBox(this))
{
    m_editor->setObjectName(QStringLiteral("WebBrowser1"));
    m_editor->setAcceptRichText(true);
    m_editor->setHtml(QString());
    m_combofont->setObjectName(QStringLiteral("combofont"));
    m_comboSize->setObjectName(QStringLiteral("ComboSize"));
    for (const TamanhoLista& t : kTamanhos)
        m_comboSize->addItem(QString::fromUtf8(t.nome), t.html);
    // Index 2 is "Normal" (HTML size 3). This only sets what the combo shows; the editor's font is
    // not changed.
    m_comboSize->setCurrentIndex(2);

    // Opens the dialog on the current text colour. A cancelled dialog returns an invalid colour,
    // which becomes nullopt so CorDoTexto leaves the text unchanged.
    escolherCor = [this]() -> std::optional<QColor> {
        const QColor cor = QColorDialog::getColor(m_editor->textColor(), this,
                                                  QStringLiteral("Selecione a cor para o Texto"));
        if (!cor.isValid())
            return std::nullopt;
        return cor;
    };

    auto* barra1 = new QHBoxLayout;
    barra1->setSpacing(1);
    barra1->addWidget(new QLabel(QStringLiteral("Fonte:"), this));
    barra1->addWidget(m_combofont, 1);
    barra1->addWidget(new QLabel(QStringLiteral("Tamanho:"), this));
    barra1->addWidget(m_comboSize);
    barra1->addWidget(botao(QStringLiteral("btnBold"), QStringLiteral("Negrito"),
                            QStringLiteral("N"), {}, [this] { Negrito(); }));
    barra1->addWidget(botao(QStringLiteral("btnItalic"), QStringLiteral("Itálico"),
                            QStringLiteral("I"), {}, [this] { Italico(); }));
    barra1->addWidget(botao(QStringLiteral("btnUnderline"), QStringLiteral("Sublinhado"),
                            QStringLiteral("S"), {}, [this] { Sublinhado(); }));
    barra1->addWidget(botao(QStringLiteral("btnColor"),
                            QStringLiteral("Selecione a cor para o Texto"), QStringLiteral("Cor"),
                            {}, [this] { CorDoTexto(); }));

    auto* barra2 = new QHBoxLayout;
    barra2->setSpacing(1);
    barra2->addWidget(botao(QStringLiteral("btnNumList"), QStringLiteral("Lista numerada"),
                            QStringLiteral("1."), {}, [this] { ListaNumerada(); }));
    barra2->addWidget(botao(QStringLiteral("btnBullet"), QStringLiteral("Marcadores"),
                            QStringLiteral("•"), {}, [this] { ListaMarcadores(); }));
    barra2->addWidget(botao(QStringLiteral("btnDecreaseIndent"), QStringLiteral("Diminuir recuo"),
                            QStringLiteral("«"), {}, [this] { DiminuirRecuo(); }));
    barra2->addWidget(botao(QStringLiteral("btnIncreaseIndent"), QStringLiteral("Aumentar recuo"),
                            QStringLiteral("»"), {}, [this] { AumentarRecuo(); }));
    barra2->addWidget(botao(QStringLiteral("btnImage"), QStringLiteral("Inserir imagem"), {},
                            QStringLiteral(":/widgets/imagens/imagem.png"), [this] { InserirImagem(); }));
    barra2->addWidget(botao(QStringLiteral("btnAlignLeft"), QStringLiteral("Alinhar à esquerda"),
                            QStringLiteral("Esq."), {},
                            [this] { Alinhar(Qt::AlignLeft | Qt::AlignAbsolute); }));
    barra2->addWidget(botao(QStringLiteral("btnCenter"), QStringLiteral("Centralizar"),
                            QStringLiteral("Centro"), {}, [this] { Alinhar(Qt::AlignHCenter); }));
    barra2->addWidget(botao(QStringLiteral("btnAlignRight"), QStringLiteral("Alinhar à direita"),
                            QStringLiteral("Dir."), {},
                            [this] { Alinhar(Qt::AlignRight | Qt::AlignAbsolute); }));
    barra2->addWidget(botao(QStringLiteral("btnCut"), QStringLiteral("Recortar (Ctrl+X)"),
                            QStringLiteral("Recortar"), {}, [this] { m_editor->cut(); }));
    barra2->addWidget(botao(QStringLiteral("btnCopy"), QStringLiteral("Copiar (Ctrl+C)"),
                            QStringLiteral("Copiar"), {}, [this] { m_editor->copy(); }));
    barra2->addWidget(botao(QStringLiteral("btnPaste"), QStringLiteral("Colar (Ctrl+V)"),
                            QStringLiteral("Colar"), {}, [this] { m_editor->paste(); }));
    barra2->addWidget(botao(QStringLiteral("btnHR"), QStringLiteral("Linha horizontal"),
                            QStringLiteral("―"), {}, [this] { LinhaHorizontal(); }));
    barra2->addWidget(botao(QStringLiteral("btnLink"), QStringLiteral("Hiperlink"),
                            QStringLiteral("Link"), {}, [this] { Hiperlink(); }));
    barra2->addWidget(botao(QStringLiteral("btnUndo"), QStringLiteral("Desfazer"),
                            QStringLiteral("Desfazer"), {}, [this] { m_editor->undo(); }));
    barra2->addStretch(1);

    connect(m_combofont, &QFontComboBox::textActivated, this,
            [this](const QString& nome) { Fonte(nome); });
    connect(m_comboSize, &QComboBox::activated, this,
            [this](int indice) { Tamanho(m_comboSize->itemData(indice).toInt()); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(barra1);
    layout->addLayout(barra2);
    layout->addWidget(m_editor, 1);
}

// A button shows text, an image, or both. Passing this as the connection context drops the action
// when the widget is destroyed.
TNvSpeedButton* EditorHtml::botao(const QString& nome, const QString& dica, const QString& texto,
                                  const QString& imagem, std::function<void()> acao)
{
    auto* b = new TNvSpeedButton(this);
    b->setObjectName(nome);
    b->setToolTip(dica);
    b->setAccessibleName(dica);
    b->setText(texto);
    if (!imagem.isEmpty())
        b->SetIcon(QImage(imagem));
    b->setFocusPolicy(Qt::NoFocus); // the editor keeps its selection
    connect(b, &QToolButton::clicked, this, std::move(acao));
    return b;
}

void EditorHtml::DefinirHtml(const QString& html)
{
    m_editor->clear();
    m_editor->setHtml(html);
}

QString EditorHtml::CorpoHtml() const
{
    // toHtml returns a whole document with head and style. The greedy match keeps everything
    // between the body tags. When there is no body, the whole document is returned.
    const QString documento = m_editor->toHtml();
    static const QRegularExpression corpo(QStringLiteral("<body[^>]*>(.*)</body>"),
                                          QRegularExpression::DotMatchesEverythingOption |
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = corpo.match(documento);
    return m.hasMatch() ? m.captured(1).trimmed() : documento;
}

void EditorHtml::Negrito()
{
    QTextCharFormat f;
    // Only the weight is set in f, so merging keeps the selection's other attributes. Any weight
    // at or above Bold counts as bold and toggles back to Normal.
    f.setFontWeight(m_editor->fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
    m_editor->mergeCurrentCharFormat(f);
}

void EditorHtml::Italico()
{
    QTextCharFormat f;
    f.setFontItalic(!m_editor->fontItalic());
    m_editor->mergeCurrentCharFormat(f);
}

void EditorHtml::Sublinhado()
{
    QTextCharFormat f;
    f.setFontUnderline(!m_editor->fontUnderline());
    m_editor->mergeCurrentCharFormat(f);
}

void EditorHtml::CorDoTexto()
{
    // An empty escolherCor behaves like a cancelled dialog.
    const std::optional<QColor> cor = escolherCor ? escolherCor() : std::nullopt;
    if (!cor)
        return;
    QTextCharFormat f;
    f.setForeground(*cor);
    m_editor->mergeCurrentCharFormat(f);
}

void EditorHtml::Fonte(const QString& nome)
{
    QTextCharFormat f;
    f.setFontFamilies({nome});
    m_editor->mergeCurrentCharFormat(f);
}

void EditorHtml::Tamanho(int tamanhoHtml)
{
    QTextCharFormat f;
    // The format stores points, not the HTML size: for example, size 5 becomes 18 pt.
    f.setFontPointSize(pontosDoTamanhoHtml(tamanhoHtml));
    m_editor->mergeCurrentCharFormat(f);
}

// estilo is a QTextListFormat::Style value. Pressing the same style again removes the paragraph
// from its list. A different style, or no list, creates a list that keeps the existing list's
// indent or starts at 1. For example, a bulleted paragraph at indent 2 becomes a numbered list at
// indent 2.
void EditorHtml::mudarLista(int estilo)
{
    QTextCursor cursor = m_editor->textCursor();
    QTextList* lista = cursor.currentList();
    if (lista && lista->format().style() == QTextListFormat::Style(estilo)) {
        // The same button again takes the paragraph out of the list.
        QTextBlockFormat bloco = cursor.blockFormat();
        lista->remove(cursor.block());
        // The block format is written back with no list object and no indent, so the paragraph
        // returns flush left instead of keeping the list's indent.
        bloco.setObjectIndex(-1);
        bloco.setIndent(0);
        cursor.setBlockFormat(bloco);
        return;
    }
    QTextListFormat formato;
    formato.setStyle(QTextListFormat::Style(estilo));
    formato.setIndent(lista ? lista->format().indent() : 1);
    cursor.createList(formato);
}

void EditorHtml::ListaNumerada()
{
    mudarLista(QTextListFormat::ListDecimal);
}

void EditorHtml::ListaMarcadores()
{
    mudarLista(QTextListFormat::ListDisc);
}

void EditorHtml::AumentarRecuo()
{
    QTextCursor cursor = m_editor->textCursor();
    // Inside a list, the level is raised by creating a new list one indent deeper for the cursor's
    // paragraphs. Outside a list, only the block indent grows.
    if (QTextList* lista = cursor.currentList()) {
        QTextListFormat f = lista->format();
        f.setIndent(f.indent() + 1);
        cursor.createList(f);
        return;
    }
    QTextBlockFormat f = cursor.blockFormat();
    f.setIndent(f.indent() + 1);
    cursor.setBlockFormat(f);
}

void EditorHtml::DiminuirRecuo()
{
    QTextCursor cursor = m_editor->textCursor();
    if (QTextList* lista = cursor.currentList()) {
        QTextListFormat f = lista->format();
        // Indent 1 is the lowest list level. Decreasing from there calls mudarLista with the same
        // style, which takes the paragraph out of the list.
        if (f.indent() > 1) {
            f.setIndent(f.indent() - 1);
            cursor.createList(f);
        } else {
            mudarLista(f.style());
        }
        return;
    }
    QTextBlockFormat f = cursor.blockFormat();
    // qMax keeps the block indent from going below 0.
    f.setIndent(qMax(0, f.indent() - 1));
    cursor.setBlockFormat(f);
}

void EditorHtml::InserirImagem()
{
    PedidoArquivo pedido;
    pedido.titulo = QStringLiteral("Inserir imagem");
    pedido.filtro = QStringLiteral("Imagens (*.png *.jpg *.jpeg *.gif *.bmp)");
    const QString arquivo = ServicoDialogos::atual().escolherArquivo(pedido);
    // An empty path means the dialog was cancelled.
    if (arquivo.isEmpty())
        return;
    // The local path stays in src: the send embeds the picture it names.
    m_editor->textCursor().insertImage(QFileInfo(arquivo).absoluteFilePath());
}

void EditorHtml::Alinhar(Qt::Alignment alinhamento)
{
    m_editor->setAlignment(alinhamento);
}

void EditorHtml::LinhaHorizontal()
{
    m_editor->textCursor().insertHtml(QStringLiteral("<hr />"));
}

void EditorHtml::Hiperlink()
{
    const std::optional<QString> endereco = ServicoDialogos::atual().entradaTexto(
        QStringLiteral("Hiperlink"), QStringLiteral("Endereço (URL)"), QStringLiteral("https://"),
        false);
    if (!endereco || endereco->trimmed().isEmpty())
        return;
    // fromUserInput accepts text typed without a scheme, so a bare host name gets http. Text that
    // still yields an invalid URL inserts nothing.
    const QUrl url = QUrl::fromUserInput(endereco->trimmed());
    if (!url.isValid())
        return;
    QTextCursor cursor = m_editor->textCursor();
    // With no selection, the URL itself becomes the link text. With a selection, insertText
    // replaces it with the same plain text, now carrying the anchor.
    const QString texto =
        cursor.hasSelection() ? cursor.selection().toPlainText() : url.toString();
    QTextCharFormat f;
    f.setAnchor(true);
    f.setAnchorHref(url.toString(QUrl::FullyEncoded));
    // Blue and underlined, so the link looks like one inside the editor as well as in the exported
    // HTML.
    f.setForeground(QColor(0, 0, 238));
    f.setFontUnderline(true);
    cursor.insertText(texto, f);
}

} // namespace zelt
