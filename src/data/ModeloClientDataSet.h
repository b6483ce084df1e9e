#pragma once

#include <QAbstractTableModel>
#include <QPointer>

namespace zelt {

class TNvClientDataSet;

// A table model over a TNvClientDataSet for Qt's item views: one column per field (header: the
// field's DisplayLabel), one row per visible row in the dataset's order. DisplayRole gives AsString;
// EditRole gives Value(), except for Float and BCD fields, which are edited as their regional
// text. setData moves to the row, edits the field and posts (a value the field refuses
// cancels the edit and returns false). The model resets when the dataset's rows change.
class ModeloClientDataSet : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ModeloClientDataSet(TNvClientDataSet* dataSet, QObject* dono = nullptr);

    TNvClientDataSet* DataSet() const { return m_dataSet; }
    // Shows another dataset (null: none); views read everything again.
    void SetDataSet(TNvClientDataSet* dataSet);

    int rowCount(const QModelIndex& pai = QModelIndex()) const override;
    int columnCount(const QModelIndex& pai = QModelIndex()) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao,
                        int papel = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;
    bool setData(const QModelIndex& indice, const QVariant& valor,
                 int papel = Qt::EditRole) override;

private:
    void reiniciar();
    void linhaAtualMudou();

    QPointer<TNvClientDataSet> m_dataSet;
};

} // namespace zelt
