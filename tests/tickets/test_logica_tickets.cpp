// The tickets' working parts without windows: documents, names, dates and the readers of the
// answers, checked on small fixtures.
#include "framework/Erros.h"
#include "tickets/ApiRedmine.h"
#include "tickets/DocumentoTicket.h"
#include "tickets/JsonTicket.h"
#include "tickets/ListasTarefa.h"
#include "tickets/ServicosNorvik.h"
#include "tickets/TicketRedmine.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace zelt;

// Each case sends the value as cf_4 followed by x=1; the expected URLs show &, +, =, # and spaces
// percent-encoded inside the value, ~ kept as is and non-ASCII text sent as its UTF-8 bytes ("ó"
// becomes %C3%B3), so a value can never split into extra parameters or end the query early.
TEST(LogicaTickets, EachQueryValueIsEncodedOnItsOwn)
{
    const struct
    {
        QString valor;
        QString esperado;
    } casos[] = {
        {QStringLiteral("ACME & FILHOS"), QStringLiteral("ACME%20%26%20FILHOS")},
        {QStringLiteral("C++ + C"), QStringLiteral("C%2B%2B%20%2B%20C")},
        {QStringLiteral("~a=b#c"), QStringLiteral("~a%3Db%23c")},
        {QStringLiteral("Relatório"), QStringLiteral("Relat%C3%B3rio")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(montarUrl(QStringLiteral("https://h"), QStringLiteral("/i.json"),
                            {{QStringLiteral("cf_4"), c.valor},
                             {QStringLiteral("x"), QStringLiteral("1")}}),
                  QStringLiteral("https://h/i.json?cf_4=") + c.esperado + QStringLiteral("&x=1"))
            << c.valor.toStdString();
}

TEST(LogicaTickets, OnlyHttpsAddressesAreUsed)
{
    EXPECT_NO_THROW(exigirHttps(QStringLiteral("https://127.0.0.1:3000"), QStringLiteral("R")));
    for (const char* url : {"http://redmine.exemplo:3000", "", "ftp://x", "https://"})
        EXPECT_THROW(exigirHttps(QString::fromLatin1(url), QStringLiteral("R")), ErroZelt) << url;
}

TEST(LogicaTickets, AttachmentNamesKeepOnlyPrintableAscii)
{
    const struct
    {
        QString caminho;
        QString nome;
    } casos[] = {
        {QStringLiteral("C:\\Docs\\Relatório Março 2024.pdf"),
         QStringLiteral("RelatorioMarco2024.pdf")},
        {QStringLiteral("/home/u/notas\tfinais.txt"), QStringLiteral("notasfinais.txt")},
        {QStringLiteral("/tmp/日本 x.png"), QStringLiteral("x.png")},
        {QStringLiteral("simples.jpg"), QStringLiteral("simples.jpg")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(NomeAnexo(c.caminho), c.nome) << c.caminho.toStdString();
}

TEST(LogicaTickets, IssueDocumentKeepsTheMemberOrder)
{
    DocumentoIssue d;
    d.projeto = 124;
    d.tipo = 40;
    d.situacao = 1;
    d.prioridade = 2;
    d.titulo = QStringLiteral("Título \"x\"");
    d.descricao = QStringLiteral("a\rb");
    d.observadores = {30};
    d.anexos = {
        {QStringLiteral("/tmp/nada.png"), QStringLiteral("nada.png"), QStringLiteral("t1")}};
    d.camposPersonalizados = {{4, QStringLiteral("ACME & FILHOS")}, {7, QStringLiteral("ZELT")}};
    // The comparison is byte for byte, so it fixes the member order, the escaping of quotes and
    // \r, and that each upload carries the second anexo field as filename plus a content_type
    // taken from the .png extension.
    const QByteArray doc = montarDocumentoIssue(d);
    EXPECT_EQ(doc, QByteArray("{\"issue\":{\"project_id\":124,\"tracker_id\":40,\"status_id\":1,"
                              "\"priority_id\":2,\"subject\":\"Título \\\"x\\\"\",\"description\":"
                              "\"a\\rb\",\"watcher_user_ids\":[30],\"uploads\":[{\"token\":\"t1\","
                              "\"filename\":\"nada.png\",\"content_type\":\"image/png\"}],"
                              "\"custom_fields\":[{\"id\":4,\"value\":\"ACME & FILHOS\"},{\"id\":7,"
                              "\"value\":\"ZELT\"}]}}"));
    // Internal tasks: the assignee always, no watcher list when none is given.
    DocumentoIssue tarefa;
    tarefa.atribuidoSempre = true;
    const QJsonObject issue = QJsonDocument::fromJson(montarDocumentoIssue(tarefa))
                                  .object()
                                  .value(QStringLiteral("issue"))
                                  .toObject();
    // With atribuidoSempre set on an otherwise empty document, assigned_to_id is written anyway,
    // while empty watcher and custom-field lists leave their members out instead of sending empty
    // arrays.
    EXPECT_TRUE(issue.contains(QStringLiteral("assigned_to_id")));
    EXPECT_FALSE(issue.contains(QStringLiteral("watcher_user_ids")));
    EXPECT_FALSE(issue.contains(QStringLiteral("custom_fields")));
}

TEST(LogicaTickets, DescriptionsAsTheSupportReadsThem)
{
    ContextoTicket c;
    c.nomeSolicitante = QStringLiteral("Fulano de Tal");
    // Lines are separated by \r alone; the shortest description is the requester line, a blank
    // line, the text and a trailing blank line.
    EXPECT_EQ(DescricaoTicket(c, QStringLiteral("Erro ao abrir")),
              QStringLiteral("Solicitante: Fulano de Tal\r\rErro ao abrir\r\r"));
    c.caminhoTela = QStringLiteral("Sistema > Backup");
    c.formulario = QStringLiteral("frmBackup");
    c.programaModificado = QDateTime(QDate(2024, 3, 5), QTime(14, 7));
    c.versaoPrograma = QStringLiteral("1.0.0");
    c.comImagemTela = true;
    // With every field set, the version line writes the program's date as dd/MM/yyyy - HH:mm
    // before the version, and comImagemTela adds the picture reference after the text.
    EXPECT_EQ(DescricaoTicket(c, QStringLiteral("x")),
              QStringLiteral("Solicitante: Fulano de Tal\r\rCaminho da Tela: Sistema > Backup\r"
                             "Formulário: frmBackup\rVersão Sistema: 05/03/2024 - 14:07 - 1.0.0\r\r"
                             "x\r\rImagem da Tela:\r![](ImgForm.jpg)"));

    EXPECT_EQ(EnderecoBanco(QStringLiteral("LOCALHOST:C:\\DADOS\\BASE.FDB"),
                            QStringLiteral("192.168.0.10")),
              QStringLiteral("192.168.0.10:c:\\dados\\base.fdb"));
    ContextoTarefa t;
    t.enderecoBanco = QStringLiteral("srv:/dados/base.fdb");
    t.chaveSenha = QStringLiteral("2");
    t.versaoFirebird = QStringLiteral("3.0.11");
    t.comImagemTela = true; // without a screen path no picture line
    // Only the major and minor parts of the version appear: "3.0.11" is written as "3.0".
    EXPECT_EQ(
        DescricaoTarefa(t, QStringLiteral("texto")),
        QStringLiteral("Banco Dados: srv:/dados/base.fdb Chave: 2 Versão Firebird: 3.0\r\rtexto"));
}

TEST(LogicaTickets, TrackerDatesReadAsLocalTime)
{
    const QDateTime utc(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone::utc());
    // A trailing Z means UTC, converted to local time; a time without a zone is taken as local,
    // and a bare date as local midnight.
    EXPECT_EQ(LerDataRedmine(QStringLiteral("2024-03-05T14:07:09Z")), utc.toLocalTime());
    EXPECT_EQ(LerDataRedmine(QStringLiteral("2024-03-05")),
              QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_EQ(LerDataRedmine(QStringLiteral("2024-03-05T14:07:09")),
              QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    // Each malformed input, from empty text to an hour of 99, yields an invalid QDateTime instead
    // of throwing.
    for (const char* ruim : {"", "2024", "2024-13-45", "2024-03-05T99:00:00Z", "xxxx-xx-xxTyy"})
        EXPECT_FALSE(LerDataRedmine(QString::fromLatin1(ruim)).isValid()) << ruim;
}

TEST(LogicaTickets, ATicketReadBackWithoutScreenshotBlankNotesOrRepeats)
{
    const QByteArray json =
        R"j({"id": 12, "subject": "S", "description": "Texto\r\n\r\nImagem da Tela:\r\n![](ImgForm.jpg)",
      "status": {"id": 7, "name": "Pendente"}, "project": {"id": 124, "name": "P"},
      "created_on": "2024-03-05T14:07:09Z", "updated_on": "2024-03-06", "start_date": null,
      "custom_fields": [{"id": 4, "value": "ACME"}, {"id": 7, "value": "ZELT"}, {"id": 9, "value": "x"}],
      "journals": [{"id": 3, "notes": "  ", "user": {"id": 1, "name": "A"}},
                   {"id": 4, "notes": "Olá", "user": {"id": 1, "name": "A"}, "created_on": "2024-03-06T10:00:00Z"},
                   {"id": 4, "notes": "Olá", "user": {"id": 1, "name": "A"}}],
      "attachments": [{"id": 8, "filename": "ImgForm.jpg"}, {"id": 9, "filename": "a.txt", "content_url": "u"}]})j";
    TicketRedmine t;
    // Expected: the screenshot section is cut from the description, leaving "Texto"; the
    // blank-note journal is dropped and the second journal with id 4 is not kept again; the
    // ImgForm.jpg attachment is left out; and the null start_date stays invalid.
    PreencherTicket(t, QJsonDocument::fromJson(json).object());
    EXPECT_EQ(t.id, 12);
    EXPECT_EQ(t.descricao, QStringLiteral("Texto"));
    EXPECT_EQ(t.statusId, 7);
    EXPECT_EQ(t.cfChaveDesc, QStringLiteral("ACME"));
    EXPECT_EQ(t.cfSistemaId, 7);
    EXPECT_FALSE(t.dataInicio.isValid());
    ASSERT_EQ(t.notas.size(), 1);
    EXPECT_EQ(t.notas.at(0).descricao, QStringLiteral("Olá"));
    ASSERT_EQ(t.anexos.size(), 1);
    EXPECT_EQ(t.anexos.at(0).nome, QStringLiteral("a.txt"));

    // Members of the wrong type read as empty, never as a crash.
    TicketRedmine ruim;
    PreencherTicket(
        ruim, QJsonDocument::fromJson(R"j({"id": "x", "journals": 5, "custom_fields": [1, null],
        "status": [], "attachments": [{"id": {}}], "created_on": 7})j")
                  .object());
    EXPECT_EQ(ruim.id, 0);
    EXPECT_TRUE(ruim.notas.isEmpty());
}

TEST(LogicaTickets, SearchQueryFollowsTheFilters)
{
    FiltrosTickets f;
    f.empresa = QStringLiteral("ACME & FILHOS");
    f.usuario = QStringLiteral("JOAO");
    // The pairs are joined without encoding, so the check covers only parameter names, their order
    // and the raw values.
    auto texto = [](const ConsultaHttp& c) {
        QStringList partes;
        for (const auto& [n, v] : c)
            partes << n + QLatin1Char('=') + v;
        return partes.join(QLatin1Char('&'));
    };
    // With only company and user, the query still starts with project_id=124 and ends with
    // status_id=* when no situacao is set.
    EXPECT_EQ(texto(consultaPesquisa(f)),
              QStringLiteral("project_id=124&cf_4=ACME & FILHOS&cf_5=JOAO&status_id=*"));
    f.ticket = 55;
    f.texto = QStringLiteral("a+b");
    f.porDescricao = true;
    f.criacaoInicial = QDate(2024, 1, 2);
    f.situacao = QStringLiteral("7");
    // One date alone is no range.
    EXPECT_EQ(texto(consultaPesquisa(f)),
              QStringLiteral("project_id=124&cf_4=ACME & "
                             "FILHOS&cf_5=JOAO&issue_id=55&description=~a+b&status_id=7"));
    // With both dates the range becomes created_on=><first|last, and with porDescricao false the
    // same ~ text filter moves from description to subject.
    f.criacaoFinal = QDate(2024, 2, 3);
    f.porDescricao = false;
    EXPECT_EQ(texto(consultaPesquisa(f)),
              QStringLiteral("project_id=124&cf_4=ACME & FILHOS&cf_5=JOAO&issue_id=55&subject=~a+b"
                             "&created_on=><2024-01-02|2024-02-03&status_id=7"));
}

TEST(LogicaTickets, ProjectDepthsAndAParentCycle)
{
    const QJsonArray projetos = QJsonDocument::fromJson(R"j([
        {"id": 83, "name": "Suporte"}, {"id": 84, "name": "Dev", "parent": {"id": 83}},
        {"id": 85, "name": "Backup", "parent": {"id": 84}}, {"id": 84, "name": "repetido"},
        {"id": 91, "name": "A", "parent": {"id": 92}}, {"id": 92, "name": "B", "parent": {"id": 91}},
        {"id": 93, "name": "Órfão", "parent": {"id": 999}}])j")
                                    .array();
    // Of the seven entries the second 84 ("repetido") is dropped, giving six; 85 sits at depth 2
    // through 84 and 83, and 93 gets depth 0 because its parent 999 is absent.
    const QList<ItemLista> lista = lerProjetos(projetos);
    ASSERT_EQ(lista.size(), 6);
    EXPECT_EQ(lista.at(2).nivel, 2);
    EXPECT_EQ(lista.at(3).nivel, 1); // 91 -> 92, then back to 91: the walk stops
    EXPECT_EQ(lista.at(5).nivel, 0);
    // The result order is Suporte, 7, Backup, not the order of the memberships (85, 83, 7), and
    // Backup's depth 2 shows as six leading spaces, three per level.
    const QList<ItemLista> meus = projetosDoUsuario(
        lista,
        QJsonDocument::fromJson(
            R"j([{"project": {"id": 85}}, {"project": {"id": 83}}, {"project": {"id": 7}}])j")
            .array());
    ASSERT_EQ(meus.size(), 3);
    EXPECT_EQ(meus.at(0).desc, QStringLiteral("Suporte"));
    EXPECT_EQ(meus.at(1).id, 7); // not listed among the projects: no name, position 0
    EXPECT_EQ(meus.at(2).desc, QStringLiteral("      Backup"));
}

TEST(LogicaTickets, ServiceTokenOfADay)
{
    // md5("2024" + "a@b.c" + "03" + "zeltws" + "05")
    EXPECT_EQ(
        TokenServico(QStringLiteral("a@b.c"), QStringLiteral("zeltws"), QDate(2024, 3, 5)),
        QString::fromLatin1(
            QCryptographicHash::hash("2024a@b.c03zeltws05", QCryptographicHash::Md5).toHex()));
}

TEST(LogicaTickets, ServerErrorTexts)
{
    // The entries of an errors array are joined with \r, error_description wins over error, a body
    // that is not JSON gives empty text, and a non-array errors value is read as its own text,
    // "5".
    EXPECT_EQ(errosDoServidor(R"j({"errors": ["Título não pode ficar vazio", "Tipo inválido"]})j"),
              QStringLiteral("Título não pode ficar vazio\rTipo inválido"));
    EXPECT_EQ(errosDoServidor(R"j({"error": "invalid", "error_description": "x"})j"),
              QStringLiteral("x"));
    EXPECT_EQ(errosDoServidor("<html>"), QString());
    EXPECT_EQ(errosDoServidor(R"j({"errors": 5})j"), QStringLiteral("5"));
}
