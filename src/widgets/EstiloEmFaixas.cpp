#include "widgets/EstiloEmFaixas.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace zelt {

EstiloEmFaixas::EstiloEmFaixas(QObject* dono)
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{
    setParent(dono);
}

void EstiloEmFaixas::drawComplexControl(ComplexControl controle, const QStyleOptionComplex* opcao,
                                        QPainter* pintor, const QWidget* widget) const
{
    const QRect area = opcao->rect;
    const qreal escala = pintor->device() ? pintor->device()->devicePixelRatioF() : 1.0;
    // The fills count the device's rows, not the widget's.
    const int altura = std::max(1, int(kAlturaFaixa / escala));
    if (area.height() <= altura) {
        QProxyStyle::drawComplexControl(controle, opcao, pintor, widget);
        return;
    }
    // Each band is the whole control drawn on a picture as tall as the band, which bounds every
    // fill, then laid on the painter. Clipping the painter instead would not do: the style sets
    // clips of its own, and its translucent strokes would be drawn once per band.
    for (int topo = area.top(); topo <= area.bottom(); topo += altura) {
        const QRect faixa(area.left(), topo, area.width(),
                          std::min(altura, area.bottom() - topo + 1));
        QImage imagem(faixa.size() * escala, QImage::Format_ARGB32_Premultiplied);
        imagem.setDevicePixelRatio(escala);
        imagem.fill(Qt::transparent);
        {
            QPainter pintorFaixa(&imagem);
            pintorFaixa.setRenderHints(pintor->renderHints());
            pintorFaixa.setFont(pintor->font());
            pintorFaixa.translate(-faixa.topLeft());
            QProxyStyle::drawComplexControl(controle, opcao, &pintorFaixa, widget);
        }
        pintor->drawImage(faixa.topLeft(), imagem);
    }
}

void EstiloEmFaixas::aplicarAsBarras(QAbstractScrollArea& area)
{
    auto* estilo = new EstiloEmFaixas(&area);
    area.verticalScrollBar()->setStyle(estilo);
    area.horizontalScrollBar()->setStyle(estilo);
}

} // namespace zelt
