#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace zelt {

class TCRSQLConnection;
class TNvClientDataSet;
class TNvSQLQuery;

// The base of the access database modules: the connection to the access database (connLogin),
// the user, branch and group queries every module shares, the upkeep of the support user's
// stored password, and eight operations a module for a particular database overrides. Here
// those eight do nothing: they answer false or no data and change nothing.
class TdmAcesso : public QObject
{
    Q_OBJECT
public:
    explicit TdmAcesso(QObject* dono = nullptr);
    ~TdmAcesso() override;

    TCRSQLConnection* connLogin() const { return m_connLogin; }
    TNvSQLQuery* sqlUsu() const { return m_sqlUsu; }
    TNvSQLQuery* sqlAux() const { return m_sqlAux; }
    TNvClientDataSet* cdsUsu() const { return m_cdsUsu; }
    TNvClientDataSet* cdsFilialUsu() const { return m_cdsFilialUsu; }

    // Keeps the support user's SENHA_US equal to the form derived from the company. Without the
    // daily-code key in Segredos.ini there is nothing to derive it from: the upkeep is skipped.
    void AtualizarSenhaSuporte(const QString& identificadorEmpresa);
    // The stored password form (SENHA_US) of a user as its 30 bytes, whatever character set the
    // column declares; empty when the user or the value is missing.
    QByteArray SenhaArmazenada(const QString& usuario);
    void AbrirUsuario(const QString& usuario);
    // BD_PRINCIPAL.SENHA of the first row as text (empty when none).
    QString LerBancoAlternativo();
    // The branches of a user (table filial_usuarios), in the list's order.
    QStringList FiliaisDoUsuario(const QString& usuario);
    // The code of a group by its description (empty when none).
    QString CodigoGrupoUsuario(const QString& descricao);

    // --- overridable, in this order ---
    virtual bool TabelasMenuExistem();
    virtual void IncluirGrupoMenu(const QString& grupo, const QString& usuario);
    virtual void ExcluirGrupoMenu(const QString& grupo, const QString& usuario);
    virtual void IncluirOpcaoMenu(const QString& grupo, const QString& usuario,
                                  const QString& opcao);
    virtual void ExcluirOpcaoMenu(const QString& grupo, const QString& usuario,
                                  const QString& opcao);
    // The user's options: a new dataset with DESC_GRUPO and OPCAO_OP (none here).
    virtual std::unique_ptr<TNvClientDataSet> OpcoesDoUsuario(const QString& usuario);
    virtual void RegistrarLogin(const QString& usuario, const QString& privilegio,
                                const QString& ip, const QString& computador);
    virtual bool TemBancoAlternativo();

protected:
    TNvSQLQuery* consulta(const char* nome, const QString& sql, TCRSQLConnection* conexao);

private:
    TCRSQLConnection* m_connLogin;
    TNvSQLQuery* m_sqlUsu;
    TNvClientDataSet* m_cdsUsu;
    TNvSQLQuery* m_sqlBdPrinc;
    TNvClientDataSet* m_cdsFilialUsu;
    TNvSQLQuery* m_sqlCodGrupoUsuario;
    TNvSQLQuery* m_sqlAtuSenhaUsuNorvik;
    TNvSQLQuery* m_sqlSenhaUsuNorvik;
    TNvSQLQuery* m_sqlAux;
};

} // namespace zelt
