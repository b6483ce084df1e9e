/*
 * Keeps every line's text on the window's thread and sends slices of up to 64 lines, tagged with a
 * shared generation counter, to a DiagramadorDoLog on its own thread. Laid-out rows come back
 * through receber, which takes them only while their generation is current and they carry on the
 * laid-out prefix. m_acumulado holds the running row count per shown line, so the scroll bar
 * counts rows, and painting, hit-testing and scrolling turn rows into lines by binary search.
 * Clearing, a new width or a new font bump the generation, so results still on their way are
 * dropped. Selection is a range of whole lines kept as an anchor and an end, and a factory
 * installed once gives screen readers the whole text.
 */
#include "widgets/VisaoDoLog.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace zelt {

namespace {

// What a screen reader is told of the log: read-only text of many lines, the whole of it as its
// value, as a plain text view tells it.
class AcessivelVisaoDoLog : public QAccessibleWidget
{
public:
    // The role is editable text; state() then marks it read-only, so readers treat it as a text
    // view they cannot type into.
    explicit AcessivelVisaoDoLog(VisaoDoLog* log)
        : QAccessibleWidget(log, QAccessible::EditableText)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State estado = QAccessibleWidget::state();
        estado.readOnly = true;
        estado.multiLine = true;
        estado.selectableText = true;
        return estado;
    }

    // Only the Value text is replaced, by the whole log joined with line breaks; name, description
    // and the rest come from QAccessibleWidget.
    QString text(QAccessible::Text tipo) const override
    {
        if (tipo == QAccessible::Value)
            return static_cast<const VisaoDoLog*>(widget())->toPlainText();
        return QAccessibleWidget::text(tipo);
    }
};

// Matching the exact class name means a subclass of VisaoDoLog gets no interface from here;
// returning null lets other factories or Qt's default answer.
QAccessibleInterface* fabricaAcessivel(const QString& classe, QObject* objeto)
{
    if (classe == QLatin1String(VisaoDoLog::staticMetaObject.className()) && objeto &&
        objeto->isWidgetType())
        return new AcessivelVisaoDoLog(static_cast<VisaoDoLog*>(objeto));
    return nullptr;
}

} // namespace

// The counter is shared with the layout object so that it can tell from its own thread that a
// request has gone stale; it starts at 1.
VisaoDoLog::VisaoDoLog(QWidget* dono)
    : QAbstractScrollArea(dono), m_geracao(std::make_shared<std::atomic<quint64>>(1)),
      m_diagramador(new DiagramadorDoLog(m_geracao))
{
    // The static's initialiser runs once per process, so the factory is installed only when the
    // first view is built.
    static const bool fabricaInstalada = [] {
        QAccessible::installFactory(fabricaAcessivel);
        return true;
    }();
    Q_UNUSED(fabricaInstalada);
    // Lines wrap at the view's width, so there is never anything to scroll sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // One step of the bar is one row, because its value counts rows, not pixels.
    verticalScrollBar()->setSingleStep(1);
    tomarFonte();

    // Moved before the thread starts, so each queued dispor call runs on that thread; finished
    // then has it deleted there.
    m_diagramador->moveToThread(&m_threadDiagramacao);
    connect(&m_threadDiagramacao, &QThread::finished, m_diagramador, &QObject::deleteLater);
    // disposto crosses threads, so the connection is queued and receber always runs on the
    // window's thread.
    connect(m_diagramador, &DiagramadorDoLog::disposto, this, &VisaoDoLog::receber);
    m_threadDiagramacao.setObjectName(QStringLiteral("DiagramadorDoLog"));
    m_threadDiagramacao.start();
}

VisaoDoLog::~VisaoDoLog()
{
    // What is still being laid out is of no use any more.
    m_geracao->fetch_add(1);
    // wait blocks until the layout thread has stopped, so it never outlives the view it was
    // started from.
    m_threadDiagramacao.quit();
    m_threadDiagramacao.wait();
}

void VisaoDoLog::appendPlainText(const QString& texto)
{
    // Every '\n' splits, so a trailing break adds a final empty line: "a\nb\n" gives "a", "b" and
    // "".
    adicionar(texto.split(u'\n'));
}

