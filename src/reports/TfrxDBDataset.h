#pragma once

#include "data/TNvClientDataSet.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace zelt {

// A dataset a window offers its reports besides the main one, under the name the report knows it
// by (UserName). Placed as a child of the window, where the report module looks for it.
class TfrxDBDataset : public QObject
{
    Q_OBJECT

public:
    TfrxDBDataset(QObject* dono, const QString& userName, TNvClientDataSet* dataSet)
        : QObject(dono), UserName(userName), m_dataSet(dataSet)
    {
    }

    QString UserName;
    TNvClientDataSet* DataSet() const { return m_dataSet; }
    void SetDataSet(TNvClientDataSet* dataSet) { m_dataSet = dataSet; }

private:
    QPointer<TNvClientDataSet> m_dataSet;
};

} // namespace zelt
