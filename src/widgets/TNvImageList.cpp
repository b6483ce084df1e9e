/*
 * Stores image items in order and finds one by action name, comparing names in their normalised
 * form.
 */
#include "widgets/TNvImageList.h"

namespace zelt {

TNvImageList::TNvImageList(QObject* dono) : QObject(dono) {}

TNvImageItem& TNvImageList::Add(const TNvImageItem& item)
{
    m_images.append(item);
    return m_images.last();
}

TNvImageItem& TNvImageList::Add(const QString& acao, const QImage& imagem, const QString& caption,
                                int disableContrast)
{
    return Add(TNvImageItem(acao, imagem, caption, disableContrast));
}

int TNvImageList::IndexOfAction(const QString& acao) const
{
    // The check comes before normalising, so an empty name never matches an item whose action is
    // empty.
    if (acao.isEmpty())
        return -1;
    const QString procurada = TNvImageItem::NormalizarAcao(acao);
    for (int i = 0; i < Count(); ++i) {
        // Both sides are normalised: the items in SetAction, the searched text just above.
        if (m_images[i].Action() == procurada)
            return i;
    }
    return -1;
}

} // namespace zelt