void VisaoDoLog::acrescentarLinhas(const QString& texto)
{
    // Empty text adds nothing here, while appendPlainText("") adds one empty line.
    if (texto.isEmpty())
        return;
    QStringList linhas = texto.split(u'\n');
    // Example: "a\nb\n" splits into "a", "b", "" and the empty last part is dropped, leaving two
    // lines; "a\nb" keeps both.
    if (texto.endsWith(u'\n'))
        linhas.removeLast();
    adicionar(std::move(linhas));
}

void VisaoDoLog::setPlainText(const QString& texto)
{
    // clear bumps the generation, so layouts of the old text still in flight are dropped.
    clear();
    if (!texto.isEmpty())
        appendPlainText(texto);
}

void VisaoDoLog::clear()
{
    // Every result already asked for now carries an old generation, and receber discards it.
    m_geracao->fetch_add(1);
    m_linhas.clear();
    m_exibidas = 0;
    m_emDiaAte = 0;
    m_pedidas = 0;
    // A single 0: no shown lines and zero rows in all, which ajustarBarra reads through back().
    m_acumulado.assign(1, 0);
    // An anchor of -1 means no selection.
    m_ancora = m_ponta = -1;
    ajustarBarra(false);
    viewport()->update();
}

QString VisaoDoLog::toPlainText() const
{
    QString texto;
    // Lines are joined by single line breaks with none after the last; carriage returns dropped on
    // adding are not put back.
    for (size_t i = 0; i < m_linhas.size(); ++i) {
        if (i > 0)
            texto += u'\n';
        texto += m_linhas[i].texto;
    }
    return texto;
}

QString VisaoDoLog::ultimaLinha() const
{
    return m_linhas.empty() ? QString() : m_linhas.back().texto;
}

bool VisaoDoLog::emDia() const
{
    // True only once layouts of the current generation have reached every line; adding lines or a
    // new width makes it false until they arrive.
    return m_emDiaAte == quantidadeLinhas();
}

void VisaoDoLog::tomarFonte()
{
    // The raw font draws the glyph runs, the description is what travels to the layout thread, and
    // the row height is kept at 1 or more because fileirasVisiveis divides by it.
    m_fonteCrua = QRawFont::fromFont(font());
    m_descricaoFonte = font().toString();
    m_alturaFileira = std::max(1, QFontMetrics(font()).lineSpacing());
}

void VisaoDoLog::adicionar(QStringList linhas)
{
    // New lines start at the old count, and layouts are asked only from there.
    const int primeira = quantidadeLinhas();
    for (QString& texto : linhas) {
        // A carriage return ends a line as the tools on other systems write it.
        if (texto.endsWith(u'\r'))
            texto.chop(1);
        // A new line has an empty layout until receber fills it.
        m_linhas.push_back({std::move(texto), {}});
    }
    // The signal goes out before any layout comes back, so a listener sees the lines counted but
    // not yet shown.
    pedirDisposicao(primeira);
    emit linhasAcrescentadas();
}

void VisaoDoLog::pedirDisposicao(int primeira)
{
    // Until the view has its width, nothing is laid out: resizeEvent asks again.
    if (m_largura < 0)
        return;
    // Every request of this call carries the generation current now, so one later bump makes all
    // of them stale at once.
    const quint64 geracao = m_geracao->load();
    // Starting at the larger of primeira and m_pedidas keeps a line from being sent twice.
    // Example: 130 lines with none sent give requests for 0-63, 64-127 and 128-129.
    for (int de = std::max(primeira, m_pedidas); de < quantidadeLinhas(); de += kLinhasPorPedido) {
        const int ate = std::min(quantidadeLinhas(), de + kLinhasPorPedido);
        QStringList textos;
        textos.reserve(ate - de);
        for (int i = de; i < ate; ++i)
            textos.append(m_linhas[size_t(i)].texto);
        // The texts, font description, width and generation are captured into the lambda, so the
        // layout thread reads none of the view's members.
        QMetaObject::invokeMethod(
            m_diagramador,
            [diagramador = m_diagramador, geracao, fonte = m_descricaoFonte, largura = m_largura,
             de, textos = std::move(textos)] {
                diagramador->dispor(geracao, fonte, largura, de, textos);
            },
            Qt::QueuedConnection);
    }
    // Everything up to the present count has now been sent, lines sent earlier included.
    m_pedidas = quantidadeLinhas();
}

