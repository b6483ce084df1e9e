#pragma once

#include "widgets/TNvImageItem.h"

#include <QList>
#include <QObject>

namespace zelt {

// A list of pictures keyed by action name, shared by the buttons of many windows. A button
// reserves Width x Height for the picture whatever the size of the picture itself.
class TNvImageList : public QObject
{
    Q_OBJECT
public:
    explicit TNvImageList(QObject* dono = nullptr);

    QList<TNvImageItem>& Images() { return m_images; }
    const QList<TNvImageItem>& Images() const { return m_images; }
    int Count() const { return int(m_images.size()); }
    bool IndiceValido(int indice) const { return indice >= 0 && indice < Count(); }

    TNvImageItem& Add(const TNvImageItem& item = {});
    TNvImageItem& Add(const QString& acao, const QImage& imagem, const QString& caption = {},
                      int disableContrast = 0);

    // Position of the first item whose action equals the upper-cased text; -1 when none or when
    // the text is empty (an item without action name is never found by name).
    int IndexOfAction(const QString& acao) const;

    int Width() const { return m_width; }
    void SetWidth(int largura) { m_width = largura; }
    int Height() const { return m_height; }
    void SetHeight(int altura) { m_height = altura; }

private:
    QList<TNvImageItem> m_images;
    int m_width = 16;
    int m_height = 16;
};

} // namespace zelt
