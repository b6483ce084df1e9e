#include "widgets/TNvBackgroundPanel.h"

#include "widgets/EfeitosImagem.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>

namespace zelt {

TNvBackgroundPanel::TNvBackgroundPanel(QWidget* dono) : QWidget(dono)
{
    setObjectName(QStringLiteral("NvBackgroundPanel"));
    setAutoFillBackground(true);
    hide();
    if (dono)
        dono->installEventFilter(this);
}

void TNvBackgroundPanel::Capturar(int clarear, int contraste)
{
    QWidget* dono = parentWidget();
    if (!dono)
        return;
    // Hidden while the picture is taken, so that a second request starts from the window and
    // not from the earlier backdrop (effects would pile up).
    hide();
    const QPixmap foto = dono->grab();
    QImage imagem = foto.toImage();
    if (clarear != 0)
        imagem = Clarear(imagem, clarear);
    if (contraste != 0)
        imagem = Contrastar(imagem, contraste);
    imagem.setDevicePixelRatio(foto.devicePixelRatio());
    m_imagem = imagem;
    setGeometry(dono->rect());
    raise();
    show();
    update();
}

bool TNvBackgroundPanel::eventFilter(QObject* objeto, QEvent* evento)
{
    // Anchored to the four sides of the owner.
    if (objeto == parentWidget() && evento->type() == QEvent::Resize && isVisible())
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(objeto, evento);
}

void TNvBackgroundPanel::paintEvent(QPaintEvent*)
{
    QPainter pintor(this);
    pintor.drawImage(QPoint(0, 0), m_imagem);
}

} // namespace zelt
