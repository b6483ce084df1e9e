#pragma once

#include "widgets/LayoutBotao.h"

#include <QImage>
#include <QToolButton>

namespace zelt {

// Tool-bar button that carries its own PNG picture and draws it beside its caption in full
// colour in every state (a disabled caption is drawn engraved). The frame is the style's tool
// button frame (raised when the mouse is over it, sunken when pressed or checked). Without a
// picture it is a plain QToolButton.
class TNvSpeedButton : public QToolButton
{
    Q_OBJECT
public:
    explicit TNvSpeedButton(QWidget* pai = nullptr);

    const QImage& Icon() const { return m_icon; }
    void SetIcon(const QImage& imagem);

    TButtonLayout Layout() const { return m_layout; }
    void SetLayout(TButtonLayout layout);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    QSize tamanhoTexto() const;

    QImage m_icon;
    TButtonLayout m_layout = TButtonLayout::blGlyphLeft;
    int m_spacing = 4;
};

} // namespace zelt
