// TZeltConnection against a stand-in access server on loopback.
#include "EmpacotamentoTeste.h"
#include "ServidorAcessoFalso.h"
#include "access/servidor/TZeltConnection.h"
#include "support/PastaInstalacaoTeste.h"

#include <QJsonObject>
#include <QSysInfo>
#include <QTest>
#include <gtest/gtest.h>

namespace zelt {
namespace {

using teste::kSenhaServidorTeste;
using teste::kUsuarioServidorTeste;
using teste::PedidoRecebido;
using teste::RespostaFalsa;
using teste::ServidorAcessoFalso;

// Upper bound for qWaitFor while it polls for reports from the background worker. A passing wait
// returns as soon as its condition holds, so this value only costs time when a test fails.
constexpr int kLimiteEspera = 15000; // generous: sanitizers and busy machines

// Two companies as the server lists them; "Z" is a letter outside the known ones.
const QByteArray kListaPadrao = R"([
  {"codigo": 1, "nome": "ACME", "bancos": [
    {"id": 10, "host": "srv:/d/acme.fdb",   "password": "pa", "type": "G", "description": "Acme matriz", "parent": 0},
    {"id": 11, "host": "srv:/d/acme_o.fdb", "password": "pb", "type": "O", "description": "Acme principal", "parent": 10},
    {"id": 12, "host": "srv:/d/acme_c.fdb", "password": "pc", "type": "C", "description": "Acme catálogo", "parent": 10},
    {"id": 13, "host": "srv:/d/filial.fdb", "password": "pd", "type": "G", "description": "Acme filial", "parent": 0},
    {"id": 14, "host": "srv:/d/filial_o.fdb", "password": "pe", "type": "O", "description": "Filial principal", "parent": 13},
    {"id": 15, "host": "srv:/d/acesso.fdb", "password": "pf", "type": "A", "description": "Acesso", "parent": 0}]},
  {"codigo": 2, "nome": "Beta", "bancos": [
    {"id": 20, "host": "b:/d/beta.fdb",  "password": "qa", "type": "G", "description": "Beta", "parent": 0},
    {"id": 21, "host": "b:/d/beta_o.fdb", "password": "qb", "type": "O", "description": "Beta principal", "parent": 20},
    {"id": 22, "host": "b:/d/beta_z.fdb", "password": "qc", "type": "Z", "description": "Beta extra", "parent": 0}]}
])";

// A 50 ms refresh interval and a 1500 ms read timeout keep worker-driven and failing cases quick.
// The silent-server test uses the default options instead, so it runs into the full read timeout.
OpcoesZeltConnection opcoesRapidas()
{
    OpcoesZeltConnection opcoes;
    opcoes.intervaloRefreshMs = 50;
    opcoes.tempoLeituraMs = 1500;
    return opcoes;
}

// The raw form sends the body exactly as given. Tests can then hand the client malformed packed
// bodies built with cabecalhoEmpacotado, instead of letting the fake server pack them.
RespostaFalsa bruta(const QByteArray& corpo)
{
    RespostaFalsa resposta;
    resposta.forma = RespostaFalsa::Forma::Bruta;
    resposta.texto = corpo;
    return resposta;
}

// The silent form never answers, so the client can only give up through its read timeout.
RespostaFalsa silencio()
{
    RespostaFalsa resposta;
    resposta.forma = RespostaFalsa::Forma::Silencio;
    return resposta;
}

// Turns entry pointers into their Description texts, in list order, so whole selections can be
// compared at once.
QStringList descricoes(const TDatabaseInfoArray& bancos)
{
    QStringList textos;
    for (const TDatabaseInfo* banco : bancos)
        textos << banco->Description;
    return textos;
}

// Each test gets a fresh install folder with the test secrets and its own fake access server. The
// server is built from the same test user, password and key table, so Basic authentication passes
// and packed answers decode. SetUp writes the secrets before any client is created.
class ZeltConnectionTeste : public ::testing::Test
{
protected:
    void SetUp() override { m_pasta.escreverSegredos(teste::segredosServidorTeste()); }

    std::unique_ptr<TZeltConnection>
    novoCliente(const OpcoesZeltConnection& opcoes = opcoesRapidas())
    {
        // The client is only pointed at the fake server's loopback host and nothing is listed, so
        // it starts offline.
        auto cliente = std::make_unique<TZeltConnection>(opcoes);
        cliente->setHost(m_servidor.host());
        return cliente;
    }

    // Listed, with the first entry ("Acme matriz", Id 10) as the current database.
    std::unique_ptr<TZeltConnection>
    clienteOnline(const OpcoesZeltConnection& opcoes = opcoesRapidas())
    {
        // The guard on CompanyCount keeps a failed listing from dereferencing a null CompanyAt(0).
        // EXPECT is used rather than ASSERT because ASSERT only works in functions returning void.
        // Later request bodies depend on the chosen entry, for example "database":"10".
        m_servidor.definirJson(QStringLiteral("ListDatabases"), kListaPadrao);
        auto cliente = novoCliente(opcoes);
        cliente->ListDatabases();
        EXPECT_FALSE(cliente->Offline());
        if (cliente->CompanyCount() > 0)
            cliente->setCurrentDatabase(cliente->CompanyAt(0)->Databases.value(0));
        return cliente;
    }

    teste::PastaInstalacaoTeste m_pasta;
    // The fake server checks the test user and password and packs answers with the test key table.
    ServidorAcessoFalso m_servidor{kUsuarioServidorTeste, kSenhaServidorTeste,
                                   teste::tabelaChavesTeste()};
};

