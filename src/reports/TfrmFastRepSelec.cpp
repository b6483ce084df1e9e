/*
 * Modal dialog that lists the report rows it is given in a read-only table with single-row
 * selection, and records the code of the chosen row. The constructor copies the rows and fills a
 * three-column item model from them: code, description, and the text for the default flag. It
 * selects the first row when there are any. "Imprimir" or a double-click stores the current row's
 * code and accepts; "Fechar" stores 0 and rejects, so callers read codigoEscolhido() after exec()
 * returns.
 */
#include "reports/TfrmFastRepSelec.h"

#include "widgets/ImagensPadrao.h"
#include "widgets/TNvButton.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

namespace zelt {

TfrmFastRepSelec::TfrmFastRepSelec(const QList<LinhaRelatorio>& linhas, QWidget* pai)
    : QDialog(pai), m_linhas(linhas)
{
    setObjectName(QStringLiteral("frmFastRepSelec"));
    setWindowTitle(QStringLiteral("Relatórios disponíveis"));
    setFixedSize(533, 232);
    setModal(true);
    auto* grupo = new QGroupBox(QStringLiteral(" Selecione o relatório "), this);
    grupo->setGeometry(6, 4, 521, 186);
    dbgRepForm = new QTableView(grupo);
    dbgRepForm->setObjectName(QStringLiteral("dbgRepForm"));
    dbgRepForm->setGeometry(8, 18, 505, 160);
    dbgRepForm->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgRepForm->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgRepForm->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgRepForm->verticalHeader()->hide();
    m_modelo = new QStandardItemModel(0, 3, this);
    m_modelo->setHorizontalHeaderLabels(
        {QStringLiteral("Código"), QStringLiteral("Relatórios"), QStringLiteral("Padrão")});
    // Model rows are appended in the order of m_linhas, so a view row index is the same index in
    // m_linhas as long as the view is not sorted.
    for (const LinhaRelatorio& l : m_linhas) {
        auto* codigo = new QStandardItem(QString::number(l.codigo));
        codigo->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_modelo->appendRow(
            {codigo, new QStandardItem(l.descricao),
             new QStandardItem(TdmFastReport::cdsRepFormPADRAO_RPGetText(l.padrao))});
    }
    dbgRepForm->setModel(m_modelo);
    dbgRepForm->setColumnWidth(0, 39);
    dbgRepForm->setColumnWidth(1, 393);
    dbgRepForm->setColumnWidth(2, 41);
    // Preselecting row 0 lets "Imprimir" work without a click first; with no rows nothing is
    // current and "Imprimir" does nothing.
    if (!m_linhas.isEmpty())
        dbgRepForm->selectRow(0);
    connect(dbgRepForm, &QTableView::doubleClicked, this, [this] { btVisualizarClick(); });

    btVisualizar =
        new TNvButton(QStringLiteral("Imprimir"), &imPadrao(), QStringLiteral("IMPRIMIR"), this);
    btVisualizar->setObjectName(QStringLiteral("btVisualizar"));
    btVisualizar->setGeometry(344, 196, 88, 28);
    btDesistir =
        new TNvButton(QStringLiteral("Fechar"), &imPadrao(), QStringLiteral("FECHAR"), this);
    btDesistir->setObjectName(QStringLiteral("btDesistir"));
    btDesistir->setGeometry(438, 196, 88, 28);
    connect(btVisualizar, &QPushButton::clicked, this, &TfrmFastRepSelec::btVisualizarClick);
    connect(btDesistir, &QPushButton::clicked, this, &TfrmFastRepSelec::btDesistirClick);
}

void TfrmFastRepSelec::btVisualizarClick()
{
    const QModelIndex atual = dbgRepForm->currentIndex();
    // With no current row the dialog stays open and m_codigo keeps its previous value.
    if (!atual.isValid() || atual.row() >= m_linhas.size())
        return;
    m_codigo = m_linhas[atual.row()].codigo;
    accept();
}

void TfrmFastRepSelec::btDesistirClick()
{
    m_codigo = 0;
    reject();
}

} // namespace zelt
