// The tracker's interface and the maker's services against the test command's real Redmine,
// and every way a request can fail against loopback peers that answer badly.
#include "tickets/ApiRedmine.h"
#include "tickets/DocumentoTicket.h"
#include "tickets/ErroTicket.h"
#include "tickets/JsonTicket.h"
#include "tickets/ListasTarefa.h"
#include "tickets/ServicosNorvik.h"
#include "tickets/THttpZelt.h"
#include "tickets/TicketRedmine.h"

#include "RedmineTeste.h"

#include <gmock/gmock.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace zelt;
using namespace zelt::teste;

namespace {

// Writes conteudo to nome inside dir and returns the full path, which the tests use as an upload
// source.
QString arquivo(const QTemporaryDir& dir, const QString& nome, const QByteArray& conteudo)
{
    QFile f(dir.filePath(nome));
    f.open(QIODevice::WriteOnly);
    f.write(conteudo);
    return f.fileName();
}

// Creates a ticket in the tickets project with the company, user and system custom fields, and
// returns the id read from the answer's issue member.
int criarIssue(const ApiRedmine& api, const QString& empresa, const QString& usuario,
               const QString& titulo, const QString& descricao = QStringLiteral("d"))
{
    DocumentoIssue d;
    d.projeto = kProjetoTickets;
    d.tipo = kTipoTicket;
    d.situacao = kSituacaoNova;
    d.prioridade = kPrioridadeNormal;
    d.titulo = titulo;
    d.descricao = descricao;
    d.camposPersonalizados = {{kCampoEmpresa, empresa},
                              {kCampoUsuario, usuario},
                              {kCampoSistema, QStringLiteral("ZELT")}};
    const QJsonObject r = api.criar(QStringLiteral("/issues.json"), montarDocumentoIssue(d));
    return int(
        inteiroJson(objetoJson(r.value(QStringLiteral("issue"))).value(QStringLiteral("id"))));
}

// Turns an ErroZelt into its message text and a normal return into "(no error)", so substring
// matchers report the actual text when they fail; other exception types still propagate.
std::string mensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const ErroZelt& e) {
        return e.mensagem().toStdString();
    }
    return "(no error)";
}

} // namespace

