// The pure routines of the access-server protocol: unpacking, unescaping, the announcement
// datagram and the company list.
#include "EmpacotamentoTeste.h"
#include "access/servidor/AnuncioZeltServer.h"
#include "access/servidor/DecodeResponse.h"
#include "access/servidor/ListaEmpresas.h"
#include "access/servidor/UnescapeUnicode.h"

#include <gtest/gtest.h>

namespace zelt {
namespace {

using teste::cabecalhoEmpacotado;
using teste::comprimirZlib;
using teste::empacotar;
using teste::tabelaChavesTeste;

// --- DecodeResponse ---

TEST(DecodeResponse, UnpacksWhatTheServerPacked)
{
    // Both sides use the same test key table. Start indices 0, 1 and 4095 cover the first, second
    // and last key positions, so unpacking has to take the key offset from the header and cannot
    // assume zero.
    const TabelaChaves tabela = tabelaChavesTeste();
    const QByteArray texto = R"([{"codigo":1,"nome":"Ação"}])";
    for (const qint32 inicio : {0, 1, 4095})
        EXPECT_EQ(DecodeResponse(empacotar(texto, inicio, tabela), tabela), texto) << inicio;
}

TEST(DecodeResponse, StartIndex4090WrapsToTheStartOfTheTable)
{
    const TabelaChaves tabela = tabelaChavesTeste();
    const QByteArray inflado = "0123456789";
    // The body carries the raw bytes, so the result shows which key byte hit each position.
    const QByteArray corpo = cabecalhoEmpacotado(4090, 10) + comprimirZlib(inflado);
    const std::optional<QByteArray> texto = DecodeResponse(corpo, tabela);
    ASSERT_TRUE(texto);
    ASSERT_EQ(texto->size(), 10);
    for (int k = 0; k < 10; ++k) {
        // The first six bytes use key positions 4090 to 4095 and the rest wrap to the start of the
        // table. For k = 7 the index is 7 - 6 = 1, so the expected values assume a table of
        // exactly 4096 entries.
        const int indice = k < 6 ? 4090 + k : k - 6;
        // Each output byte is the inflated byte XORed with the key byte at its wrapped index. This
        // ties every position to one key index with nothing else mixed in.
        EXPECT_EQ(quint8((*texto)[k]), quint8(inflado[k] ^ tabela[indice])) << k;
    }
}

TEST(DecodeResponse, CountShorterThanTheDataTakesThatMany)
{
    const TabelaChaves tabela = tabelaChavesTeste();
    // The fourth argument of empacotar writes a header count smaller than the data. A count of 3
    // keeps "abc". A count of 0 gives an empty but present result, not a failure.
    EXPECT_EQ(DecodeResponse(empacotar("abcdef", 7, tabela, 3), tabela), QByteArray("abc"));
    EXPECT_EQ(DecodeResponse(empacotar("abcdef", 7, tabela, 0), tabela), QByteArray(""));
}

TEST(DecodeResponse, MalformedBodiesFail)
{
    const TabelaChaves tabela = tabelaChavesTeste();
    const QByteArray bom = empacotar("conteudo da resposta", 0, tabela);
    // fluxo is everything after the 8-byte header. Each case below can then pair a forged header
    // with a valid zlib stream, so it fails only because of that header.
    const QByteArray fluxo = bom.mid(8);
    QByteArray somaErrada = bom;
    // Flipping the lowest bit of the last byte damages the zlib trailer while the length stays the
    // same. Decoding therefore has to check the checksum and cannot simply stop once the data is
    // inflated.
    somaErrada[somaErrada.size() - 1] = char(somaErrada[somaErrada.size() - 1] ^ 0x01);
    // About 9 MiB of zeros packs into a few kilobytes but unpacks beyond the cap.
    const QByteArray bomba = cabecalhoEmpacotado(0, 10) + comprimirZlib(QByteArray(9 << 20, '\0'));

    const struct
    {
        const char* nome;
        QByteArray corpo;
    } casos[] = {
        {"empty", {}},
        {"shorter than the header", bom.left(7)},
        {"header only", bom.left(8)},
        {"negative start", cabecalhoEmpacotado(-1, 20) + fluxo},
        {"start past the table", cabecalhoEmpacotado(4096, 20) + fluxo},
        {"huge start", cabecalhoEmpacotado(0x7FFFFFFF, 20) + fluxo},
        {"negative count", cabecalhoEmpacotado(0, -5) + fluxo},
        {"count above the data", cabecalhoEmpacotado(0, 21) + fluxo},
        {"huge count", cabecalhoEmpacotado(0, 0x7FFFFFFF) + fluxo},
        {"stream cut short", bom.left(bom.size() - 6)},
        {"stream cut in its header", bom.left(9)},
        {"checksum damaged", somaErrada},
        {"not zlib", cabecalhoEmpacotado(0, 3) + QByteArray("not a zlib stream")},
        {"inflates past the cap", bomba},
    };
    // The count cases rely on "conteudo da resposta" being exactly 20 bytes. A count of 20 would
    // match, so 21 is the smallest count that exceeds the inflated data.
    for (const auto& caso : casos)
        EXPECT_FALSE(DecodeResponse(caso.corpo, tabela)) << caso.nome;
}

// --- UnescapeUnicode ---

TEST(UnescapeUnicode, ReplacesEachEscapeByItsNonZeroPairs)
{
    const struct
    {
        QByteArray entrada;
        QByteArray saida;
    } casos[] = {
        {"sem escapes", "sem escapes"},
        {"", ""},
        {"Jos\\u00e9", "Jos\xe9"},
        {"\\u00C7\\u00e3o", "\xc7\xe3o"},
        {"\\u4e2d", "N-"},   // both pairs count, in order
        {"a\\u0000b", "ab"}, // "00" pairs put nothing in
        {"\\u0041\\u0042", "AB"},
        {"\\u005cu0041", "A"},   // the replacement forms the next escape
        {"\\u5c750042", "B"},    // ... also when both characters come from one escape
        {"\\\\u00e9", "\\\xe9"}, // always the first "\u" of the text as it stands
        {R"({"message":"Usu\u00e1rio"})", "{\"message\":\"Usu\xe1rio\"}"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(UnescapeUnicode(caso.entrada), caso.saida) << caso.entrada.constData();
}

TEST(UnescapeUnicode, UnreadableEscapesFail)
{
    for (const QByteArray& entrada :
         {QByteArray("\\u"), QByteArray("ab\\u00e"), QByteArray("\\u00g1"), QByteArray("\\uzz00"),
          QByteArray("\\u 0e9"), QByteArray("\\u005cu")})
        EXPECT_FALSE(UnescapeUnicode(entrada)) << entrada.constData();
}

// --- announcement datagram ---

TEST(AnuncioZeltServer, AddressesOfTheDatagram)
{
    const struct
    {
        QByteArray datagrama;
        QStringList enderecos;
    } casos[] = {
        {R"(ZELTSERVER"10.0.0.5|10.0.0.6|":8080)", {"10.0.0.5:8080", "10.0.0.6:8080"}},
        {R"(ZELTSERVER"10.0.0.5|10.0.0.6":8080)", {"10.0.0.5:8080", "10.0.0.6"}},
        {R"(ZELTSERVER v2 ignored text "srv|")", {"srv"}},
        {R"(ZELTSERVER"a|b|":9000 "x")", {"a:9000 \"x\"", "b:9000 \"x\""}},
        {R"(ZELTSERVER"")", {}},
        {R"(ZELTSERVER)", {}},                                // tag without a list
        {R"(ZELTSERVER"10.0.0.5|)", {}},                      // no closing quote
        {"ZELTSERVER\"a|b|\"\r\n:1", {"a", ":1", "b", ":1"}}, // line breaks in the suffix
        {"ZELTSERVER\"a||b\"", {"a", "", "b"}},
        {"ZELTSERVER\"S\xe3o|\"", {QStringLiteral("São")}}, // 8-bit text
    };
    for (const auto& caso : casos) {
        const std::optional<QStringList> enderecos = LerAnuncioZeltServer(caso.datagrama);
        // Every datagram that starts with the tag is an announcement, even with no list or no
        // closing quote. Those cases give an empty list, not a failure.
        ASSERT_TRUE(enderecos) << caso.datagrama.constData();
        EXPECT_EQ(*enderecos, caso.enderecos) << caso.datagrama.constData();
    }
}

TEST(AnuncioZeltServer, DatagramsWithoutTheTagAreNotAnnouncements)
{
    // The tag must start at byte 0 and match case exactly. Lowercase, a leading space or NUL byte,
    // a cut-off tag or an empty datagram give no result at all, which is different from an empty
    // list.
    for (const QByteArray& datagrama :
         {QByteArray(R"(zeltserver"10.0.0.5|":8080)"), QByteArray(R"( ZELTSERVER"a|")"),
          QByteArray("ZELTSERVE"), QByteArray(), QByteArray("\0ZELTSERVER", 11)})
        EXPECT_FALSE(LerAnuncioZeltServer(datagrama)) << datagrama.constData();
}

// --- company list ---

TEST(ListaEmpresas, ReadsCompaniesAndEntriesInOrder)
{
    // Members that are not read, such as "extra" and the null "ignored", do not make the list
    // fail.
    const std::optional<ListaEmpresas> lista = LerListaEmpresas(R"([
        {"codigo": 1, "nome": "ACME", "extra": [1], "bancos": [
            {"id": 10, "host": "srv:/dados/acme.fdb", "password": "p1", "type": "G",
             "description": "Acme matriz", "parent": 0},
            {"id": 11, "host": "srv:/dados/acme_o.fdb", "password": "p2", "type": "O",
             "description": "Principal", "parent": 10, "ignored": null}]},
        {"codigo": 2, "nome": "Beta", "bancos": []}])");
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->size(), 2u);
    // Both the list elements and the entries are dereferenced, so they are pointer-like handles.
    // Each entry's Company points back at the company object that holds it, as checked further
    // down.
    const TCompanyInfo& acme = *(*lista)[0];
    EXPECT_EQ(acme.Code, 1);
    EXPECT_EQ(acme.Name, "ACME");
    ASSERT_EQ(acme.Databases.size(), 2);
    const TDatabaseInfo& principal = *acme.Databases[1];
    EXPECT_EQ(principal.Id, 11);
    EXPECT_EQ(principal.Host, "srv:/dados/acme_o.fdb");
    EXPECT_EQ(principal.Password, "p2");
    EXPECT_EQ(principal.Kind, TDatabaseKind::dkO);
    EXPECT_EQ(principal.Description, "Principal");
    EXPECT_EQ(principal.Parent, 10);
    EXPECT_EQ(principal.Company, &acme);
    EXPECT_TRUE((*lista)[1]->Databases.isEmpty());
}

TEST(ListaEmpresas, TypeLettersGiveTheirKindAndAnythingElseG)
{
    const struct
    {
        const char* tipo;
        TDatabaseKind kind;
    } casos[] = {{"G", TDatabaseKind::dkG}, {"A", TDatabaseKind::dkA}, {"O", TDatabaseKind::dkO},
                 {"C", TDatabaseKind::dkC}, {"F", TDatabaseKind::dkF}, {"X", TDatabaseKind::dkX},
                 {"Z", TDatabaseKind::dkG}, {"o", TDatabaseKind::dkG}, {"", TDatabaseKind::dkG},
                 {"OC", TDatabaseKind::dkG}};
    for (const auto& caso : casos) {
        // The type text is spliced into JSON that is otherwise valid, so only the letter changes
        // between cases.
        const QByteArray json = R"([{"codigo":1,"nome":"E","bancos":[{"id":1,"host":"h",)"
                                R"("password":"s","type":")" +
                                QByteArray(caso.tipo) + R"(","description":"d","parent":0}]}])";
        const std::optional<ListaEmpresas> lista = LerListaEmpresas(json);
        ASSERT_TRUE(lista) << caso.tipo;
        EXPECT_EQ((*lista)[0]->Databases[0]->Kind, caso.kind) << caso.tipo;
    }
}

