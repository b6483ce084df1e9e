#pragma once

#include <QImage>
#include <QWidget>

namespace zelt {

// Frozen backdrop over a busy window: a still picture of the window as it looked when asked,
// optionally lightened or contrasted, covering the window's whole area and following its size.
class TNvBackgroundPanel : public QWidget
{
    Q_OBJECT
public:
    // The owner window is the panel's parent.
    explicit TNvBackgroundPanel(QWidget* dono);

    // Takes the picture of the owner now, applies the lighten effect when clarear is not 0 and
    // then the contrast effect when contraste is not 0, covers the owner and shows it.
    void Capturar(int clarear, int contraste);

    // The picture shown (null before the first capture).
    const QImage& Imagem() const { return m_imagem; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;

private:
    QImage m_imagem;
};

} // namespace zelt
