/*
 * Gives a label a fixed size that never shrinks: it is sized from a model text and widens only
 * when a text of a new digit shape measures wider.
 */
#include "widgets/RotuloCrescente.h"

namespace zelt {

RotuloCrescente::RotuloCrescente(const QString& modelo, QWidget* dono) : QLabel(dono)
{
    setText(modelo);
    // The model text is measured while it is shown, and clear() then leaves that fixed size with
    // no text.
    setFixedSize(sizeHint());
    clear();
}

void RotuloCrescente::definirTexto(const QString& texto)
{
    // Most refreshes change nothing that shows.
    if (text() == texto)
        return;
    setText(texto);
    QString forma = texto;
    // Every digit becomes '0', so "12:05" and "98:47" share one measurement.
    for (QChar& c : forma)
        if (c.isDigit())
            c = u'0';
    if (m_formasMedidas.contains(forma))
        return;
    m_formasMedidas.insert(forma);
    const int largura = sizeHint().width();
    if (largura > minimumWidth())
        setFixedWidth(largura);
}

} // namespace zelt