// Uploads two files, creates a ticket with them, a watcher and four custom fields, then reads it
// back, downloads both attachments and adds a note.
TEST(RedmineReal, ATicketWithAttachmentsReadsBackAsSent)
{
    AmbienteTickets amb;
    EXIGIR_AMBIENTE(amb);
    const ConfiguracaoTickets c = amb.configuracao();
    const ApiRedmine api(c.urlRedmine, c.chaveApi, c.http);
    QTemporaryDir dir;
    // The explicit length keeps the embedded NUL among the 14 bytes, where a plain C-string
    // constructor would stop at it.
    const QByteArray bytes1("primeiro\0anexo", 14);
    // 300 KiB, that is 307200 bytes, compared byte for byte after the download.
    QByteArray bytes2(300 * 1024, 'x');
    bytes2[0] = '%';
    DocumentoIssue d;
    d.projeto = kProjetoTickets;
    d.tipo = kTipoTicket;
    d.situacao = kSituacaoNova;
    d.prioridade = kPrioridadeNormal;
    d.titulo = QStringLiteral("Tela travou ao gravar");
    d.descricao = QStringLiteral("Linha 1\rLinha 2");
    d.observadores = {30};
    d.anexos = {
        {arquivo(dir, QStringLiteral("Relatório Março.pdf"), bytes1),
         QStringLiteral("RelatorioMarco.pdf"),
         {}},
        {arquivo(dir, QStringLiteral("dados.txt"), bytes2), QStringLiteral("dados.txt"), {}}};
    // The callback keeps only its latest values; the uploads run in order, so after the loop they
    // describe the second file and both should equal 307200.
    qint64 ultimoEnviado = 0, ultimoTotal = 0;
    for (AnexoEnvio& a : d.anexos)
        a.token = api.enviarArquivo(a.caminho, a.nome, [&](qint64 e, qint64 t) {
            ultimoEnviado = e;
            ultimoTotal = t;
        });
    EXPECT_EQ(ultimoTotal, bytes2.size());
    EXPECT_EQ(ultimoEnviado, bytes2.size());
    // The company name carries & and +, so searching by this field exercises encoding, and unico
    // keeps it apart from other runs' tickets in the shared tracker.
    const QString empresa = unico(QStringLiteral("ACME & FILHOS+"));
    d.camposPersonalizados = {{kCampoEmpresa, empresa},
                              {kCampoUsuario, QStringLiteral("JOAO")},
                              {kCampoEmail, QStringLiteral("fulano@acme.com.br")},
                              {kCampoSistema, QStringLiteral("ZELT")}};
    const QJsonObject criado = api.criar(QStringLiteral("/issues.json"), montarDocumentoIssue(d));
    const int id = int(
        inteiroJson(objetoJson(criado.value(QStringLiteral("issue"))).value(QStringLiteral("id"))));
    ASSERT_GT(id, 0);

    const QJsonObject lido =
        objetoJson(api.obter(QStringLiteral("/issues/%1.json").arg(id),
                             {{QStringLiteral("include"), QStringLiteral("attachments,watchers")}},
                             QStringLiteral("t"))
                       .value(QStringLiteral("issue")));
    EXPECT_EQ(textoJson(lido.value(QStringLiteral("subject"))), d.titulo);
    // Removing \n before comparing tolerates line ends the tracker adds, leaving the sent "Linha
    // 1\rLinha 2".
    EXPECT_EQ(textoJson(lido.value(QStringLiteral("description"))).remove(QLatin1Char('\n')),
              d.descricao);
    const QJsonArray observadores = listaJson(lido.value(QStringLiteral("watchers")));
    ASSERT_EQ(observadores.size(), 1);
    EXPECT_EQ(inteiroJson(objetoJson(observadores.at(0)).value(QStringLiteral("id"))), 30);
    TicketRedmine t;
    PreencherTicket(t, lido);
    EXPECT_EQ(t.cfChaveDesc, empresa);
    EXPECT_EQ(t.cfEmailDesc, QStringLiteral("fulano@acme.com.br"));
    EXPECT_EQ(t.cfSistemaDesc, QStringLiteral("ZELT"));
    ASSERT_EQ(t.anexos.size(), 2);
    EXPECT_EQ(t.anexos.at(0).nome, QStringLiteral("RelatorioMarco.pdf"));
    // Both downloads must equal the sent bytes, NUL included.
    EXPECT_EQ(api.baixar(t.anexos.at(0).url, QStringLiteral("Anexo")), bytes1);
    EXPECT_EQ(api.baixar(t.anexos.at(1).url, QStringLiteral("Anexo")), bytes2);
    // The program fetches attachments from the tracker only.
    EXPECT_THAT(mensagemDe([&] {
                    api.baixar(QStringLiteral("https://outro.exemplo/a"), QStringLiteral("Anexo"));
                }),
                ::testing::HasSubstr("não é do servidor de tickets"));

    // A note, then the detail with its journal.
    api.alterar(QStringLiteral("/issues/%1.json").arg(id),
                montarDocumentoNota(QStringLiteral("Mais detalhes")));
    // LerTicket reads the ticket again, and the note written just before must be its only journal
    // note.
    const TicketRedmine comNota = LerTicket(api, id);
    ASSERT_EQ(comNota.notas.size(), 1);
    EXPECT_EQ(comNota.notas.at(0).descricao, QStringLiteral("Mais detalhes"));
}

