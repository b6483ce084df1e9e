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
    const auto* barra = qstyleoption_cast<const QStyleOptionProgressBar*>(opcao);
    if (elemento != CE_ProgressBar || !barra) {
        QProxyStyle::drawControl(elemento, opcao, pintor, widget);
        return;
    }
    // The bar's parts as the common style lays them out, with their places found once: finding
    // them measures the bar's text, and each band would measure it again. The groove and the
    // chunk go in bands; the text, which no fill of the pool's size draws, goes on top once.
    QStyleOptionProgressBar parte = *barra;
    const QRect sulco = subElementRect(SE_ProgressBarGroove, barra, widget);
    const QRect conteudo = subElementRect(SE_ProgressBarContents, barra, widget);
    emFaixas(pintor, opcao->rect, Qt::Vertical, kLarguraFaixaBarra, [&](QPainter* p) {
        parte.rect = sulco;
        QProxyStyle::drawControl(CE_ProgressBarGroove, &parte, p, widget);
        parte.rect = conteudo;
        QProxyStyle::drawControl(CE_ProgressBarContents, &parte, p, widget);
    });
    if (barra->textVisible) {
        parte.rect = subElementRect(SE_ProgressBarLabel, barra, widget);
        QProxyStyle::drawControl(CE_ProgressBarLabel, &parte, pintor, widget);
    }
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