// --- address ---

TEST(ZeltConnectionHost, PortAndBaseUrlFollowTheHostText)
{
    teste::PastaInstalacaoTeste pasta;
    TZeltConnection cliente;
    const struct
    {
        QString host;
        int porta;
        QString baseUrl;
    } casos[] = {
        {"servidor", 8080, "http://servidor:8080"},
        {"servidor:9000", 9000, "http://servidor:9000"},
        {"servidor:abc", 8080, "http://servidor:8080"},
        {"servidor:", 8080, "http://servidor:8080"},
        {"servidor:90:1", 8080, "http://servidor:8080"},
        {"10.0.0.5:8081", 8081, "http://10.0.0.5:8081"},
    };
    for (const auto& caso : casos) {
        cliente.setHost(caso.host);
        EXPECT_EQ(cliente.Host(), caso.host);
        EXPECT_EQ(cliente.Port(), caso.porta) << caso.host.toStdString();
        EXPECT_EQ(cliente.BaseUrl(), caso.baseUrl);
    }
}

// --- ListDatabases ---

TEST_F(ZeltConnectionTeste, ListDatabasesReadsTheCompaniesAndGoesOnline)
{
    m_servidor.definirJson(QStringLiteral("ListDatabases"), kListaPadrao);
    auto cliente = novoCliente();
    EXPECT_TRUE(cliente->Offline());
    cliente->ListDatabases();

    EXPECT_FALSE(cliente->Offline());
    ASSERT_EQ(cliente->CompanyCount(), 2);
    EXPECT_EQ(cliente->CompanyAt(0)->Name, "ACME");
    EXPECT_EQ(cliente->CompanyAt(1)->Code, 2);
    // CompanyAt checks bounds on both sides: with two companies, indices 2 and -1 both give
    // nullptr.
    EXPECT_EQ(cliente->CompanyAt(2), nullptr);
    EXPECT_EQ(cliente->CompanyAt(-1), nullptr);
    EXPECT_EQ(descricoes(cliente->CompanyAt(1)->Databases),
              QStringList({"Beta", "Beta principal", "Beta extra"}));
    // The "Z" of Beta extra was read as dkG.
    EXPECT_EQ(cliente->CompanyAt(1)->Databases[2]->Kind, TDatabaseKind::dkG);

    const QList<PedidoRecebido> pedidos = m_servidor.pedidos(QStringLiteral("ListDatabases"));
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].metodo, "GET");
    EXPECT_EQ(pedidos[0].alvo, "/services/rest/TAccessMethods/ListDatabases");
    // Exactly one request is made. Its Authorization header is "Basic " plus the Base64 of the
    // UTF-8 text "user:password".
    EXPECT_EQ(pedidos[0].autorizacao,
              "Basic " + (kUsuarioServidorTeste + u':' + kSenhaServidorTeste).toUtf8().toBase64());
}

TEST_F(ZeltConnectionTeste, AnEmptyListLeavesTheClientOnlineWithoutCompanies)
{
    // An empty array counts as a successful list: the client goes online with zero companies,
    // which is not the same as failing.
    m_servidor.definirJson(QStringLiteral("ListDatabases"), "[]");
    auto cliente = novoCliente();
    cliente->ListDatabases();
    EXPECT_FALSE(cliente->Offline());
    EXPECT_EQ(cliente->CompanyCount(), 0);
}

TEST_F(ZeltConnectionTeste, AFailedListLeavesTheClientOfflineWithNoCompanies)
{
    // A correctly packed list with start index 0. Cases below cut its stream or put a forged
    // header in front of its zlib part.
    const QByteArray bom = teste::empacotar(kListaPadrao, 0, teste::tabelaChavesTeste());
    RespostaFalsa erroServidor;
    erroServidor.status = 500;
    erroServidor.texto = kListaPadrao;
    RespostaFalsa plana;
    plana.forma = RespostaFalsa::Forma::Plana;
    plana.texto = kListaPadrao;
    RespostaFalsa naoJson;
    naoJson.texto = "<html>Manutenção</html>";
    RespostaFalsa objeto;
    objeto.texto = R"({"codigo":1})";
    RespostaFalsa semMembro;
    semMembro.texto = R"([{"codigo":1,"nome":"ACME"}])";

    const struct
    {
        const char* nome;
        RespostaFalsa resposta;
    } casos[] = {
        {"HTTP 500", erroServidor},
        {"plain text while answers are packed", plana},
        {"not JSON", naoJson},
        {"not an array", objeto},
        {"member missing", semMembro},
        {"packed answer shorter than 8 bytes", bruta(bom.left(7))},
        {"start index outside the table", bruta(teste::cabecalhoEmpacotado(5000, 10) + bom.mid(8))},
        {"zlib stream cut short", bruta(bom.left(bom.size() - 10))},
        {"count above the data", bruta(teste::cabecalhoEmpacotado(0, 100000) + bom.mid(8))},
    };
    // Each case starts from a client that is already online with two companies. This proves a
    // failed ListDatabases both goes offline and drops the previous list. Plain JSON fails here
    // because encryption is on. Start 5000 is past the table and count 100000 exceeds the inflated
    // data.
    for (const auto& caso : casos) {
        auto cliente = clienteOnline();
        m_servidor.definir(QStringLiteral("ListDatabases"), caso.resposta);
        cliente->ListDatabases();
        EXPECT_TRUE(cliente->Offline()) << caso.nome;
        EXPECT_EQ(cliente->CompanyCount(), 0) << caso.nome;
    }
}