TEST(RedmineReal, SearchFollowsPagesAndEveryFilter)
{
    AmbienteTickets amb;
    EXIGIR_AMBIENTE(amb);
    const ConfiguracaoTickets c = amb.configuracao();
    const ApiRedmine api(c.urlRedmine, c.chaveApi, c.http);
    const QString empresa = unico(QStringLiteral("ACME & FILHOS + CIA "));
    const QString usuario = QStringLiteral("MARIA+JOSE");
    QList<int> ids;
    // The 120 tickets share one unique company and user, and only ticket 7's description contains
    // "agulha".
    for (int i = 0; i < 120; ++i)
        ids << criarIssue(api, empresa, usuario, QStringLiteral("Assunto %1").arg(i),
                          i == 7 ? QStringLiteral("texto com agulha") : QStringLiteral("comum"));
    // Another user of the same company sees none of them.
    criarIssue(api, empresa, QStringLiteral("OUTRO"), QStringLiteral("Assunto 7"));

    FiltrosTickets f;
    f.empresa = empresa;
    f.usuario = usuario;
    int requisicoes = 0;
    // requisicoes receives the number of requests made; 120 results in 2 requests means each page
    // brought at least 60.
    QList<TicketRedmine> lista = PesquisarTickets(api, f, &requisicoes);
    EXPECT_EQ(lista.size(), 120);
    EXPECT_EQ(requisicoes, 2);
    // Results come back in ascending order of update time.
    for (int i = 1; i < lista.size(); ++i)
        EXPECT_LE(lista.at(i - 1).atualizacao, lista.at(i).atualizacao);

    // Each case copies the base filters and changes one thing; an empty esperados means the filter
    // must match none of the new tickets, as for the "Pendente" status 7 and for the past date
    // range.
    const struct
    {
        const char* nome;
        std::function<void(FiltrosTickets&)> ajuste;
        QList<int> esperados;
    } casos[] = {
        {"ticket number", [&](FiltrosTickets& x) { x.ticket = ids.at(3); }, {ids.at(3)}},
        {"subject",
         [&](FiltrosTickets& x) { x.texto = QStringLiteral("Assunto 119"); },
         {ids.at(119)}},
        {"description",
         [&](FiltrosTickets& x) {
             x.porDescricao = true;
             x.texto = QStringLiteral("agulha");
         },
         {ids.at(7)}},
        {"status Pendente", [&](FiltrosTickets& x) { x.situacao = QStringLiteral("7"); }, {}},
        {"a date range of yesterday",
         [&](FiltrosTickets& x) {
             // The range runs from three to two days ago and ends before today, so none of the
             // tickets created in this test fall inside it.
             x.criacaoInicial = QDate::currentDate().addDays(-3);
             x.criacaoFinal = QDate::currentDate().addDays(-2);
         },
         {}},
    };
    for (const auto& caso : casos) {
        FiltrosTickets g = f;
        caso.ajuste(g);
        QList<int> achados;
        for (const TicketRedmine& t : PesquisarTickets(api, g))
            achados << t.id;
        EXPECT_EQ(achados, caso.esperados) << caso.nome;
    }
    // Yesterday to tomorrow with status 1 must find all 120, and the ticket of user OUTRO stays
    // out because the user filter still applies.
    FiltrosTickets hoje = f;
    hoje.criacaoInicial = QDate::currentDate().addDays(-1);
    hoje.criacaoFinal = QDate::currentDate().addDays(1);
    hoje.situacao = QStringLiteral("1");
    EXPECT_EQ(PesquisarTickets(api, hoje).size(), 120);
}

