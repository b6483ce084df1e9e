/*
 * Builds image items and holds the one rule by which action names are normalised: upper case in
 * the current locale.
 */
#include "widgets/TNvImageItem.h"

#include <QLocale>

namespace zelt {

TNvImageItem::TNvImageItem(const QString& acao, const QImage& imagem, const QString& caption,
                           int disableContrast)
    : m_caption(caption), m_image(imagem), m_disableContrast(disableContrast)
{
    // Going through SetAction normalises names given to the constructor too.
    SetAction(acao);
}

void TNvImageItem::SetAction(const QString& acao)
{
    m_action = NormalizarAcao(acao);
}

QString TNvImageItem::NormalizarAcao(const QString& acao)
{
    return QLocale().toUpper(acao);
}

} // namespace zelt
