/*
 * Turns each requested log line into rows of glyph indexes and positions for one width, on the
 * thread this object runs on, and sends every line back in one disposto signal. dispor rebuilds
 * the font only when its description differs from the last request's. It checks the shared
 * generation before each line and drops the whole request once that generation differs. It hands
 * each line to disporCom, which wraps it with QTextLayout and collects the glyph runs of every
 * row.
 */
#include "widgets/DiagramadorDoLog.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>

namespace zelt {

namespace {

// Raw fonts match by family, style and pixel size; a run in any other font sends its row to be
// drawn from text.
bool mesmaFonte(const QRawFont& a, const QRawFont& b)
{
    return a.familyName() == b.familyName() && a.styleName() == b.styleName() &&
           a.pixelSize() == b.pixelSize();
}

LinhaDisposta disporCom(const QString& texto, const QFont& fonte, const QRawFont& daVisao,
                        qreal largura)
{
    QTextLayout layout(texto, fonte);
    QTextOption opcao;
    opcao.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opcao);
    // The layout is discarded once its glyphs are read, so nothing is cached for it.
    layout.setCacheEnabled(false);
    layout.beginLayout();
    for (;;) {
        QTextLine linha = layout.createLine();
        if (!linha.isValid())
            break;
        linha.setLineWidth(largura);
    }
    layout.endLayout();

    LinhaDisposta disposta;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine linha = layout.lineAt(i);
        LinhaDisposta::Fileira fileira;
        fileira.inicio = linha.textStart();
        fileira.tamanho = linha.textLength();
        // Subtracting the row's top from each glyph position makes the positions relative to the
        // row's top left corner, as LinhaDisposta promises.
        const QPointF origem(0, linha.y());
        for (const QGlyphRun& corrida : linha.glyphRuns()) {
            if (!mesmaFonte(corrida.rawFont(), daVisao)) {
                fileira.outraFonte = true;
                // A row with a foreign glyph keeps none of the glyphs gathered from its earlier
                // runs, since it is drawn wholly from its text.
                fileira.glifos.clear();
                fileira.posicoes.clear();
                break;
            }
            fileira.glifos += corrida.glyphIndexes();
            for (const QPointF& posicao : corrida.positions())
                fileira.posicoes.append(posicao - origem);
        }
        disposta.fileiras.append(std::move(fileira));
    }
    // If the layout gives no line, one empty row keeps fileiras non-empty.
    if (disposta.fileiras.isEmpty())
        disposta.fileiras.append(LinhaDisposta::Fileira{});
    return disposta;
}

} // namespace

void DiagramadorDoLog::dispor(quint64 geracao, const QString& descricaoFonte, qreal largura,
                              int primeira, const QStringList& textos)
{
    if (descricaoFonte != m_descricaoFonte) {
        m_descricaoFonte = descricaoFonte;
        m_fonte.fromString(descricaoFonte);
        m_daVisao = QRawFont::fromFont(m_fonte);
    }
    QList<LinhaDisposta> linhas;
    linhas.reserve(textos.size());
    for (const QString& texto : textos) {
        // Once the generation differs, nothing is emitted, not even the lines already laid out.
        if (m_geracaoAtual->load(std::memory_order_relaxed) != geracao)
            return; // the view has moved on
        linhas.append(disporCom(texto, m_fonte, m_daVisao, largura));
    }
    emit disposto(geracao, primeira, linhas);
}

} // namespace zelt
