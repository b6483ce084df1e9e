#pragma once

#include "mdi/TfMdiChild.h"
#include "tickets/ConfiguracaoTickets.h"
#include "tickets/DocumentoTicket.h"
#include "widgets/BarraProgresso.h"

#include <QList>
#include <QString>

#include <functional>

class QCheckBox;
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

struct DadosSolicitante
{
    QString nomeCompleto;
    QString email;
};

// Where the requester's name and e-mail live: the signed-in user's row of the access database
// (NOME_COMPLETO_US, EMAIL_US).
struct FonteSolicitante
{
    std::function<DadosSolicitante(const QString& usuario)> ler;
    // Writes both; true when the row changed.
    std::function<bool(const QString& usuario, const DadosSolicitante& dados)> gravar;

    static FonteSolicitante bancoAcesso();
};

// "Cadastro de Ticket": a customer's ticket to the maker's tracker, with the requester's name
// and e-mail (proven by a code the maker's mail service sends), the window's path and the
// program's version, a picture of the program's window and any files attached. Requests run
// off the window's thread; uploads show their progress.
class TfrmCadRedmine : public TfMdiChild
{
    Q_OBJECT
public:
    TfrmCadRedmine(QWidget* dono, const QString& nomeEmpresa, const QString& usuario,
                   const QString& classePrincipal, const QString& caminhoTela,
                   ConfiguracaoTickets configuracao = ConfiguracaoTickets::dosArquivos(),
                   FonteSolicitante fonte = FonteSolicitante::bancoAcesso());
    ~TfrmCadRedmine() override;

    // --- components ---
    QGroupBox* grpSolicitante;
    QLineEdit* edNomeCompleto;
    QLineEdit* edEmailUsuario;
    QPushButton* btAtuCadSolicitante;
    QLineEdit* dbTitulo;
    QPlainTextEdit* dbDescricao;
    QTableWidget* dbgAnexo;
    QPushButton* btAddAnexo;
    QPushButton* btExcluirAnexo;
    QCheckBox* cbEnviarImgTela;
    BarraProgresso* pbEnvio;
    QLabel* lbSituacao;
    TNvButton* bitFechar;
    TNvButton* btAddTarefaRedmine;
    // requester dialog
    TNvPanelForm* pfDadosUsuario;
    QLineEdit* edNomeSolicitante;
    QLineEdit* edSobrenomeSolicitante;
    QLineEdit* edEmailSolicitante;
    QPushButton* btGravarDadosSolicitante;
    QPushButton* btFecharCadSolicitante;
    // e-mail validation dialog
    TNvPanelForm* pfValidarEmail;
    QLabel* lbEmailValidar;
    QLineEdit* edCodValidacaoEmail;
    QPushButton* btValidarEmail;
    QPushButton* btFecharValidarEmail;

    // --- state ---
    const QString& NomeEmpresa() const { return m_nomeEmpresa; }
    const QString& UsuarioSistema() const { return m_usuario; }
    const QString& ClassePrincipal() const { return m_classePrincipal; }
    const QString& NomeCompleto() const { return m_nomeCompleto; }
    const QString& Email() const { return m_email; }
    bool EmailValidado() const { return m_emailValidado; }
    int IdRedmine() const { return m_idRedmine; }
    const QString& CaminhoImagem() const { return m_caminhoImagem; }
    const QList<AnexoEnvio>& Anexos() const { return m_anexos; }
    // The last ticket sent (0 before any).
    int TicketEnviado() const { return m_ticketEnviado; }
    TrabalhoFundo* trabalho() const { return m_trabalho; }

    // --- operations ---
    void CapturarTela();
    void CarregarSolicitante(std::function<void()> depois = {});
    void NovaTarefa();
    void GravarSolicitante(const QString& email, std::function<void(bool ok)> depois = {});
    QString DescricaoTicket(const QString& texto) const;
    void EnviarTarefa();
    void AdicionarAnexo(const QString& caminho);
    void SolicitarCodigo(const QString& email, const QString& nome,
                         std::function<void(bool validado)> depois);

    // --- handlers ---
    void FormShow() override;
    void bitFecharClick();
    void btAddTarefaRedmineClick();
    void btAddAnexoClick();
    void btExcluirAnexoClick();
    void btAtuCadSolicitanteClick();
    void pfDadosUsuarioShow();
    void btGravarDadosSolicitanteClick();
    void btFecharCadSolicitanteClick();
    void pfValidarEmailShow();
    void btValidarEmailClick();
    void btFecharValidarEmailClick();

private:
    void montarTela();
    void montarDadosUsuario();
    void montarValidarEmail();
    void mostrarAnexos();
    void habilitarEnvio(bool habilitar);
    void ocupado(bool sim);

    QString m_nomeEmpresa;
    QString m_usuario;
    QString m_classePrincipal;
    ConfiguracaoTickets m_configuracao;
    FonteSolicitante m_fonte;
    TrabalhoFundo* m_trabalho;
    QString m_nomeCompleto;
    QString m_email;
    bool m_emailValidado = false;
    int m_idRedmine = 0;
    QString m_caminhoImagem;
    QString m_emailEmValidacao;
    QList<AnexoEnvio> m_anexos;
    bool m_tarefaAberta = false;
    bool m_mostrada = false;
    int m_ticketEnviado = 0;
};

} // namespace zelt
