#pragma once

#include "access/servidor/ConfiguracaoProxy.h"
#include "access/servidor/SegredosServidorAcesso.h"
#include "access/servidor/SelecaoBanco.h"
#include "access/servidor/TBooleanEvent.h"
#include "access/servidor/TCompanyInfo.h"
#include "access/servidor/TDatabaseInfo.h"
#include "access/servidor/TZeltLogin.h"

#include <QObject>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zelt {

class CanalHttp;
class TZeltConnectionThread;
struct PedidoHttp;

// Which system of the suite a client speaks for: chooses the credentials and the "system" code.
enum class SistemaZelt
{
    Zelt = 0,
    Folha = 1,
    PagamentoEscritural = 2,
    CobrancaEscritural = 3
};

// The number the server knows each system by.
int SystemCode(SistemaZelt sistema);

struct OpcoesZeltConnection
{
    int intervaloRefreshMs = 2000; // pause of the worker between two RefreshAccess
    int tempoLeituraMs = 5000;     // a request with no data for this long has failed
};

// Client of the access server (ZeltServer): JSON over HTTP to its REST paths under
// "/services/rest/TAccessMethods/", with basic authentication and packed answers.
//
// Threads. Requests are synchronous for their caller. They run on a channel thread that owns
// the QNetworkAccessManager (see CanalHttp) while the caller waits without an event loop. A
// second thread, the refresh worker, repeats RefreshAccess every intervaloRefreshMs from
// creation until StopRefresh or destruction. One mutex serialises whole requests (the worker's
// and the caller's never overlap); a second one guards the state the worker reads (Offline,
// Companies, CurrentDatabase, CurrentLogin, Host, Sistema, Proxy, Encrypt). Destruction stops
// the worker, aborts the request in flight and joins the worker before anything is freed.
//
// Failures. No operation raises: ListDatabases reports through Offline and an empty list,
// Login through Success false, GetVersion through "1.0.0"; Access and RefreshAccess drop
// errors. Malformed answers (packed or not) count as failed requests.
//
// Secrets. The basic-authentication user and password and the key table come from
// Segredos.ini (SegredosServidorAcesso). When they are missing the client sends nothing that
// needs them and ProblemaConfiguracao() says which keys to fill; callers that must have a server
// show that text (it never holds a secret).
//
// Entries. Companies and their entries are kept until the client is destroyed, so pointers from
// Companies(), CurrentDatabase() and FindDatabases() stay valid across later ListDatabases.
class TZeltConnection : public QObject
{
public:
    explicit TZeltConnection(QObject* owner = nullptr);
    explicit TZeltConnection(const OpcoesZeltConnection& opcoes, QObject* owner = nullptr);
    ~TZeltConnection() override;

    // --- properties ---
    bool Offline() const;

    QString Host() const;
    // "name" or "name:port"; the port is 8080 when missing or not a number.
    void setHost(const QString& host);
    int Port() const;
    QString BaseUrl() const;

    SistemaZelt Sistema() const;
    // Zelt and Folha take the suite's credentials from the settings; the other two keep the
    // credentials the client had.
    void setSistema(SistemaZelt sistema);

    // Copied into every request. Kept by value: the worker reads it on its own thread.
    ConfiguracaoProxy Proxy() const;
    void setProxy(const ConfiguracaoProxy& proxy);

    bool Encrypt() const;
    void setEncrypt(bool encrypt);

    // Empty when the settings this client needs are present; otherwise the text to show.
    QString ProblemaConfiguracao() const;

    // --- server list ---
    TInfoList Companies() const;
    int CompanyCount() const;
    const TCompanyInfo* CompanyAt(int index) const; // nullptr outside 0..CompanyCount()-1

    // An entry of this client's lists, or nullptr.
    const TDatabaseInfo* CurrentDatabase() const;
    void setCurrentDatabase(const TDatabaseInfo* banco);
    // Company of CurrentDatabase (nullptr when there is no current entry).
    const TCompanyInfo* CurrentCompany() const;

    TZeltLogin CurrentLogin() const;

    // The company's entries of that kind and parent, in order; a parent of 0 or less matches
    // any. A null company has none.
    static TDatabaseInfoArray FindDatabases(const TCompanyInfo* company, TDatabaseKind kind,
                                            int parent);
    // The first of FindDatabases; when there is none and fallBack is set, the first entry of
    // that kind with any parent; otherwise nullptr.
    static const TDatabaseInfo* FindDatabase(const TCompanyInfo* company, TDatabaseKind kind,
                                             int parent, bool fallBack);

    // --- requests ---
    void ListDatabases();
    TBooleanEvent Login(const QString& user, const QString& password);
    void Access(const QString& user, const QString& group, const QString& info);
    void RefreshAccess();
    QString GetVersion(const QString& name);

    // Shows the installed selection dialog with the entries of that kind; on OK with an item
    // selected, that entry becomes CurrentDatabase. Cancel when no dialog is installed.
    ResultadoModal SelectDatabase(TDatabaseKind kind);
    // Installed once by the window layer (process-wide, main thread).
    static void definirDialogoSelecao(DialogoSelecaoBanco dialogo);

    // Asks the worker to end after its current request; it never starts again.
    void StopRefresh();
    bool RefreshAtivo() const;

private:
    struct Estado;
    struct Envio;

    std::optional<Envio> prepararEnvio(const Estado& estado) const;
    // The answer as UTF-8 JSON text, or nothing when the request failed or the answer is
    // unreadable. Only called with m_pedido held.
    std::optional<QByteArray> enviar(const Envio& envio, const QByteArray& metodo,
                                     const QString& caminho, const QByteArray& corpo,
                                     bool respostaEscapada);

    const OpcoesZeltConnection m_opcoes;
    std::unique_ptr<CanalHttp> m_canal;

    mutable std::mutex m_pedido; // one request at a time; taken before m_dados
    mutable std::mutex m_dados;
    std::unique_ptr<Estado> m_estado;
    SegredosServidorAcesso m_segredos; // read once at creation, then only read

    std::vector<std::unique_ptr<TCompanyInfo>> m_todasEmpresas; // under m_dados
    std::unique_ptr<TZeltConnectionThread> m_worker;
};

} // namespace zelt
