#include "widgets/EstiloEmFaixas.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProgressBar>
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

void EstiloEmFaixas::emFaixas(QPainter* pintor, const QRect& area, Qt::Orientation corte,
                              int tamanho, const std::function<void(QPainter*)>& desenhar)
{
    const qreal escala = pintor->device() ? pintor->device()->devicePixelRatioF() : 1.0;
    // The fills count the device's pixels, not the widget's.
    const int passo = std::max(1, int(tamanho / escala));
    const bool linhas = corte == Qt::Horizontal;
    if ((linhas ? area.height() : area.width()) <= passo) {
        desenhar(pintor);
        return;
    }
    // Each band is the whole control drawn on an image as large as the band, which bounds every
    // fill, then laid on the painter. Clipping the painter instead would not do: the style sets
    // clips of its own, and its translucent strokes would be drawn once per band.
    const int inicio = linhas ? area.top() : area.left();
    const int fim = linhas ? area.bottom() : area.right();
    for (int de = inicio; de <= fim; de += passo) {
        const int extensao = std::min(passo, fim - de + 1);
        const QRect faixa = linhas ? QRect(area.left(), de, area.width(), extensao)
                                   : QRect(de, area.top(), extensao, area.height());
        QImage imagem(faixa.size() * escala, QImage::Format_ARGB32_Premultiplied);
        imagem.setDevicePixelRatio(escala);
        imagem.fill(Qt::transparent);
        {
            QPainter pintorFaixa(&imagem);
            pintorFaixa.setRenderHints(pintor->renderHints());
            pintorFaixa.setFont(pintor->font());
            pintorFaixa.translate(-faixa.topLeft());
            desenhar(&pintorFaixa);
        }
        pintor->drawImage(faixa.topLeft(), imagem);
    }
}

void EstiloEmFaixas::drawComplexControl(ComplexControl controle, const QStyleOptionComplex* opcao,
                                        QPainter* pintor, const QWidget* widget) const
{
    emFaixas(pintor, opcao->rect, Qt::Horizontal, kAlturaFaixa, [&](QPainter* p) {
        QProxyStyle::drawComplexControl(controle, opcao, p, widget);
    });
}

void EstiloEmFaixas::drawControl(ControlElement elemento, const QStyleOption* opcao,
                                 QPainter* pintor, const QWidget* widget) const
{
    // The bar as a whole; its parts come back here from the style underneath, once per band.
    if (elemento != CE_ProgressBar) {
        QProxyStyle::drawControl(elemento, opcao, pintor, widget);
        return;
    }
    emFaixas(pintor, opcao->rect, Qt::Vertical, kLarguraFaixaBarra, [&](QPainter* p) {
        QProxyStyle::drawControl(elemento, opcao, p, widget);
    });
}

void EstiloEmFaixas::aplicarABarraDeProgresso(QProgressBar& barra)
{
    barra.setStyle(new EstiloEmFaixas(&barra));
}

void EstiloEmFaixas::aplicarAsBarras(QAbstractScrollArea& area)
{
    auto* estilo = new EstiloEmFaixas(&area);
    area.verticalScrollBar()->setStyle(estilo);
    area.horizontalScrollBar()->setStyle(estilo);
}

} // namespace zelt