TEST(ListaEmpresas, MissingOrMistypedMembersRejectTheWholeList)
{
    const QByteArray banco =
        R"("id":1,"host":"h","password":"s","type":"G","description":"d","parent":0)";
    const struct
    {
        const char* nome;
        // One bad member, even in the second company, rejects the whole list instead of returning
        // the good companies. codigo must be a JSON integer that fits: "1" as text, 1.5 and 1e12
        // all fail.
        QByteArray json;
    } casos[] = {
        {"not JSON", "<html>erro</html>"},
        {"object instead of array", R"({"codigo":1})"},
        {"element not an object", "[1]"},
        {"codigo missing", R"([{"nome":"E","bancos":[]}])"},
        {"codigo as text", R"([{"codigo":"1","nome":"E","bancos":[]}])"},
        {"codigo fractional", R"([{"codigo":1.5,"nome":"E","bancos":[]}])"},
        {"codigo too large", R"([{"codigo":1e12,"nome":"E","bancos":[]}])"},
        {"nome null", R"([{"codigo":1,"nome":null,"bancos":[]}])"},
        {"bancos missing", R"([{"codigo":1,"nome":"E"}])"},
        {"bancos an object", R"([{"codigo":1,"nome":"E","bancos":{}}])"},
        {"entry not an object", R"([{"codigo":1,"nome":"E","bancos":["x"]}])"},
        {"id missing", R"([{"codigo":1,"nome":"E","bancos":[{"host":"h","password":"s",)"
                       R"("type":"G","description":"d","parent":0}]}])"},
        {"type a number", R"([{"codigo":1,"nome":"E","bancos":[{"id":1,"host":"h",)"
                          R"("password":"s","type":7,"description":"d","parent":0}]}])"},
        {"parent missing", R"([{"codigo":1,"nome":"E","bancos":[{"id":1,"host":"h",)"
                           R"("password":"s","type":"G","description":"d"}]}])"},
        {"second company bad",
         "[{\"codigo\":1,\"nome\":\"E\",\"bancos\":[{" + banco + "}]},{\"codigo\":2}]"},
    };
    for (const auto& caso : casos)
        EXPECT_FALSE(LerListaEmpresas(caso.json)) << caso.nome;
}

} // namespace
} // namespace zelt