TEST_F(ZeltConnectionTeste, RefusedCredentialsLeaveTheClientOffline)
{
    // This server expects a different password. The count of at least one request shows the client
    // did reach it, so offline comes from the refusal and not from an unreachable host.
    ServidorAcessoFalso outro(kUsuarioServidorTeste, QStringLiteral("outra-senha"),
                              teste::tabelaChavesTeste());
    outro.definirJson(QStringLiteral("ListDatabases"), kListaPadrao);
    TZeltConnection cliente(opcoesRapidas());
    cliente.setHost(outro.host());
    cliente.ListDatabases();
    EXPECT_TRUE(cliente.Offline());
    EXPECT_GE(outro.contar(QStringLiteral("ListDatabases")), 1);
}

TEST_F(ZeltConnectionTeste, ANewListKeepsTheEntriesOfTheOldOneAlive)
{
    auto cliente = clienteOnline();
    const TDatabaseInfo* atual = cliente->CurrentDatabase();
    ASSERT_NE(atual, nullptr);
    m_servidor.definirJson(QStringLiteral("ListDatabases"),
                           R"([{"codigo":9,"nome":"Nova","bancos":[]}])");
    // The new list replaces the companies, but the current entry stays the same pointer. Its
    // Company still reads "ACME" while CompanyAt(0) is already "Nova", so the old companies and
    // entries must not be freed when a new list arrives.
    cliente->ListDatabases();
    EXPECT_EQ(cliente->CompanyAt(0)->Name, "Nova");
    EXPECT_EQ(cliente->CurrentDatabase(), atual);
    EXPECT_EQ(atual->Description, "Acme matriz"); // still readable (the sanitizer checks)
    EXPECT_EQ(atual->Company->Name, "ACME");
}

TEST_F(ZeltConnectionTeste, OtherSystemsAskButNeverGetAList)
{
    m_servidor.definirJson(QStringLiteral("ListDatabases"), kListaPadrao);
    // For these three systems the request is still sent, since all three are counted, yet the
    // client stays offline with no companies although the server answers with the full list.
    for (const SistemaZelt sistema :
         {SistemaZelt::Folha, SistemaZelt::PagamentoEscritural, SistemaZelt::CobrancaEscritural}) {
        auto cliente = novoCliente();
        cliente->setSistema(sistema);
        cliente->ListDatabases();
        EXPECT_TRUE(cliente->Offline());
        EXPECT_EQ(cliente->CompanyCount(), 0);
    }
    // Every system asked with the credentials the client was created with.
    const QList<PedidoRecebido> pedidos = m_servidor.pedidos(QStringLiteral("ListDatabases"));
    ASSERT_EQ(pedidos.size(), 3);
    for (const PedidoRecebido& pedido : pedidos)
        EXPECT_EQ(pedido.autorizacao, pedidos[0].autorizacao);
}

TEST_F(ZeltConnectionTeste, AServerThatStopsAnsweringFailsAfterTheReadTimeout)
{
    m_servidor.definir(QStringLiteral("ListDatabases"), silencio());
    auto cliente = novoCliente(OpcoesZeltConnection()); // the real 5000 ms
    cliente->ListDatabases();
    EXPECT_TRUE(cliente->Offline());
    // A count of exactly one shows the client waits out its read timeout once and does not retry a
    // silent server.
    EXPECT_EQ(m_servidor.contar(QStringLiteral("ListDatabases")), 1);
}

TEST_F(ZeltConnectionTeste, AnUnreachableHostFails)
{
    // A closed port on loopback, an empty host, a port with no name and a name with a space all
    // just leave the client offline. GetVersion falls back to "1.0.0" when no answer arrives.
    for (const QString& host : {QStringLiteral("127.0.0.1:1"), QString(), QStringLiteral(":8080"),
                                QStringLiteral("nome com espaço")}) {
        TZeltConnection cliente(opcoesRapidas());
        cliente.setHost(host);
        cliente.ListDatabases();
        EXPECT_TRUE(cliente.Offline()) << host.toStdString();
        EXPECT_EQ(cliente.GetVersion(QStringLiteral("x")), "1.0.0");
    }
}

TEST_F(ZeltConnectionTeste, PlainAnswersWhenEncryptIsOff)
{
    RespostaFalsa plana;
    plana.forma = RespostaFalsa::Forma::Plana;
    plana.texto = kListaPadrao;
    m_servidor.definir(QStringLiteral("ListDatabases"), plana);
    auto cliente = novoCliente();
    // With encryption off the client accepts the unpacked JSON body that the packed-mode failure
    // test rejects.
    cliente->setEncrypt(false);
    cliente->ListDatabases();
    EXPECT_FALSE(cliente->Offline());
    EXPECT_EQ(cliente->CompanyCount(), 2);
}

TEST_F(ZeltConnectionTeste, ThePackedAnswerStartingAt4090UsesTheWrappedKeyBytes)
{
    RespostaFalsa resposta;
    resposta.texto = kListaPadrao;
    // The fake server packs from key index 4090, so the key bytes wrap past the end of the table
    // in the middle of the body, as in the DecodeResponse unit test.
    resposta.inicio = 4090;
    m_servidor.definir(QStringLiteral("ListDatabases"), resposta);
    auto cliente = novoCliente();
    cliente->ListDatabases();
    EXPECT_FALSE(cliente->Offline());
    EXPECT_EQ(cliente->CompanyCount(), 2);
}