void VisaoDoLog::redisporTudo()
{
    // The bump makes every queued or running request stale before all lines are asked again from
    // 0; m_exibidas is kept, so old layouts stay on screen until replaced.
    m_geracao->fetch_add(1);
    m_emDiaAte = 0;
    m_pedidas = 0;
    pedirDisposicao(0);
}

void VisaoDoLog::receber(quint64 geracao, int primeira, const QList<LinhaDisposta>& linhas)
{
    // One thread lays the requests out in the order they were made: a current one carries on
    // from the last line laid out at this width. Anything else was made for a width, a font or
    // lines the view no longer has.
    if (geracao != m_geracao->load() || primeira != m_emDiaAte ||
        primeira + linhas.size() > quantidadeLinhas())
        return;
    // Read before the range changes, so a view that followed the end keeps following it.
    QScrollBar* barra = verticalScrollBar();
    const bool noFim = barra->value() == barra->maximum();
    // Lines shown already that now take another number of rows move every row after them.
    bool deslocou = false;
    // Example: a shown line that had 1 row and now has 2 pushes every later row down one, so the
    // whole viewport is repainted instead of just the new rows.
    for (qsizetype k = 0; k < linhas.size(); ++k) {
        const int i = primeira + int(k);
        Linha& linha = m_linhas[size_t(i)];
        deslocou = deslocou ||
                   (i < m_exibidas && linha.disposta.fileiras.size() != linhas[k].fileiras.size());
        linha.disposta = linhas[k];
    }
    // The laid-out prefix grows, and the shown prefix never shrinks here.
    m_emDiaAte = primeira + int(linhas.size());
    m_exibidas = std::max(m_exibidas, m_emDiaAte);
    // Only the totals from primeira on change; rows before it stay.
    recontar(primeira);
    // Following the end scrolls by moving what is on screen; only new rows are drawn.
    ajustarBarra(noFim);
    if (deslocou) {
        viewport()->update();
    } else {
        // The rows of the lines received that are in sight.
        const int de = std::max(m_acumulado[size_t(primeira)], barra->value());
        const int ate =
            std::min(m_acumulado[size_t(m_emDiaAte)], barra->value() + fileirasVisiveis() + 1);
        if (de < ate)
            viewport()->update(0, kMargem + (de - barra->value()) * m_alturaFileira,
                               viewport()->width(), (ate - de) * m_alturaFileira);
    }
    emit linhasDispostas();
}

// m_acumulado[i] is the number of rows before line i, and its last entry is the total. Example:
// lines of 1, 3 and 2 rows give 0, 1, 4, 6.
void VisaoDoLog::recontar(int desde)
{
    m_acumulado.resize(size_t(m_exibidas) + 1);
    for (int i = desde; i < m_exibidas; ++i)
        m_acumulado[size_t(i) + 1] =
            m_acumulado[size_t(i)] + int(m_linhas[size_t(i)].disposta.fileiras.size());
}

void VisaoDoLog::ajustarBarra(bool seguirFim)
{
    QScrollBar* barra = verticalScrollBar();
    const int visiveis = fileirasVisiveis();
    barra->setPageStep(visiveis);
    // The maximum is total rows minus one page, so the last row ends at the bottom; with fewer
    // rows than fit, the range is 0 to 0.
    barra->setRange(0, std::max(0, m_acumulado.back() - visiveis));
    // Setting the value can call scrollContentsBy, which moves the pixels already drawn.
    if (seguirFim)
        barra->setValue(barra->maximum());
}

qreal VisaoDoLog::larguraTexto() const
{
    // Width inside both margins, at least 1, so a collapsed view still has a positive layout
    // width.
    return std::max(1, viewport()->width() - 2 * kMargem);
}

int VisaoDoLog::fileirasVisiveis() const
{
    // Only whole rows count, so a part row at the bottom is left out; at least 1.
    return std::max(1, (viewport()->height() - 2 * kMargem) / m_alturaFileira);
}

// Example with m_acumulado 0, 1, 4, 6 and three shown lines: for row 2, upper_bound over 0, 1, 4
// stops at the 4, index 2, so the line is 1; rows past the end give the last line. With no shown
// lines the range is empty and the result is -1, which paintEvent takes as nothing to draw.
int VisaoDoLog::linhaDaFileira(int fileira) const
{
    // The last shown line whose first row is at or before fileira.
    const auto fim = m_acumulado.begin() + m_exibidas;
    const auto depois = std::upper_bound(m_acumulado.begin(), fim, fileira);
    return int(depois - m_acumulado.begin()) - 1;
}