TEST(RedmineReal, TheMakersServicesFindCreateAndProve)
{
    AmbienteTickets amb;
    EXIGIR_AMBIENTE(amb);
    const ConfiguracaoTickets c = amb.configuracao();
    const ServicosNorvik s(c);
    // A known address maps to tracker user 30, an empty address to 0, and an unknown one to 0
    // until CriarUsuarioRedmine creates it.
    EXPECT_EQ(s.IdUsuarioRedmine(QStringLiteral("fulano@acme.com.br")), 30);
    EXPECT_EQ(s.IdUsuarioRedmine(QString()), 0);
    const QString email = unico(QStringLiteral("novo")) + QStringLiteral("@cliente.com.br");
    EXPECT_EQ(s.IdUsuarioRedmine(email), 0);
    s.CriarUsuarioRedmine(QStringLiteral("Novo"), QStringLiteral("Cliente da Silva"), email);
    EXPECT_GT(s.IdUsuarioRedmine(email), 0);
    // Creating the same address a second time fails with HTTP 422 in the message.
    EXPECT_THAT(mensagemDe([&] {
                    s.CriarUsuarioRedmine(QStringLiteral("Novo"), QStringLiteral("X"), email);
                }),
                ::testing::HasSubstr("Erro na Requisição.\rHTTP 422"));

    // The peer accepts "482913" and rejects "000000" with its own text in mensagem; both outcomes
    // come back in RespostaServico, not as exceptions.
    EXPECT_TRUE(s.SolicitarCodigo(email, QStringLiteral("Novo Cliente")).sucesso);
    const RespostaServico errado = s.ConfirmarCodigo(email, QStringLiteral("000000"));
    EXPECT_FALSE(errado.sucesso);
    EXPECT_EQ(errado.mensagem, QStringLiteral("Código inválido."));
    EXPECT_TRUE(s.ConfirmarCodigo(email, QStringLiteral("482913")).sucesso);

    // Staff users: the maker's list, not every tracker user.
    QStringList nomes;
    for (const ItemLista& u : lerUsuariosApi(s.ListarUsuarios(QStringLiteral("Usuários"))))
        nomes << u.desc;
    // The expected list keeps the peer's order rather than sorting by name.
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("Suporte Norvik"), QStringLiteral("Ana Analista"),
                                  QStringLiteral("Carlos Colega")}));

    // One token while it is valid; a wrong secret gets the service's own text.
    THttpZelt tokens(c.segredoCliente, c.clienteId, c.urlApiNorvik, c.http);
    const QString t1 = tokens.ObterToken();
    EXPECT_EQ(tokens.ObterToken(), t1);
    // requisicoesFeitas stays 1 after two ObterToken calls, so the second call returned the stored
    // token without a request.
    EXPECT_EQ(tokens.requisicoesFeitas(), 1);
    THttpZelt errado2(QStringLiteral("outro"), c.clienteId, c.urlApiNorvik, c.http);
    // GerarToken reports failure by returning the message, not by throwing, and leaves AccessToken
    // empty.
    EXPECT_EQ(errado2.GerarToken(),
              QStringLiteral("Erro ao gerar o Token da Norvik Sistemas\r\rCliente não autorizado"));
    EXPECT_TRUE(errado2.AccessToken.isEmpty());
}

TEST(RedmineReal, InternalTaskListsOfAStaffKey)
{
    AmbienteTickets amb;
    EXIGIR_AMBIENTE(amb);
    const ConfiguracaoTickets c = amb.configuracao(amb.redmine.chaveAnalista);
    const ApiRedmine api(c.urlRedmine, c.chaveApi, c.http);
    const QList<ItemLista> equipe =
        lerUsuariosApi(ServicosNorvik(c).ListarUsuarios(QStringLiteral("Usuários")));
    // With the analyst's key the current user is 20, and each project comes with three spaces of
    // indent per level below its parent.
    const ListasTarefa l = CarregarListas(api, equipe);
    EXPECT_EQ(l.usuarioAtual, 20);
    QStringList projetos;
    for (const ItemLista& p : l.projetosUsuario)
        projetos << p.desc;
    EXPECT_EQ(projetos, (QStringList{QStringLiteral("Comercial"), QStringLiteral("Suporte Norvik"),
                                     QStringLiteral("   Desenvolvimento"),
                                     QStringLiteral("      Zelt Backup")}));
    // Members are kept only if they appear in equipe, and come back sorted by name, as the
    // priorities do.
    QStringList membros;
    for (const ItemLista& u : l.usuariosProjeto)
        membros << u.desc;
    // "Ester Estranha" is a member of the project but not one of the maker's staff.
    EXPECT_EQ(membros, (QStringList{QStringLiteral("Ana Analista"), QStringLiteral("Carlos Colega"),
                                    QStringLiteral("Suporte Norvik")}));
    QStringList prioridades;
    for (const ItemLista& p : l.prioridades)
        prioridades << p.desc;
    EXPECT_EQ(prioridades, (QStringList{QStringLiteral("Alta"), QStringLiteral("Baixa"),
                                        QStringLiteral("Normal"), QStringLiteral("Urgente")}));

    // Logging in with user name and password returns the user whose api_key equals the analyst key
    // read from "chaves"; a wrong password gives HTTP 401 in the message.
    const QJsonObject eu = ApiRedmine::usuarioAtual(c.urlRedmine, QStringLiteral("analista"),
                                                    amb.redmine.senha, c.http);
    EXPECT_EQ(
        textoJson(objetoJson(eu.value(QStringLiteral("user"))).value(QStringLiteral("api_key"))),
        amb.redmine.chaveAnalista);
    EXPECT_THAT(mensagemDe([&] {
                    ApiRedmine::usuarioAtual(c.urlRedmine, QStringLiteral("analista"),
                                             QStringLiteral("errada"), c.http);
                }),
                ::testing::HasSubstr("Usuário e/ou Senha Inválidos.\rHTTP 401"));
}

