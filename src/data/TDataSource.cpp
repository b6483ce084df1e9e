/*
 * Keeps the source's dataset and its ModeloClientDataSet pointed at the same dataset, and signals
 * DataSetAlterado when that dataset changes.
 */
#include "data/TDataSource.h"

#include "data/ModeloClientDataSet.h"
#include "data/TNvClientDataSet.h"

namespace zelt {

TDataSource::TDataSource(QObject* dono, TNvClientDataSet* dataSet)
    : QObject(dono), m_dataSet(dataSet), m_modelo(new ModeloClientDataSet(dataSet, this))
{
}

void TDataSource::SetDataSet(TNvClientDataSet* dataSet)
{
    if (m_dataSet == dataSet)
        return;
    m_dataSet = dataSet;
    m_modelo->SetDataSet(dataSet);
    emit DataSetAlterado();
}

} // namespace zelt
