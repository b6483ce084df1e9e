#pragma once

#include "mdi/TfMdiChild.h"

#include <QByteArray>
#include <QString>

class QLineEdit;
class QTableView;
class QTextBrowser;

namespace zelt {

class TNvClientDataSet;
class ModeloClientDataSet;

// The application's version history, fetched from the maker's web service for one window and
// shown as a list with the description of the selected version. Versions newer than this
// program's release are painted red.
class TfrmLogAtuAplic : public TfMdiChild
{
    Q_OBJECT
public:
    // Fetches the history at once; an error (network, a malformed reply, "success" false) is
    // raised and no window is left behind.
    TfrmLogAtuAplic(QWidget* dono, const QString& programa, const QString& form);
    ~TfrmLogAtuAplic() override;

    TNvClientDataSet* cdsLog() const { return m_cdsLog; }
    QTableView* dbgLog() const { return m_dbgLog; }
    QTextBrowser* WebBrowser1() const { return m_browser; }
    QLineEdit* edDescAtu() const { return m_edDescAtu; }

    void btFiltrarClick();
    // Shows the description of the record the dataset moved to.
    void cdsLogAfterScroll();
    void dbgLogTitleClick(int coluna);
    // Whether a version is newer than this program's release (third number of its version).
    static bool versaoPosterior(int versao);
    static int releaseDoPrograma();

    // The request the window sends and how it reads the reply (shared with the tests).
    static QByteArray corpoRequisicao(const QString& programa, const QString& form);
    static QString enderecoServico();

private:
    void CarregarVersoes(const QString& programa, const QString& form);
    void ExibirDescricao();

    TNvClientDataSet* m_cdsLog;
    ModeloClientDataSet* m_modelo;
    QTableView* m_dbgLog;
    QTextBrowser* m_browser;
    QLineEdit* m_edDescAtu;
};

} // namespace zelt
