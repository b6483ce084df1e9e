#pragma once

#include "reports/TdmFastReport.h"

#include <QDialog>

class QTableView;
class QStandardItemModel;

namespace zelt {

class TNvButton;

// "Relatórios disponíveis": the reports of a form; "Imprimir" (or a double-click) returns the
// current row's code, "Fechar" returns 0.
class TfrmFastRepSelec : public QDialog
{
    Q_OBJECT

public:
    TfrmFastRepSelec(const QList<LinhaRelatorio>& linhas, QWidget* pai = nullptr);

    int codigoEscolhido() const { return m_codigo; }

    QTableView* dbgRepForm = nullptr;
    TNvButton* btVisualizar = nullptr;
    TNvButton* btDesistir = nullptr;

private:
    void btVisualizarClick();
    void btDesistirClick();

    QList<LinhaRelatorio> m_linhas;
    QStandardItemModel* m_modelo = nullptr;
    int m_codigo = 0;
};

} // namespace zelt
