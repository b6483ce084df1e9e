/*
 * Keeps search-window entries in insertion order and finds one by kind with a linear scan.
 */
#include "widgets/TNvConfigPesq.h"

namespace zelt {

TNvConfigPesq::TNvConfigPesq(QObject* dono) : QObject(dono) {}

TNvConfigPesqItem& TNvConfigPesq::Add(const TNvConfigPesqItem& item)
{
    m_items.append(item);
    // The reference points into the list, so it lasts only until the list next grows.
    return m_items.last();
}

TNvConfigPesqItem& TNvConfigPesq::Add(int tipo, const QString& classeJanela,
                                      const QString& campoChave, const QString& nomeGrid,
                                      std::function<QWidget*(QWidget*)> criarJanela)
{
    return Add(TNvConfigPesqItem{tipo, classeJanela, campoChave, nomeGrid, std::move(criarJanela)});
}

const TNvConfigPesqItem* TNvConfigPesq::Find(int tipo) const
{
    for (const TNvConfigPesqItem& item : m_items) {
        if (item.Tipo == tipo)
            return &item;
    }
    return nullptr;
}

} // namespace zelt
