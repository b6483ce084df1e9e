#pragma once

#include "mdi/TfMdiChild.h"
#include "tickets/ConfiguracaoTickets.h"
#include "tickets/TicketRedmine.h"

#include <QList>
#include <QString>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace zelt {

class TNvButton;
class TNvPanelForm;
class TrabalhoFundo;

// "Consultar Ticket": the tickets this installation and user created, read back from the
// tracker (all pages), with their notes and attachments read when a ticket is opened; a note or
// a file can be added, and an attachment is fetched from the tracker and saved where the user
// says. Requests run off the window's thread.
class TfrmPesqRedmine : public TfMdiChild
{
    Q_OBJECT
public:
    TfrmPesqRedmine(QWidget* dono, const QString& nomeEmpresa, const QString& usuario,
                    ConfiguracaoTickets configuracao = ConfiguracaoTickets::dosArquivos());
    ~TfrmPesqRedmine() override;

    // --- components ---
    QGroupBox* grpFiltros;
    QLineEdit* ceIdRedmine;
    QDateEdit* dtCriacaoIni;
    QDateEdit* dtCriacaoFim;
    QComboBox* cbSituacoes;
    QComboBox* cbAssuntoDescricao;
    QLineEdit* edAssuntoDescricao;
    QPushButton* btPesq;
    QTableWidget* dbgRedmine;
    QLabel* lbSituacao;
    TNvButton* bitFechar;
    TNvButton* btAbrirDadosRedmine;
    // ticket dialog
    TNvPanelForm* pfDadosRedmine;
    QLineEdit* edTicket;
    QLineEdit* edDataCriacao;
    QLineEdit* edStatus;
    QLineEdit* edSistema;
    QLineEdit* edDataAtualizacao;
    QLineEdit* edAssunto;
    QPlainTextEdit* mmDescricao;
    QTableWidget* dbgNotas;
    QPlainTextEdit* mmNota;
    QPushButton* btAddNotas;
    QPushButton* btAnexos;
    QPushButton* btFecharDadosRedmine;
    // note dialog
    TNvPanelForm* pfAddNotas;
    QPlainTextEdit* mmAddNotas;
    QPushButton* btGravarNota;
    QPushButton* btFecharAddNotas;
    // attachments dialog
    TNvPanelForm* pfAnexos;
    QTableWidget* dbgAnexos;
    QPushButton* btBaixarAnexo;
    QPushButton* btAddAnexo;
    QPushButton* btFecharAnexos;

    const QList<TicketRedmine>& Tickets() const { return m_tickets; }
    // The current row's ticket (null when the list is empty).
    const TicketRedmine* TicketAtual() const;
    FiltrosTickets Filtros() const;
    TrabalhoFundo* trabalho() const { return m_trabalho; }

    // --- operations ---
    void PesquisarTickets();
    void AtualizarTicket(int id, std::function<void()> depois = {});

    // --- handlers ---
    void FormShow() override;
    void bitFecharClick();
    void btPesqClick();
    void dbgRedmineDblClick();
    void btAbrirDadosRedmineClick();
    void btFecharDadosRedmineClick();
    void btAddNotasClick();
    void pfAddNotasShow();
    void btGravarNotaClick();
    void btFecharAddNotasClick();
    void btAnexosClick();
    void btBaixarAnexoClick();
    void btAddAnexoClick();
    void btFecharAnexosClick();

private:
    void montarTela();
    void montarDadosRedmine();
    void montarAddNotas();
    void montarAnexos();
    void mostrarLista(int idAtual);
    void mostrarTicket();
    void mostrarNota();
    void ocupado(bool sim);
    ApiRedmine api() const;

    QString m_nomeEmpresa;
    QString m_usuario;
    ConfiguracaoTickets m_configuracao;
    TrabalhoFundo* m_trabalho;
    QList<TicketRedmine> m_tickets;
    bool m_mostrada = false;
};

// Background of a grid row by status (an invalid colour: the grid's own).
QColor corSituacao(int statusId);

} // namespace zelt
