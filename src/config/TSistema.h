#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QObject;
class QWidget;

namespace zelt {

class TCRSQLConnection;
struct ChaveErp;

// The session context: the single source of the installation's settings (read from
// Parametros.ini once, at first use), of the signed-in user and of the six database connections.
class TSistema
{
public:
    // Name of the configuration file in the program folder.
    static QString caminhoParametrosIni();

    ~TSistema();
    TSistema(const TSistema&) = delete;
    TSistema& operator=(const TSistema&) = delete;

    // --- session ---
    QString Usuario;
    QString Grupos;
    bool ModoConsulta = false;
    QString NomeEmpresa;

    // --- settings read at creation ---
    QString TipoBanco;
    QString VersaoFirebird;
    QString ChaveSenha;
    QString SenhaBanco;
    QString BancoPrincipal;
    QString BancoPrincipalIni;
    QString BancoFabrica;
    QString BancoCep;
    QString BancoCatalogo;
    QString BancoXml;
    QString BancoConsulta;
    QString HostServidorAcesso; // [ZELTSERVER] HOST

    // --- connections (CriarConexoes) ---
    TCRSQLConnection* ConexaoPrincipal = nullptr;
    TCRSQLConnection* ConexaoConsulta = nullptr;
    TCRSQLConnection* ConexaoCep = nullptr;
    TCRSQLConnection* ConexaoFabrica = nullptr;
    TCRSQLConnection* ConexaoCatalogo = nullptr;
    TCRSQLConnection* ConexaoXml = nullptr;

    QPointer<QWidget> FormPrincipal;
    QString SiglaRepresentante;
    QString FormatoContaContabil;

    // --- values kept for the business modules ---
    // Value of an ERP-only key as stored (text, int, double or bool); an invalid QVariant for a
    // key that is not one of them. A key the modules read twice answers with its first reading.
    QVariant valorErp(const QString& secao, const QString& chave) const;
    // A whole section kept as key=value lines.
    QStringList secaoErp(const QString& secao) const;

    // --- database layer ---
    void CriarConexoes();
    void ConfigurarConexoes();
    void FecharConexoes();
    void ConfigurarConexaoDevart(TCRSQLConnection& conexao, const QString& caminho,
                                 const QString& senha) const;
    bool UsaFirebird3() const;
    void CarregarNomeEmpresa();
    // Creates the session's shared data modules anew (the access layer registers how).
    void CriarDataModules();
    static void definirCriacaoDataModules(std::function<void(TSistema&)> criar);

    // --- services ---
    QDateTime DataHoraServidor();
    QDate DataServidor();
    QString VersaoBancoServidor();
    // Version of a file in the program folder; atual is returned when the file has none.
    QString VersaoArquivo(const QString& nomeArquivo, const QString& atual = {}) const;
    QString LerIni(const QString& secao, const QString& chave) const;
    void LigarComponentesForm(QObject* janela);
    void LigarComponentesModulo(QObject* modulo);
    bool CatalogoConfigurado() const;
    bool XmlConfigurado() const;
    bool EmpresaEspecial() const;
    void Alerta(const QString& texto) const;
    void Erro(const QString& texto) const;
    QString ValorPorExtenso(const QString& modo, double valor) const;

    // --- system parameters (table PARAM of the main database) ---
    // The value, or empty text when there is no row. A database error shows the PARAM error box
    // and is raised again.
    QString LerParametro(const QString& grupo, const QString& parametro);
    // Inserts the row when there is none, otherwise updates its value.
    void GravarParametro(const QString& grupo, const QString& parametro, const QString& valor);
    // The value as an integer: 0 when empty, blank or not an integer.
    int LerParametroInteiro(const QString& grupo, const QString& parametro);

    // The branches the signed-in user may work for (a new list; empty when none). The access
    // layer provides them; without it the list is empty.
    QStringList FiliaisUsuario();
    using FonteFiliais = std::function<QStringList(const QString& usuario)>;
    static void definirFonteFiliais(FonteFiliais fonte);

    // Replaces the main and catalogue paths and the password from an access server, while the
    // context is created. The access layer installs it; without it a configured [ZELTSERVER]
    // HOST cannot be honoured and creation fails with a clear message.
    using RamoServidorAcesso = std::function<void(TSistema&)>;
    static void definirRamoServidorAcesso(RamoServidorAcesso ramo);

    // Drops the process's session context so that the next SistemaAtual() reads the file again
    // (tests, and a new sign-in after the file changed).
    static void descartarAtual();
    // The session context when it exists, without creating it.
    static TSistema* atualSeExistir();

private:
    TSistema();
    void ler();
    friend TSistema& SistemaAtual();

    std::vector<std::unique_ptr<TCRSQLConnection>> m_conexoes;
    QList<QVariant> m_valoresErp; // parallel to chavesErp()
    QList<QStringList> m_secoesErp;
};

// The session context, created on first call; when creation fails the error propagates and the
// next call tries again.
TSistema& SistemaAtual();

} // namespace zelt