// --- secrets ---

TEST_F(ZeltConnectionTeste, MissingSecretsAreNamedAndNothingIsSent)
{
    // The fourth line of the test secrets is used as the key table line. With it, a secrets file
    // can be built that lacks only the password.
    const QByteArray tabela = teste::segredosServidorTeste().split('\n').value(3);
    const struct
    {
        const char* nome;
        QByteArray segredos;
        const char* chave;
    } casos[] = {
        {"no file section", "[Banco]\nSENHA1=x\n", "TABELA_CHAVES"},
        {"no password", "[ServidorAcesso]\nUSUARIO=zelt\n" + tabela + "\n", "SENHA"},
        {"no table", "[ServidorAcesso]\nUSUARIO=zelt\nSENHA=Segredo.42\n", "TABELA_CHAVES"},
        {"table not Base64",
         "[ServidorAcesso]\nUSUARIO=zelt\nSENHA=Segredo.42\nTABELA_CHAVES=***\n", "TABELA_CHAVES"},
        {"table too short",
         "[ServidorAcesso]\nUSUARIO=zelt\nSENHA=Segredo.42\nTABELA_CHAVES=AAAA\n", "TABELA_CHAVES"},
    };
    // Each case rewrites the secrets before a new client is made. ProblemaConfiguracao must name
    // the missing or bad key without quoting the password. With any problem, ListDatabases sends
    // nothing, as the check after the loop shows across all cases, and GetVersion gives "1.0.0".
    for (const auto& caso : casos) {
        m_pasta.escreverSegredos(caso.segredos);
        auto cliente = novoCliente();
        const QString problema = cliente->ProblemaConfiguracao();
        EXPECT_TRUE(problema.contains(QLatin1StringView(caso.chave))) << caso.nome;
        EXPECT_FALSE(problema.contains(QStringLiteral("Segredo.42"))) << caso.nome;
        cliente->ListDatabases();
        EXPECT_TRUE(cliente->Offline()) << caso.nome;
        EXPECT_EQ(cliente->GetVersion(QStringLiteral("Zelt")), "1.0.0") << caso.nome;
    }
    EXPECT_TRUE(m_servidor.pedidos().isEmpty());
}

TEST_F(ZeltConnectionTeste, TheKeyTableIsNotNeededForPlainAnswers)
{
    m_pasta.escreverSegredos("[ServidorAcesso]\nUSUARIO=" + kUsuarioServidorTeste.toUtf8() +
                             "\nSENHA=" + kSenhaServidorTeste.toUtf8() + "\n");
    RespostaFalsa plana;
    plana.forma = RespostaFalsa::Forma::Plana;
    plana.texto = "[]";
    m_servidor.definir(QStringLiteral("ListDatabases"), plana);
    auto cliente = novoCliente();
    // These secrets lack TABELA_CHAVES, so a problem is reported while encryption is on. It clears
    // once encryption is off, so the report follows the current setting and not just the secrets.
    EXPECT_FALSE(cliente->ProblemaConfiguracao().isEmpty());
    cliente->setEncrypt(false);
    EXPECT_EQ(cliente->ProblemaConfiguracao(), QString());
    cliente->ListDatabases();
    EXPECT_FALSE(cliente->Offline());
}

// --- FindDatabases / FindDatabase ---

TEST_F(ZeltConnectionTeste, FindDatabasesFiltersByKindAndParent)
{
    auto cliente = clienteOnline();
    const TCompanyInfo* acme = cliente->CompanyAt(0);
    const struct
    {
        TDatabaseKind kind;
        int parent;
        QStringList esperados;
    } casos[] = {
        {TDatabaseKind::dkG, -1, {"Acme matriz", "Acme filial"}},
        {TDatabaseKind::dkG, 0, {"Acme matriz", "Acme filial"}},
        {TDatabaseKind::dkO, 10, {"Acme principal"}},
        {TDatabaseKind::dkO, 13, {"Filial principal"}},
        {TDatabaseKind::dkO, 0, {"Acme principal", "Filial principal"}},
        {TDatabaseKind::dkC, 13, {}},
        {TDatabaseKind::dkX, -1, {}},
    };
    // Parent -1 matches any parent. dkO with parent 0 also returns both principal entries although
    // their parents are 10 and 13, so 0 acts as a wildcard too. A null company gives an empty
    // result.
    for (const auto& caso : casos)
        EXPECT_EQ(descricoes(TZeltConnection::FindDatabases(acme, caso.kind, caso.parent)),
                  caso.esperados)
            << int(caso.kind) << '/' << caso.parent;
    EXPECT_TRUE(TZeltConnection::FindDatabases(nullptr, TDatabaseKind::dkG, -1).isEmpty());
}

TEST_F(ZeltConnectionTeste, FindDatabaseFallsBackToAnyParentOnlyWhenAsked)
{
    auto cliente = clienteOnline();
    const TCompanyInfo* acme = cliente->CompanyAt(0);
    // The catalog entry's parent is 10, so parent 99 finds it only when the last argument allows
    // any parent. With no entry of the kind at all, as with dkF, even the fallback gives nullptr.
    const TDatabaseInfo* semPai = TZeltConnection::FindDatabase(acme, TDatabaseKind::dkC, 99, true);
    ASSERT_NE(semPai, nullptr);
    EXPECT_EQ(semPai->Description, "Acme catálogo");
    EXPECT_EQ(TZeltConnection::FindDatabase(acme, TDatabaseKind::dkC, 99, false), nullptr);
    EXPECT_EQ(TZeltConnection::FindDatabase(acme, TDatabaseKind::dkO, 13, false)->Id, 14);
    EXPECT_EQ(TZeltConnection::FindDatabase(acme, TDatabaseKind::dkF, 99, true), nullptr);
}

