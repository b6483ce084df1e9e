#pragma once

#include "reportengine/TabelaMemoria.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace zelt {

class TNvClientDataSet;

// Copies a dataset's visible rows, in its current order, into a table a preparation can read
// from another thread. The copy is made on the dataset's thread in slices between events, so the
// window keeps answering and the preparation starts on the first rows while the rest come.
class CopiaDataSet : public QObject
{
    Q_OBJECT

public:
    explicit CopiaDataSet(TNvClientDataSet* dataSet, QObject* dono = nullptr);
    ~CopiaDataSet() override;

    std::shared_ptr<TabelaMemoria> tabela() const { return m_tabela; }
    // Starts the slices (returns at once).
    void iniciar();
    // Copies everything now (command line, tests).
    void copiarTudo();

private:
    void fatia();
    // Copies row m_proxima and moves on.
    void copiarLinha();

    QPointer<TNvClientDataSet> m_dataSet;
    std::shared_ptr<TabelaMemoria> m_tabela;
    int m_proxima = 0;
    int m_total = 0;
};

} // namespace zelt
