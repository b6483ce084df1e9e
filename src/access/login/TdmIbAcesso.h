#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace zelt {

class TCRSQLConnection;
class TNvClientDataSet;
class TNvSQLQuery;

// The access database module: the users, groups, menu options, branches and sign-in log of the
// suite, on its own two connections (connLogin to the access database, connUser to the
// "user" database, configured but never opened here).
class TdmIbAcesso : public QObject
{
    Q_OBJECT
public:
    explicit TdmIbAcesso(QObject* dono = nullptr);
    ~TdmIbAcesso() override;

    TCRSQLConnection* connLogin() const { return m_connLogin; }
    TCRSQLConnection* connUser() const { return m_connUser; }
    TNvSQLQuery* sqlUsu() const { return m_sqlUsu; }
    TNvSQLQuery* sqlAux() const { return m_sqlAux; }
    TNvClientDataSet* cdsUsu() const { return m_cdsUsu; }
    TNvClientDataSet* cdsFilialUsu() const { return m_cdsFilialUsu; }

    // --- set-up ---
    void ConfigurarConexoesServidor();
    void ConfigurarConexoesDevart(const QString& caminhoAcesso, const QString& caminhoUser);
    void ConfigurarConexoesInterbase(const QString& caminhoAcesso, const QString& caminhoUser);
    // The server's access database, asked again before every connection of connLogin.
    void antesDeConectarLogin();

    // --- operations ---
    void AtualizarSenhaSuporte(const QString& identificadorEmpresa);
    bool TabelaMenuExiste();
    void PrepararTabelaLogin();
    void AbrirUsuario(const QString& usuario);
    bool TabelasMenuExistem();
    void IncluirGrupoMenu(const QString& grupo, const QString& usuario);
    void ExcluirGrupoMenu(const QString& grupo, const QString& usuario);
    void IncluirOpcaoMenu(const QString& grupo, const QString& usuario, const QString& opcao);
    void ExcluirOpcaoMenu(const QString& grupo, const QString& usuario, const QString& opcao);
    // The user's options: a new dataset with DESC_GRUPO and OPCAO_OP.
    std::unique_ptr<TNvClientDataSet> OpcoesDoUsuario(const QString& usuario);
    void RegistrarLogin(const QString& usuario, const QString& privilegio, const QString& ip,
                        const QString& computador);
    bool TemBancoAlternativo();
    // BD_PRINCIPAL.SENHA of the first row as text (empty when none).
    QString LerBancoAlternativo();
    // The branches of a user (table filial_usuarios), in the list's order.
    QStringList FiliaisDoUsuario(const QString& usuario);
    // The code of a group by its description (0 when none).
    QString CodigoGrupoUsuario(const QString& descricao);

    // Runs the LOGIN creation script: statements separated by ";" (or the terminator set with
    // SET TERM); a statement that fails is skipped. Returns how many failed.
    static int executarScript(TCRSQLConnection& conexao, const QStringList& linhas);
    static QStringList scriptCriacaoLogin();

private:
    // Opens the menu-option rows of one user, menu group (by its text) and option; returns the
    // group's code (0 when the group does not exist).
    int AbrirOpcaoMenu(const QString& grupo, const QString& usuario, const QString& opcao);
    bool tabelaExiste(const QString& tabela);
    bool campoExiste(const QString& tabela, const QString& campo);
    TNvSQLQuery* consulta(const char* nome, const QString& sql, TCRSQLConnection* conexao);

    TCRSQLConnection* m_connLogin;
    TCRSQLConnection* m_connUser;
    TNvSQLQuery* m_sqlUsu;
    TNvClientDataSet* m_cdsUsu;
    TNvSQLQuery* m_sqlBdPrinc;
    TNvSQLQuery* m_sqlTabExiste;
    TNvSQLQuery* m_sqlCampoExiste;
    TNvSQLQuery* m_sqlCodGrupoUsuario;
    TNvSQLQuery* m_sqlAtuSenhaUsuNorvik;
    TNvSQLQuery* m_sqlSenhaUsuNorvik;
    TNvSQLQuery* m_sqlLogin;
    TNvSQLQuery* m_sqlAux;
    TNvClientDataSet* m_cdsFilialUsu;
    TNvClientDataSet* m_cdsGruposMenu;
    TNvClientDataSet* m_cdsOpcoesMenu;
};

} // namespace zelt