TEST_F(ZeltConnectionTeste, CurrentCompanyIsTheCompanyOfTheCurrentEntry)
{
    auto cliente = clienteOnline();
    // CurrentCompany follows the current entry's Company pointer, and a null entry gives a null
    // company.
    EXPECT_EQ(cliente->CurrentCompany(), cliente->CompanyAt(0));
    cliente->setCurrentDatabase(cliente->CompanyAt(1)->Databases[1]);
    EXPECT_EQ(cliente->CurrentCompany(), cliente->CompanyAt(1));
    cliente->setCurrentDatabase(nullptr);
    EXPECT_EQ(cliente->CurrentCompany(), nullptr);
}

// --- Login ---

TEST_F(ZeltConnectionTeste, LoginWhileOfflineSucceedsWithoutAsking)
{
    auto cliente = novoCliente();
    // While offline, Login reports success with an empty message and sends no request.
    const TBooleanEvent resultado = cliente->Login(QStringLiteral("ANA"), QStringLiteral("x"));
    EXPECT_TRUE(resultado.Success);
    EXPECT_EQ(resultado.Message, QString());
    EXPECT_TRUE(m_servidor.pedidos().isEmpty());
}

TEST_F(ZeltConnectionTeste, LoginSendsTheSignInToTheCurrentDatabase)
{
    auto cliente = clienteOnline();
    // Index 3 of ACME's entries is the branch entry, Id 13. It appears both at the end of the path
    // and as the text "database" in the body.
    cliente->setCurrentDatabase(cliente->CompanyAt(0)->Databases[3]); // Id 13
    const TBooleanEvent resultado = cliente->Login(QStringLiteral("ANA"), QStringLiteral("s3nh@"));
    EXPECT_TRUE(resultado.Success);

    const QList<PedidoRecebido> pedidos = m_servidor.pedidos(QStringLiteral("Login"));
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].metodo, "POST");
    EXPECT_EQ(pedidos[0].alvo, "/services/rest/TAccessMethods/Login/13");
    EXPECT_TRUE(pedidos[0].tipoConteudo.startsWith("application/json"));
    const QJsonObject corpo = pedidos[0].json();
    EXPECT_EQ(corpo.value("username").toString(), "ANA");
    EXPECT_EQ(corpo.value("password").toString(), "s3nh@");
    EXPECT_EQ(corpo.value("database").toString(), "13");
    EXPECT_EQ(corpo.value("computer").toString(), QSysInfo::machineHostName());
    EXPECT_TRUE(corpo.value("system").isDouble());
    // A client that never called setSistema sends system 5, as a JSON number and not as text.
    EXPECT_EQ(corpo.value("system").toInt(), 5);
}

TEST_F(ZeltConnectionTeste, LoginReadsMessageThenSuccess)
{
    const QByteArray bom =
        teste::empacotar(R"({"message":"","success":true})", 0, teste::tabelaChavesTeste());
    RespostaFalsa erroServidor;
    erroServidor.status = 500;
    erroServidor.texto = R"({"message":"falhou","success":true})";
    const auto json = [](const QByteArray& texto) {
        RespostaFalsa resposta;
        resposta.texto = texto;
        return resposta;
    };
    const struct
    {
        const char* nome;
        RespostaFalsa resposta;
        bool sucesso;
        QString mensagem;
    } casos[] = {
        {"accepted", json(R"({"message":"Bem-vindo","success":true})"), true, "Bem-vindo"},
        {"refused", json(R"({"message":"Senha inválida","success":false})"), false,
         "Senha inválida"},
        {"success as text true", json(R"({"message":"","success":"true"})"), true, ""},
        {"success as text false", json(R"({"message":"não","success":"false"})"), false, "não"},
        {"message missing", json(R"({"success":true})"), false, ""},
        {"message not text", json(R"({"message":7,"success":true})"), false, ""},
        {"success missing", json(R"({"message":"m"})"), false, "m"},
        {"success other text", json(R"({"message":"m","success":"sim"})"), false, "m"},
        {"success a number", json(R"({"message":"m","success":1})"), false, "m"},
        // The answer of a POST is unescaped before it is read as JSON: \u4e2d is two bytes.
        {"escaped answer", json(R"({"message":"\u4e2d \u00e9","success":true})"), true, "N- é"},
        {"broken escape", json(R"({"message":"\u00","success":true})"), false, ""},
        {"not JSON", json("Internal error"), false, ""},
        {"an array", json("[]"), false, ""},
        {"HTTP 500", erroServidor, false, ""},
        {"packed answer shorter than 8 bytes", bruta(bom.left(5)), false, ""},
        {"bad start index", bruta(teste::cabecalhoEmpacotado(-7, 10) + bom.mid(8)), false, ""},
        {"short zlib stream", bruta(bom.left(bom.size() - 3)), false, ""},
    };
    // One client serves every case, and each case's answer replaces the previous one. When message
    // is missing or not text, the login fails with an empty message even if success is true.
    // success counts only as JSON true or the exact text "true"; "sim" and 1 fail but keep the
    // message. HTTP 500 fails even though its body says success.
    auto cliente = clienteOnline();
    for (const auto& caso : casos) {
        m_servidor.definir(QStringLiteral("Login"), caso.resposta);
        const TBooleanEvent resultado = cliente->Login(QStringLiteral("ANA"), QStringLiteral("x"));
        EXPECT_EQ(resultado.Success, caso.sucesso) << caso.nome;
        EXPECT_EQ(resultado.Message, caso.mensagem) << caso.nome;
    }
}