int VisaoDoLog::linhaEm(int y) const
{
    if (m_exibidas == 0)
        return -1;
    // floor keeps a y inside the top margin at a negative row instead of rounding toward zero: y =
    // 0 with a margin of 4 and rows of 16 gives -1, then raised to 0.
    const int fileira =
        verticalScrollBar()->value() + int(std::floor(double(y - kMargem) / m_alturaFileira));
    // A point below the last row maps to the last shown line.
    return std::clamp(linhaDaFileira(std::max(0, fileira)), 0, m_exibidas - 1);
}

bool VisaoDoLog::selecionada(int linha) const
{
    // Both ends count, whichever order the anchor and end are in.
    return m_ancora >= 0 && linha >= std::min(m_ancora, m_ponta) &&
           linha <= std::max(m_ancora, m_ponta);
}

void VisaoDoLog::paintEvent(QPaintEvent* evento)
{
    QPainter pintor(viewport());
    const QRect area = evento->rect();
    const int primeiraFileira = verticalScrollBar()->value();
    // The line holding the first visible row; fileira becomes how many of its rows lie above the
    // view.
    int linha = linhaDaFileira(primeiraFileira);
    if (linha < 0)
        return;
    int fileira = primeiraFileira - m_acumulado[size_t(linha)];
    const QPalette& cores = palette();
    // drawText takes a baseline, so a text row is moved down by the ascent, while glyph runs are
    // drawn from the row's top with the positions they came with.
    const qreal ascendente = QFontMetricsF(font()).ascent(); // for rows drawn from their text
    QGlyphRun corrida;
    corrida.setRawFont(m_fonteCrua);
    // Stops at the end of the shown prefix or below the area to paint; every line after the first
    // starts at its row 0.
    for (int y = kMargem; linha < m_exibidas && y < area.bottom() + 1; ++linha, fileira = 0) {
        const Linha& atual = m_linhas[size_t(linha)];
        const bool marcada = selecionada(linha);
        for (; fileira < atual.disposta.fileiras.size() && y < area.bottom() + 1;
             ++fileira, y += m_alturaFileira) {
            // Rows above the area to paint are skipped but still move y down.
            if (y + m_alturaFileira <= area.top())
                continue;
            if (marcada)
                pintor.fillRect(QRect(0, y, viewport()->width(), m_alturaFileira),
                                cores.brush(QPalette::Highlight));
            pintor.setPen(cores.color(marcada ? QPalette::HighlightedText : QPalette::Text));
            const LinhaDisposta::Fileira& f = atual.disposta.fileiras[fileira];
            // A row marked outraFonte is drawn as its slice of the line's text in the widget font;
            // otherwise its glyphs are drawn with the raw font, and a row with no glyphs draws
            // only its highlight.
            if (f.outraFonte) {
                pintor.setFont(font());
                pintor.drawText(QPointF(kMargem, y + ascendente),
                                atual.texto.mid(f.inicio, f.tamanho));
            } else if (!f.glifos.isEmpty()) {
                corrida.setGlyphIndexes(f.glifos);
                corrida.setPositions(f.posicoes);
                pintor.drawGlyphRun(QPointF(kMargem, y), corrida);
            }
        }
    }
}

void VisaoDoLog::resizeEvent(QResizeEvent* evento)
{
    QAbstractScrollArea::resizeEvent(evento);
    QScrollBar* barra = verticalScrollBar();
    // Read before ajustarBarra changes the range for the new height.
    const bool noFim = barra->value() == barra->maximum();
    // Only a new width lays lines out again; a new height only changes the page and the range.
    if (larguraTexto() != m_largura) {
        m_largura = larguraTexto();
        redisporTudo();
    }
    ajustarBarra(noFim);
}

void VisaoDoLog::changeEvent(QEvent* evento)
{
    QAbstractScrollArea::changeEvent(evento);
    // Row height is taken anew before the bar is sized, since fileirasVisiveis depends on it; then
    // every line is laid out with the new font.
    if (evento->type() == QEvent::FontChange) {
        tomarFonte();
        ajustarBarra(false);
        redisporTudo();
    }
}

