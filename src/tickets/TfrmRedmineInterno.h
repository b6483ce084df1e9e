#pragma once

#include "mdi/TfMdiChild.h"
#include "tickets/ConfiguracaoTickets.h"
#include "tickets/DocumentoTicket.h"
#include "tickets/ListasTarefa.h"

#include <QList>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace zelt {

class TNvButton;
class TNvPanelForm;
class TrabalhoFundo;

// What the task's description says about the customer's database.
struct ContextoBancoTarefa
{
    QString bancoPrincipal;
    QString chaveSenha;
    QString versaoFirebird;
    QString ipLocal;
    // The session's values (the server's version is asked from the database).
    static ContextoBancoTarefa daSessao();
};

// "Enviar Tarefa Redmine": the support staff's internal task on the maker's support project,
// written with the staff member's own tracker key (Segredos.ini, or a login for this window
// only), assigned to a member of the project, with the customer's database in its description
// and a picture of the program's main window. Requests run off the window's thread.
class TfrmRedmineInterno : public TfMdiChild
{
    Q_OBJECT
public:
    TfrmRedmineInterno(
        QWidget* dono, const QString& classePrincipal, const QString& caminhoTela,
        ConfiguracaoTickets configuracao = ConfiguracaoTickets::dosArquivos(),
        QString chave = chaveInternaSalva(),
        std::function<ContextoBancoTarefa()> contextoBanco = &ContextoBancoTarefa::daSessao);
    ~TfrmRedmineInterno() override;

    // --- components ---
    QComboBox* cbUsuario;
    QComboBox* cbProjeto;
    QComboBox* cbTipo;
    QComboBox* cbSituacao;
    QComboBox* cbPrioridade;
    QComboBox* cbAtribuido;
    QLineEdit* dbTitulo;
    QPlainTextEdit* dbDescricao;
    QLineEdit* edCaminhoTela;
    QLineEdit* edTicket;
    QCheckBox* cbAddImgTela;
    QTableWidget* dbgAnexo;
    QPushButton* btAddAnexo;
    QPushButton* btExcluirAnexo;
    QPushButton* btAddImgTxt;
    QPushButton* btAlterarUsuario;
    TNvButton* btAddTarefaRedmine;
    TNvButton* bitFechar;
    // login dialog
    TNvPanelForm* pfLogin;
    QLineEdit* edUsuario;
    QLineEdit* edSenha;
    QPushButton* btLogar;
    QPushButton* btFecharLogin;
    // picture-in-description dialog
    TNvPanelForm* pfAddImgTxt;
    QTableWidget* dbgImgTxt;
    QPushButton* btSelecImgTxt;
    QPushButton* btFecharAddImgTxt;

    const QString& Chave() const { return m_chave; }
    int UsuarioAtual() const { return m_listas.usuarioAtual; }
    const ListasTarefa& Listas() const { return m_listas; }
    const QList<ItemLista>& UsuariosApi() const { return m_usuariosApi; }
    const QList<AnexoEnvio>& Anexos() const { return m_anexos; }
    const QString& CaminhoImagem() const { return m_caminhoImagem; }
    int TarefaEnviada() const { return m_tarefaEnviada; }
    TrabalhoFundo* trabalho() const { return m_trabalho; }

    // --- operations ---
    void CapturarTelaPrincipal();
    void CarregarUsuariosApi(std::function<void()> depois);
    void CarregarListas(std::function<void()> depois = {});
    void NovaTarefaInterna();
    void LoginRedmine(const QString& usuario, const QString& senha);
    QString DescricaoTarefa(const QString& texto) const;
    QString EnderecoBanco() const;
    void EnviarTarefaInterna();
    void AdicionarAnexo(const QString& caminho);

    // --- handlers ---
    void FormShow() override;
    void bitFecharClick();
    void btAddTarefaRedmineClick();
    void btAddAnexoClick();
    void btExcluirAnexoClick();
    void btAddImgTxtClick();
    void pfAddImgTxtShow();
    void btSelecImgTxtClick();
    void btFecharAddImgTxtClick();
    void btAlterarUsuarioClick();
    void pfLoginShow();
    void btLogarClick();
    void btFecharLoginClick();

private:
    void montarTela();
    void montarLogin();
    void montarAddImgTxt();
    void mostrarListas();
    void mostrarAnexos();
    void habilitarTarefa(bool habilitar);
    void ocupado(bool sim);

    QString m_classePrincipal;
    ConfiguracaoTickets m_configuracao;
    QString m_chave;
    std::function<ContextoBancoTarefa()> m_contextoBanco;
    TrabalhoFundo* m_trabalho;
    QList<ItemLista> m_usuariosApi;
    ListasTarefa m_listas;
    QList<AnexoEnvio> m_anexos;
    QString m_caminhoImagem;
    bool m_tarefaAberta = false;
    bool m_mostrada = false;
    int m_tarefaEnviada = 0;
};

} // namespace zelt