TEST_F(ZeltConnectionTeste, LoginWithoutACurrentDatabaseFailsWithoutAsking)
{
    auto cliente = clienteOnline();
    cliente->setCurrentDatabase(nullptr);
    // With no current database, Login fails on the client and no Login request is counted.
    EXPECT_FALSE(cliente->Login(QStringLiteral("ANA"), QStringLiteral("x")).Success);
    EXPECT_EQ(m_servidor.contar(QStringLiteral("Login")), 0);
}

// --- Access and RefreshAccess ---

TEST_F(ZeltConnectionTeste, AccessReportsTheUserWhenOnlineWithCompanies)
{
    // Offline, Access records nothing. Online with zero companies it records the user but sends no
    // request. Only with companies does it send a PUT, whose database "10" comes from the current
    // entry.
    auto offline = novoCliente();
    offline->Access(QStringLiteral("ANA"), QStringLiteral("MASTER"), QStringLiteral("{}"));
    EXPECT_EQ(offline->CurrentLogin().Username, QString());

    m_servidor.definirJson(QStringLiteral("ListDatabases"), "[]");
    auto semEmpresas = novoCliente();
    semEmpresas->ListDatabases();
    semEmpresas->Access(QStringLiteral("ANA"), QStringLiteral("MASTER"), QStringLiteral("{}"));
    EXPECT_EQ(semEmpresas->CurrentLogin().Username, "ANA");
    EXPECT_EQ(m_servidor.contar(QStringLiteral("Access")), 0);

    auto cliente = clienteOnline();
    const QString info = QStringLiteral(R"({"ip":"10.0.0.9","so":"Linux"})");
    cliente->Access(QStringLiteral("JOÃO DA SILVA/2"), QStringLiteral("01-02"), info);
    const TZeltLogin login = cliente->CurrentLogin();
    EXPECT_EQ(login.Username, "JOÃO DA SILVA/2");
    EXPECT_EQ(login.Group, "01-02");
    EXPECT_EQ(login.Info, info);

    const QList<PedidoRecebido> pedidos = m_servidor.pedidos(QStringLiteral("Access"));
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].metodo, "PUT");
    // The whole username, slash and spaces included, arrives as one path remainder, so the client
    // must encode it as a single segment.
    EXPECT_EQ(pedidos[0].resto, "JOÃO DA SILVA/2"); // one path segment, whatever it holds
    const QJsonObject corpo = pedidos[0].json();
    EXPECT_EQ(corpo.value("username").toString(), "JOÃO DA SILVA/2");
    EXPECT_EQ(corpo.value("group").toString(), "01-02");
    EXPECT_EQ(corpo.value("database").toString(), "10");
    EXPECT_EQ(corpo.value("computer").toString(), QSysInfo::machineHostName());
    EXPECT_EQ(corpo.value("info").toString(), info);
    // Unlike Login and RefreshAccess, the Access body carries no system member.
    EXPECT_FALSE(corpo.contains("system"));
}

TEST_F(ZeltConnectionTeste, TheWorkerRepeatsTheReportOnlyAfterAccessAndUntilStopped)
{
    auto cliente = clienteOnline();
    cliente->RefreshAccess(); // what each cycle of the worker does: nothing before Access
    EXPECT_EQ(m_servidor.contar(QStringLiteral("RefreshAccess")), 0);

    cliente->Access(QStringLiteral("ANA"), QStringLiteral("MASTER"), QStringLiteral("{\"a\":1}"));
    // Access also starts the worker. Waiting for three reports checks that it repeats at the
    // interval and does not just send one report.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return m_servidor.contar(QStringLiteral("RefreshAccess")) >= 3; }, kLimiteEspera));

    const QList<PedidoRecebido> pedidos = m_servidor.pedidos();
    qsizetype acesso = -1;
    qsizetype primeiroRefresh = -1;
    // Records where the first Access and the first RefreshAccess sit in the server's arrival
    // order. If no report arrived, primeiroRefresh stays -1 and the ordering check fails.
    for (qsizetype i = 0; i < pedidos.size(); ++i) {
        if (pedidos[i].operacao == "Access" && acesso < 0)
            acesso = i;
        if (pedidos[i].operacao == "RefreshAccess" && primeiroRefresh < 0)
            primeiroRefresh = i;
    }
    EXPECT_GE(acesso, 0);
    EXPECT_LT(acesso, primeiroRefresh);
    for (const PedidoRecebido& pedido : m_servidor.pedidos(QStringLiteral("RefreshAccess"))) {
        EXPECT_EQ(pedido.metodo, "POST");
        // Each report goes to a path ending in the username, with the Access fields plus system 5.
        EXPECT_EQ(pedido.alvo, "/services/rest/TAccessMethods/RefreshAccess/ANA");
        const QJsonObject corpo = pedido.json();
        EXPECT_EQ(corpo.value("username").toString(), "ANA");
        EXPECT_EQ(corpo.value("group").toString(), "MASTER");
        EXPECT_EQ(corpo.value("database").toString(), "10");
        EXPECT_EQ(corpo.value("computer").toString(), QSysInfo::machineHostName());
        EXPECT_EQ(corpo.value("system").toInt(), 5);
        EXPECT_EQ(corpo.value("info").toString(), "{\"a\":1}");
    }

    // Stopping is asynchronous: the test first waits for RefreshAtivo to turn false. Then 300 ms,
    // six 50 ms intervals, pass with no new report.
    cliente->StopRefresh();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cliente->RefreshAtivo(); }, kLimiteEspera));
    const int depoisDeParar = m_servidor.contar(QStringLiteral("RefreshAccess"));
    QTest::qWait(300);
    EXPECT_EQ(m_servidor.contar(QStringLiteral("RefreshAccess")), depoisDeParar);
}