TEST(RedmineReal, EveryFailureIsAClearMessageAndNothingCountsAsSent)
{
    AmbienteTickets amb;
    EXIGIR_AMBIENTE(amb);
    ConfiguracaoTickets c = amb.configuracao();
    const ApiRedmine api(c.urlRedmine, c.chaveApi, c.http);
    QTemporaryDir dir;
    // The 2100 KiB file is expected to exceed the tracker's upload limit (its case wants HTTP
    // 422), while the one-byte file checks that uploads still work after every failure.
    const QString grande = arquivo(dir, QStringLiteral("grande.bin"), QByteArray(2100 * 1024, 'g'));
    const QString pequeno = arquivo(dir, QStringLiteral("p.txt"), "p");

    // A port nobody listens on.
    QTcpServer fechado;
    // Listening and then closing gives a loopback port with no listener, so the connection is
    // refused.
    fechado.listen(QHostAddress::LocalHost);
    const quint16 portaFechada = fechado.serverPort();
    fechado.close();
    const ApiRedmine recusa(QStringLiteral("https://127.0.0.1:%1").arg(portaFechada), c.chaveApi,
                            c.http);
    // A well-formed key that the tracker answers with 401.
    const ApiRedmine semChave(c.urlRedmine,
                              QStringLiteral("0123456789abcdef0123456789abcdef01234567"), c.http);
    // Trusting only another CA makes the certificate check fail before any HTTP exchange, so the
    // message has the communication failure and no status.
    const ApiRedmine outraCa(c.urlRedmine, c.chaveApi,
                             ConfiguracaoHttp{amb.certificados.outraCa, 5000, 60000});

    const struct
    {
        const char* nome;
        std::function<void()> acao;
        const char* texto;
    } casos[] = {
        {"connection refused",
         [&] {
             recusa.obter(QStringLiteral("/issues.json"), {}, QStringLiteral("Pesquisa Tickets"));
         },
         "Erro na Requisição - Pesquisa Tickets\rFalha de comunicação:"},
        {"401",
         [&] {
             semChave.obter(QStringLiteral("/issues.json"),
                            {{QStringLiteral("project_id"), QStringLiteral("124")}},
                            QStringLiteral("Pesquisa Tickets"));
         },
         "Erro na Requisição - Pesquisa Tickets\rHTTP 401"},
        {"404",
         [&] {
             api.obter(QStringLiteral("/issues/999999.json"), {},
                       QStringLiteral("Pesquisa Ticket \"999999\""));
         },
         "Erro na Requisição - Pesquisa Ticket \"999999\"\rHTTP 404"},
        {"422 with the tracker's text",
         [&] {
             api.criar(QStringLiteral("/issues.json"),
                       R"j({"issue":{"project_id":124,"tracker_id":40}})j");
         },
         "Erro na Requisição.\rHTTP 422\rTítulo não pode ficar vazio"},
        {"an upload over the tracker's limit",
         [&] { api.enviarArquivo(grande, QStringLiteral("grande.bin")); },
         "Erro ao gerar Token do arquivo grande.bin\rHTTP 422"},
        {"a file that is gone",
         [&] { api.enviarArquivo(dir.filePath(QStringLiteral("sumiu")), QStringLiteral("sumiu")); },
         "Erro ao gerar Token do arquivo sumiu\rNão foi possível ler o arquivo"},
        {"a certificate nobody here trusts",
         [&] {
             outraCa.obter(QStringLiteral("/issues.json"), {}, QStringLiteral("Pesquisa Tickets"));
         },
         "Falha de comunicação:"},
        {"a note on a ticket that does not exist",
         [&] {
             api.alterar(QStringLiteral("/issues/999999.json"),
                         montarDocumentoNota(QStringLiteral("x")));
         },
         "Erro na Requisição.\rHTTP 404"},
    };
    // Each case is matched by substring, so the expected text fixes the label, the \r separator
    // and the status, but not the rest of the message.
    for (const auto& caso : casos)
        EXPECT_THAT(mensagemDe(caso.acao), ::testing::HasSubstr(caso.texto)) << caso.nome;
    EXPECT_NO_THROW(api.enviarArquivo(pequeno, QStringLiteral("p.txt")));

    // Answers a real tracker is hard to make give.
    PontaPython ponta(QStringLiteral(ZELT_SERVIDOR_RESPOSTAS),
                      {amb.certificados.certificado, amb.certificados.chave});
    // The second peer's answers are set by the resposta.json that responder writes into its
    // folder; a port of 0 means it did not start.
    ASSERT_GT(ponta.porta, 0);
    // Each call rewrites the file with a status, a body text and a delay in seconds, replacing the
    // previous answer before the next request.
    auto responder = [&](int status, const QByteArray& corpo, double atraso = 0) {
        QFile f(QDir(ponta.pasta()).filePath(QStringLiteral("resposta.json")));
        f.open(QIODevice::WriteOnly);
        f.write(QJsonDocument(QJsonObject{{QStringLiteral("status"), status},
                                          {QStringLiteral("corpo"), QString::fromUtf8(corpo)},
                                          {QStringLiteral("atraso"), atraso}})
                    .toJson());
    };
    // Connection time-out 2000 ms and whole-transfer time-out 1500 ms, so the 5 s delay later on
    // must be cut by the total limit.
    ConfiguracaoHttp rapido{amb.certificados.ca, 2000, 1500};
    const ApiRedmine estranho(QStringLiteral("https://127.0.0.1:%1").arg(ponta.porta), c.chaveApi,
                              rapido);
    const auto pesquisar = [&] {
        estranho.obter(QStringLiteral("/issues.json"), {}, QStringLiteral("Pesquisa Tickets"));
    };

    // A JSON errors body adds its text after the status; an HTML body leaves only the label and
    // the status.
    responder(500, R"j({"errors": ["Erro interno"]})j");
    EXPECT_THAT(mensagemDe(pesquisar), ::testing::HasSubstr("HTTP 500\rErro interno"));
    responder(500, "<html>pane</html>");
    EXPECT_THAT(mensagemDe(pesquisar), ::testing::HasSubstr("Pesquisa Tickets\rHTTP 500"));
    // Truncated JSON, an array instead of an object and an empty body all come with status 200,
    // yet each must count as an invalid answer.
    for (const QByteArray& malformado :
         {QByteArray("{\"issues\": [1, 2"), QByteArray("[]"), QByteArray("")}) {
        responder(200, malformado);
        EXPECT_THAT(mensagemDe(pesquisar),
                    ::testing::HasSubstr("Resposta inválida do servidor - Pesquisa Tickets"))
            << malformado.constData();
    }
    // Pages that never reach the count they promise end when a page brings nothing.
    responder(200, R"j({"issues": [], "total_count": 500})j");
    // The result is empty, neither an error nor a walk through pages up to 500.
    EXPECT_EQ(estranho
                  .obterTodos(QStringLiteral("/issues.json"), {}, QStringLiteral("issues"),
                              QStringLiteral("P"))
                  .size(),
              0);
    // An upload answered without a token is no upload.
    responder(201, R"j({"upload": {}})j");
    EXPECT_THAT(mensagemDe([&] { estranho.enviarArquivo(pequeno, QStringLiteral("p.txt")); }),
                ::testing::HasSubstr("não informou o token"));
    // A created ticket whose answer cannot be read is still created: no error.
    responder(201, "criado");
    EXPECT_TRUE(estranho.criar(QStringLiteral("/issues.json"), "{}").isEmpty());
    // Slow: the whole-transfer time-out ends it.
    responder(200, "{}", 5);
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_THAT(mensagemDe(pesquisar), ::testing::HasSubstr("Falha de comunicação:"));
    // 4500 ms stays below the 5 s delay, so passing shows the request was cut by the time-out and
    // not waited out.
    EXPECT_LT(relogio.elapsed(), 4500);
}
