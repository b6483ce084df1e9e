/*
 * Adapts a TNvClientDataSet to Qt's flat table model. Reads go straight through to the dataset
 * cell by cell; edits use the dataset's own sequence of moving to the row, Edit, setting the field
 * and Post. Dataset signals drive view updates: DadosAlterados and the dataset's destruction reset
 * the whole model, while RegistroAtualAlterado repaints only the current row.
 */
#include "data/ModeloClientDataSet.h"

#include "data/TNvClientDataSet.h"

#include <exception>

namespace zelt {

namespace {

// Float and BCD are handed to editors as text, so a BCD value never passes through a double on its
// way to the editor and back.
bool editadoComoTexto(TipoCampo tipo)
{
    return tipo == TipoCampo::Float || tipo == TipoCampo::BCD;
}

} // namespace

ModeloClientDataSet::ModeloClientDataSet(TNvClientDataSet* dataSet, QObject* dono)
    : QAbstractTableModel(dono)
{
    SetDataSet(dataSet);
}

void ModeloClientDataSet::SetDataSet(TNvClientDataSet* dataSet)
{
    // The reset brackets the swap so views stop reading the old dataset before m_dataSet changes;
    // every connection from the old dataset to this model is dropped first.
    beginResetModel();
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (dataSet) {
        connect(dataSet, &TNvClientDataSet::DadosAlterados, this, &ModeloClientDataSet::reiniciar);
        connect(dataSet, &TNvClientDataSet::RegistroAtualAlterado, this,
                &ModeloClientDataSet::linhaAtualMudou);
        // A reset on destruction makes views drop the rows of a dataset that no longer exists.
        connect(dataSet, &QObject::destroyed, this, &ModeloClientDataSet::reiniciar);
    }
    endResetModel();
}

void ModeloClientDataSet::reiniciar()
{
    // The dataset has already changed: views must read everything again.
    beginResetModel();
    endResetModel();
}

void ModeloClientDataSet::linhaAtualMudou()
{
    // RecNo is 1-based; below 1 there is no current row to repaint.
    if (!m_dataSet || m_dataSet->RecNo() < 1 || columnCount() == 0)
        return;
    const int linha = m_dataSet->RecNo() - 1;
    emit dataChanged(index(linha, 0), index(linha, columnCount() - 1));
}

int ModeloClientDataSet::rowCount(const QModelIndex& pai) const
{
    // A valid parent gives 0 so that no cell has children and the model stays flat.
    if (pai.isValid() || !m_dataSet)
        return 0;
    return m_dataSet->RecordCount();
}

int ModeloClientDataSet::columnCount(const QModelIndex& pai) const
{
    if (pai.isValid() || !m_dataSet)
        return 0;
    return m_dataSet->FieldCount();
}

QVariant ModeloClientDataSet::data(const QModelIndex& indice, int papel) const
{
    if (!m_dataSet || !indice.isValid())
        return QVariant();
    if (papel == Qt::DisplayRole)
        return m_dataSet->TextoEm(indice.row(), indice.column());
    if (papel == Qt::EditRole) {
        if (editadoComoTexto(m_dataSet->Fields(indice.column())->DataType()))
            return m_dataSet->TextoEm(indice.row(), indice.column());
        return m_dataSet->ValorEm(indice.row(), indice.column());
    }
    return QVariant();
}

QVariant ModeloClientDataSet::headerData(int secao, Qt::Orientation orientacao, int papel) const
{
    if (papel != Qt::DisplayRole || !m_dataSet)
        return QVariant();
    if (orientacao == Qt::Horizontal)
        return secao >= 0 && secao < m_dataSet->FieldCount()
                   ? QVariant(m_dataSet->Fields(secao)->DisplayLabel())
                   : QVariant();
    // The vertical header shows 1-based row numbers: section 0 is labelled 1.
    return secao + 1;
}

Qt::ItemFlags ModeloClientDataSet::flags(const QModelIndex& indice) const
{
    Qt::ItemFlags resultado = QAbstractTableModel::flags(indice);
    // Every field kind except Blob is editable.
    if (m_dataSet && indice.isValid() &&
        m_dataSet->Fields(indice.column())->DataType() != TipoCampo::Blob)
        resultado |= Qt::ItemIsEditable;
    return resultado;
}

bool ModeloClientDataSet::setData(const QModelIndex& indice, const QVariant& valor, int papel)
{
    // Rows past RecordCount are refused before the dataset is touched.
    if (!m_dataSet || !indice.isValid() || papel != Qt::EditRole ||
        indice.row() >= m_dataSet->RecordCount())
        return false;
    TCampo* campo = m_dataSet->Fields(indice.column());
    try {
        // The dataset edits only its current row, so the target row must become current first;
        // RecNo is 1-based, hence row + 1.
        m_dataSet->SetRecNo(indice.row() + 1);
        m_dataSet->Edit();
        // A string for a non-text field goes through SetAsString, so the field parses the regional
        // text that data() gives for Float and BCD in EditRole. Other values go through SetValue.
        if (valor.typeId() == QMetaType::QString && campo->DataType() != TipoCampo::String &&
            campo->DataType() != TipoCampo::Memo)
            campo->SetAsString(valor.toString());
        else
            campo->SetValue(valor);
        m_dataSet->Post();
    } catch (const std::exception&) {
        // The view has no place for the message; the value is simply not taken.
        m_dataSet->Cancel();
        // Cancel has already discarded the pending edit, so the record keeps the values it had
        // before the call.
        return false;
    }
    return true;
}

} // namespace zelt