// dy is in rows because the bar counts rows.
void VisaoDoLog::scrollContentsBy(int /*dx*/, int dy)
{
    // The bar counts rows. Whole rows move; the margins stay, and the part-row at the bottom is
    // drawn again.
    const int largura = viewport()->width();
    // Example: height 100, margin 4, rows of 16 give 5 whole rows, 80 pixels moved; the strip from
    // 84 to 100 is repainted.
    const int inteiras = fileirasVisiveis() * m_alturaFileira;
    viewport()->scroll(0, dy * m_alturaFileira, QRect(0, kMargem, largura, inteiras));
    viewport()->update(0, kMargem + inteiras, largura, viewport()->height() - kMargem - inteiras);
}

void VisaoDoLog::mousePressEvent(QMouseEvent* evento)
{
    if (evento->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(evento);
        return;
    }
    const int linha = linhaEm(evento->position().toPoint().y());
    if (linha < 0)
        return;
    // Shift-click extends from the existing anchor; a plain click, or shift with no selection,
    // starts a new selection at that line.
    if (!(evento->modifiers() & Qt::ShiftModifier) || m_ancora < 0)
        m_ancora = linha;
    m_ponta = linha;
    viewport()->update();
}

void VisaoDoLog::mouseMoveEvent(QMouseEvent* evento)
{
    // Only a drag with the left button held after a selection began moves its end.
    if (!(evento->buttons() & Qt::LeftButton) || m_ancora < 0)
        return;
    const int y = evento->position().toPoint().y();
    // Dragging past an edge scrolls a row at a time.
    if (y < 0)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (y >= viewport()->height())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // After an edge scroll, clamping picks the line at that edge.
    const int linha = linhaEm(std::clamp(y, 0, viewport()->height() - 1));
    if (linha >= 0 && linha != m_ponta) {
        m_ponta = linha;
        viewport()->update();
    }
}

void VisaoDoLog::mouseReleaseEvent(QMouseEvent* evento)
{
    // Left releases are taken here; other buttons go on to QAbstractScrollArea.
    if (evento->button() == Qt::LeftButton)
        evento->accept();
    else
        QAbstractScrollArea::mouseReleaseEvent(evento);
}

void VisaoDoLog::keyPressEvent(QKeyEvent* evento)
{
    // Arrows, page keys and every other key go to QAbstractScrollArea, which scrolls.
    if (evento->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (evento->matches(QKeySequence::Copy)) {
        copy();
    } else if (evento->matches(QKeySequence::MoveToStartOfDocument)) {
        verticalScrollBar()->setValue(0);
    } else if (evento->matches(QKeySequence::MoveToEndOfDocument)) {
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    } else {
        QAbstractScrollArea::keyPressEvent(evento);
        return;
    }
    evento->accept();
}

void VisaoDoLog::contextMenuEvent(QContextMenuEvent* evento)
{
    // exec runs the menu modally; Copy is off without a selection and Select all is off when there
    // are no lines.
    QMenu menu(this);
    QAction* copiar = menu.addAction(QStringLiteral("&Copiar"), this, &VisaoDoLog::copy);
    copiar->setShortcut(QKeySequence::Copy);
    copiar->setEnabled(m_ancora >= 0);
    QAction* tudo =
        menu.addAction(QStringLiteral("Selecionar &tudo"), this, &VisaoDoLog::selectAll);
    tudo->setShortcut(QKeySequence::SelectAll);
    tudo->setEnabled(!m_linhas.empty());
    menu.exec(evento->globalPos());
}

QString VisaoDoLog::textoSelecionado() const
{
    if (m_ancora < 0)
        return {};
    QStringList linhas;
    // Whole lines from the lower end to the higher, joined by line breaks.
    for (int i = std::min(m_ancora, m_ponta); i <= std::max(m_ancora, m_ponta); ++i)
        linhas.append(m_linhas[size_t(i)].texto);
    return linhas.join(u'\n');
}

void VisaoDoLog::selectAll()
{
    if (m_linhas.empty())
        return;
    m_ancora = 0;
    m_ponta = quantidadeLinhas() - 1;
    viewport()->update();
}

void VisaoDoLog::copy() const
{
    if (m_ancora >= 0)
        QApplication::clipboard()->setText(textoSelecionado());
}

} // namespace zelt