TEST_F(ZeltConnectionTeste, NoReportWhileOffline)
{
    auto cliente = clienteOnline();
    cliente->Access(QStringLiteral("ANA"), QStringLiteral("MASTER"), QString());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return m_servidor.contar(QStringLiteral("RefreshAccess")) >= 1; }, kLimiteEspera));

    RespostaFalsa erro;
    erro.status = 500;
    // HTTP 500 on ListDatabases takes the client offline while its worker is running. limpar
    // clears the recorded requests, so the count afterwards covers only what is sent while
    // offline.
    m_servidor.definir(QStringLiteral("ListDatabases"), erro);
    cliente->ListDatabases();
    ASSERT_TRUE(cliente->Offline());
    m_servidor.limpar();
    cliente->RefreshAccess();
    QTest::qWait(500); // ten cycles of the worker
    EXPECT_EQ(m_servidor.contar(QStringLiteral("RefreshAccess")), 0);
}

TEST_F(ZeltConnectionTeste, MainThreadRequestsAndTheWorkerShareTheClient)
{
    OpcoesZeltConnection opcoes = opcoesRapidas();
    // A 1 ms interval makes the worker report almost without pause. Main-thread logins, entry
    // switches and proxy resets then overlap with worker requests on the same client.
    opcoes.intervaloRefreshMs = 1;
    auto cliente = clienteOnline(opcoes);
    cliente->Access(QStringLiteral("ANA"), QStringLiteral("MASTER"), QString());
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(cliente->Login(QStringLiteral("ANA"), QStringLiteral("x")).Success);
        // i % 2 alternates between the first entry of company 0 and that of company 1.
        cliente->setCurrentDatabase(cliente->CompanyAt(i % 2)->Databases[0]);
        cliente->setProxy(ConfiguracaoProxy());
    }
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return m_servidor.contar(QStringLiteral("RefreshAccess")) >= 1; }, kLimiteEspera));
}

TEST_F(ZeltConnectionTeste, DestroyingClientsWithReportsInFlightIsSafe)
{
    // The server never answers the reports, so each client is destroyed mid-request.
    m_servidor.definir(QStringLiteral("RefreshAccess"), silencio());
    OpcoesZeltConnection opcoes;
    opcoes.intervaloRefreshMs = 1;
    for (int i = 0; i < 15; ++i) {
        // antes is taken before each client, so the wait sees that client's own report and not one
        // left from an earlier client.
        const int antes = m_servidor.contar(QStringLiteral("RefreshAccess"));
        auto cliente = clienteOnline(opcoes);
        cliente->Access(QStringLiteral("ANA"), QString(), QString());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return m_servidor.contar(QStringLiteral("RefreshAccess")) > antes; },
            kLimiteEspera));
        // The client is destroyed while its worker is still blocked on a report the server never
        // answers.
        cliente.reset();
    }
    // And clients destroyed right after creation, before their worker's first cycle is over.
    for (int i = 0; i < 30; ++i)
        TZeltConnection cliente(opcoes);
}

// --- GetVersion ---

TEST_F(ZeltConnectionTeste, GetVersionGivesTheVersionOr100)
{
    RespostaFalsa erroServidor;
    erroServidor.status = 500;
    erroServidor.texto = R"({"success":true,"version":"9.9"})";
    const auto json = [](const QByteArray& texto) {
        RespostaFalsa resposta;
        resposta.texto = texto;
        return resposta;
    };
    const struct
    {
        const char* nome;
        RespostaFalsa resposta;
        QString versao;
    } casos[] = {
        {"known", json(R"({"success":true,"version":"2.3.4"})"), "2.3.4"},
        // Answers to GET are not unescaped: JSON itself reads \u4e2d as one character.
        {"escaped", json(R"({"success":true,"version":"v\u4e2d"})"), QStringLiteral("v中")},
        {"unknown", json(R"({"success":false,"version":"2.3.4"})"), "1.0.0"},
        {"version missing", json(R"({"success":true})"), "1.0.0"},
        {"success as text", json(R"({"success":"true","version":"2"})"), "1.0.0"},
        {"HTTP 500", erroServidor, "1.0.0"},
        {"bad packing", bruta("abc"), "1.0.0"},
        {"no answer", silencio(), "1.0.0"},
    };
    auto cliente = novoCliente(); // offline does not matter here
    for (const auto& caso : casos) {
        m_servidor.definir(QStringLiteral("version"), caso.resposta);
        EXPECT_EQ(cliente->GetVersion(QStringLiteral("Zelt Backup")), caso.versao) << caso.nome;
    }
    const QList<PedidoRecebido> pedidos = m_servidor.pedidos(QStringLiteral("version"));
    ASSERT_FALSE(pedidos.isEmpty());
    EXPECT_EQ(pedidos[0].metodo, "GET");
    // The name with a space arrives whole as the path remainder.
    EXPECT_EQ(pedidos[0].resto, "Zelt Backup");
}

