#pragma once

#include <QObject>
#include <QPointer>

namespace zelt {

class ModeloClientDataSet;
class TNvClientDataSet;

// A window's link between a dataset and the views that show it: the views show the model, the
// model follows whatever dataset the source holds (none: an empty view). Reports detach a
// window's sources while they reorder the datasets and attach them again afterwards.
class TDataSource : public QObject
{
    Q_OBJECT

public:
    explicit TDataSource(QObject* dono = nullptr, TNvClientDataSet* dataSet = nullptr);

    TNvClientDataSet* DataSet() const { return m_dataSet; }
    void SetDataSet(TNvClientDataSet* dataSet);
    ModeloClientDataSet* modelo() const { return m_modelo; }

signals:
    void DataSetAlterado();

private:
    QPointer<TNvClientDataSet> m_dataSet;
    ModeloClientDataSet* m_modelo;
};

} // namespace zelt
