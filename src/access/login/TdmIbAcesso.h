#pragma once

#include "access/login/TdmAcesso.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace zelt {

class TCRSQLConnection;
class TNvClientDataSet;
class TNvSQLQuery;

// The access database module of the suite's Firebird databases: the base's queries plus the
// menu tables, the sign-in log and a second connection, connUser, to the "user" database
// (configured, never opened here).
class TdmIbAcesso : public TdmAcesso
{
    Q_OBJECT
public:
    explicit TdmIbAcesso(QObject* dono = nullptr);
    ~TdmIbAcesso() override;

    TCRSQLConnection* connUser() const { return m_connUser; }

    // --- set-up ---
    void ConfigurarConexoesServidor();
    void ConfigurarConexoesDevart(const QString& caminhoAcesso, const QString& caminhoUser);
    void ConfigurarConexoesInterbase(const QString& caminhoAcesso, const QString& caminhoUser);
    // The server's access database, asked again before every connection of connLogin.
    void antesDeConectarLogin();

    // --- operations ---
    bool TabelaMenuExiste();
    void PrepararTabelaLogin();
    bool TabelasMenuExistem() override;
    void IncluirGrupoMenu(const QString& grupo, const QString& usuario) override;
    void ExcluirGrupoMenu(const QString& grupo, const QString& usuario) override;
    void IncluirOpcaoMenu(const QString& grupo, const QString& usuario,
                          const QString& opcao) override;
    void ExcluirOpcaoMenu(const QString& grupo, const QString& usuario,
                          const QString& opcao) override;
    std::unique_ptr<TNvClientDataSet> OpcoesDoUsuario(const QString& usuario) override;
    // Each value is cut to its LOGIN column's declared length.
    void RegistrarLogin(const QString& usuario, const QString& privilegio, const QString& ip,
                        const QString& computador) override;
    bool TemBancoAlternativo() override;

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

    TCRSQLConnection* m_connUser;
    TNvSQLQuery* m_sqlTabExiste;
    TNvSQLQuery* m_sqlCampoExiste;
    TNvSQLQuery* m_sqlLogin;
    TNvClientDataSet* m_cdsGruposMenu;
    TNvClientDataSet* m_cdsOpcoesMenu;
};

} // namespace zelt
