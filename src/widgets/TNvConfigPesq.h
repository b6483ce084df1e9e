#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace zelt {

// One registered search window.
struct TNvConfigPesqItem
{
    int Tipo = 0;         // search kind
    QString ClasseJanela; // class name of the search window
    QString CampoChave;   // key field the search returns
    QString NomeGrid;     // object name of the window's grid
    // Creates the window (stands in for the class reference); may be empty.
    std::function<QWidget*(QWidget* pai)> CriarJanela;
};

// Registry of the search windows that the search widgets open by kind.
class TNvConfigPesq : public QObject
{
    Q_OBJECT
public:
    explicit TNvConfigPesq(QObject* dono = nullptr);

    // Appends an entry; a kind registered twice keeps answering with its first entry.
    TNvConfigPesqItem& Add(const TNvConfigPesqItem& item);
    TNvConfigPesqItem& Add(int tipo, const QString& classeJanela, const QString& campoChave,
                           const QString& nomeGrid,
                           std::function<QWidget*(QWidget*)> criarJanela = {});
    // First entry of that kind; null when none. Valid until the next Add.
    const TNvConfigPesqItem* Find(int tipo) const;

    const QList<TNvConfigPesqItem>& Items() const { return m_items; }
    int Count() const { return int(m_items.size()); }

private:
    QList<TNvConfigPesqItem> m_items;
};

} // namespace zelt
