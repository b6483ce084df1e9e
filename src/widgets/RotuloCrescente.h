#pragma once

#include <QLabel>
#include <QSet>

namespace zelt {

// A label whose text changes often and whose width never shrinks: a text that does not fit
// widens it once. Its size is fixed, so a new text repaints the label alone and lays out nothing
// else. Measuring a text lays it out, which cost as much as the rest of a progress refresh: each
// shape of the text (its digits as zeros; the suite's fonts give all digits one width) is
// measured once.
class RotuloCrescente : public QLabel
{
public:
    // Sized for modelo, the widest text usually shown; shows no text.
    explicit RotuloCrescente(const QString& modelo, QWidget* dono = nullptr);

    void definirTexto(const QString& texto);

private:
    QSet<QString> m_formasMedidas;
};

} // namespace zelt