// --- proxy ---

TEST_F(ZeltConnectionTeste, RequestsGoThroughTheConfiguredProxy)
{
    m_servidor.definirJson(QStringLiteral("ListDatabases"), kListaPadrao);
    m_servidor.exigirProxy(QStringLiteral("px"), QStringLiteral("px-senha"));
    TZeltConnection cliente(opcoesRapidas());
    // The .invalid host cannot be resolved, so only the proxy can carry the request. A wrong proxy
    // password leaves the client offline, and the right one brings it online. The target the
    // server sees is the absolute URL, as a proxy receives it.
    cliente.setHost(QStringLiteral("zeltserver.invalid:8123"));
    ConfiguracaoProxy proxy;
    proxy.Servidor = QStringLiteral("127.0.0.1");
    proxy.Porta = m_servidor.porta();
    proxy.Usuario = QStringLiteral("px");
    proxy.Senha = QStringLiteral("errada");
    proxy.AutenticacaoBasica = true;
    cliente.setProxy(proxy);
    cliente.ListDatabases();
    EXPECT_TRUE(cliente.Offline());

    proxy.Senha = QStringLiteral("px-senha");
    cliente.setProxy(proxy);
    EXPECT_EQ(cliente.Proxy(), proxy);
    cliente.ListDatabases();
    EXPECT_FALSE(cliente.Offline());
    const QList<PedidoRecebido> pedidos = m_servidor.pedidos(QStringLiteral("ListDatabases"));
    ASSERT_FALSE(pedidos.isEmpty());
    EXPECT_EQ(pedidos.last().alvo,
              "http://zeltserver.invalid:8123/services/rest/TAccessMethods/ListDatabases");

    // A default ConfiguracaoProxy means a direct connection again, and the invented host then
    // fails.
    cliente.setProxy(ConfiguracaoProxy()); // back to direct: the invented host cannot be reached
    cliente.ListDatabases();
    EXPECT_TRUE(cliente.Offline());
}

// --- database selection ---

class DialogoFalso
{
public:
    explicit DialogoFalso(EscolhaSelecao escolha)
    {
        // Installs a static selection hook that records the items, the preselected index and the
        // number of calls, then returns the fixed choice. The hook captures this, so the object
        // must stay alive while SelectDatabase runs.
        TZeltConnection::definirDialogoSelecao([this, escolha](const QStringList& itens, int pre) {
            m_itens = itens;
            m_preselecionado = pre;
            ++m_chamadas;
            return escolha;
        });
    }
    // Clearing the hook matters because it is shared across tests: the Cancel-without-dialog test
    // relies on no hook being left behind.
    ~DialogoFalso() { TZeltConnection::definirDialogoSelecao({}); }

    QStringList m_itens;
    // -2 tells "never called" apart from -1, which the selection uses when nothing is preselected.
    int m_preselecionado = -2;
    int m_chamadas = 0;
};

TEST_F(ZeltConnectionTeste, SelectDatabaseListsEveryCompanysEntriesOfTheKind)
{
    auto cliente = clienteOnline();
    DialogoFalso dialogo({ResultadoModal::OK, 2});
    EXPECT_EQ(cliente->SelectDatabase(TDatabaseKind::dkG), ResultadoModal::OK);
    // The items are the dkG entries of every company in order, including Beta extra, whose "Z"
    // became dkG. The preselected index 0 is the current entry, and choice 2 makes Beta the
    // current entry and company.
    EXPECT_EQ(dialogo.m_itens, QStringList({"Acme matriz", "Acme filial", "Beta", "Beta extra"}));
    EXPECT_EQ(dialogo.m_preselecionado, 0);
    EXPECT_EQ(cliente->CurrentDatabase()->Description, "Beta");
    EXPECT_EQ(cliente->CurrentCompany()->Name, "Beta");
}

TEST_F(ZeltConnectionTeste, OnlyOkWithAnItemChangesTheCurrentDatabase)
{
    const struct
    {
        EscolhaSelecao escolha;
        TDatabaseKind kind;
    } casos[] = {
        {{ResultadoModal::Cancel, 1}, TDatabaseKind::dkG},
        {{ResultadoModal::OK, -1}, TDatabaseKind::dkG},
        {{ResultadoModal::OK, 4}, TDatabaseKind::dkG},
        {{ResultadoModal::OK, 0}, TDatabaseKind::dkF}, // no entries of that kind
    };
    auto cliente = clienteOnline();
    const TDatabaseInfo* antes = cliente->CurrentDatabase();
    // Cancel, index -1, index 4 past the four dkG items, and a kind with no entries all return the
    // dialog's result but leave the current entry unchanged.
    for (const auto& caso : casos) {
        DialogoFalso dialogo(caso.escolha);
        EXPECT_EQ(cliente->SelectDatabase(caso.kind), caso.escolha.resultado);
        EXPECT_EQ(cliente->CurrentDatabase(), antes);
    }
    SelecaoBanco vazia(*cliente, TDatabaseKind::dkF);
    EXPECT_TRUE(vazia.itens().isEmpty());
    EXPECT_EQ(vazia.indicePreselecionado(), -1);
}

TEST_F(ZeltConnectionTeste, SelectDatabaseWithoutADialogIsCancel)
{
    auto cliente = clienteOnline();
    // With no hook installed, SelectDatabase returns Cancel without changing anything.
    EXPECT_EQ(cliente->SelectDatabase(TDatabaseKind::dkG), ResultadoModal::Cancel);
}

} // namespace
} // namespace zelt
