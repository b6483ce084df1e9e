#pragma once

#include "email/EnvioEmails.h"
#include "email/PesquisaEmail.h"
#include "mdi/TfMdiChild.h"

#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace zelt {

class EditorHtml;
class ModeloClientDataSet;
class TNvButton;
class TNvClientDataSet;
class TNvPanelForm;
class TNvSQLQuery;

// "Enviar Email": collects recipients (customers, suppliers, representatives, typed addresses),
// an HTML message, one attachment, and sends one separate e-mail to each recipient through the
// Gmail API (a stored refresh token), SMTP, or the desktop's mail system. The send runs on a
// worker thread; its log shows each recipient's result as it happens, and it can be cancelled
// between recipients.
class TfrmEnviarEmailPadrao : public TfMdiChild
{
    Q_OBJECT
public:
    explicit TfrmEnviarEmailPadrao(QWidget* dono = nullptr, const QString& caminhoTela = {});
    ~TfrmEnviarEmailPadrao() override;

    // --- components (object names as the suite names them) ---
    QTabWidget* pcPrincipal;
    QCheckBox* cbSomenteComEmail;
    QTableView* DBGrid1;
    QPushButton* btCliente;
    QPushButton* btFornecedor;
    QPushButton* btRepresentante;
    QPushButton* btManual;
    QPushButton* btExcluirEndereco;
    QLineEdit* edAssunto;
    EditorHtml* editor;
    QLineEdit* feArquivo;
    QPushButton* btEnviarEmail; // "Enviar Email": opens the send dialog
    TNvButton* btFechar;
    // The send dialog's panel.
    QWidget* pnEnvio;
    QRadioButton* rbSmtp;
    QRadioButton* rbOutlook;
    QLineEdit* edSenha;
    QPushButton* btnEnviar;
    QPushButton* btnCancelarEnvio;
    QPlainTextEdit* mmLog;
    QPushButton* btnFecharEnvio;
    TNvPanelForm* pfEnvio;

    TNvClientDataSet* cdsEnderecos() const { return m_cdsEnderecos; }
    TNvClientDataSet* cdsOutlook() const { return m_cdsOutlook; }
    // The parameter group of the SMTP settings ("SMTP").
    QString GrupoSmtp = QStringLiteral("SMTP");

    void DefinirCorpoHtml(const QString& html);
    QString ObterCorpoHtml() const;
    // Adds the address in lower case unless the list holds it; an empty address adds nothing.
    // An address that is not one (a line break, a second address, no "@") is refused with the
    // reason; returns false then.
    bool AdicionarEndereco(const QString& endereco, const QString& tipo);
    // Every address of the kind's table ("Cliente", "Fornecedor", "Representante").
    void AdicionarTodos(const QString& tipo);
    // Checks, then starts the send (returns at once; enviando() says when it ends).
    void EnviarEmails();
    void RegistrarLog(const QString& linha);

    bool enviando() const;
    // The last send's outcome.
    const ResultadoEnvioEmails& ultimoResultado() const { return m_ultimoResultado; }

    // Shows the send dialog ("Envio de Email"); returns when it closes.
    void MostrarEnvio();
    // Shows the window as a normal (not MDI) window, modally (the report module's use).
    int ExibirModal();

    // The modal searches of the address buttons (their default opens PesquisaEmail; tests
    // answer it).
    std::function<std::optional<QString>(const DefinicaoPesquisa&)> pesquisar;

signals:
    void envioTerminado();

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void montarAbaEnviarPara(QWidget* aba);
    void montarAbaEmail(QWidget* aba);
    void montarPainelEnvio();
    void clicarBotaoTipo(const QString& tipo);
    void btManualClick();
    void btExcluirEnderecoClick();
    QString textoBotaoSenha() const;
    std::optional<PedidoEnvioEmails> prepararPedido();
    void envioTerminou(const ResultadoEnvioEmails& resultado);
    void restaurarBotaoEnviar();

    TNvClientDataSet* m_cdsEnderecos;
    TNvClientDataSet* m_cdsOutlook;
    ModeloClientDataSet* m_modeloEnderecos;
    EnvioEmails* m_envio;
    ResultadoEnvioEmails m_ultimoResultado;
    TransporteEmail m_transporteAtual = TransporteEmail::Smtp;
    int m_linhasOutlook = 0;
};

} // namespace zelt
