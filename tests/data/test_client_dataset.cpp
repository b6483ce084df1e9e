// TNvClientDataSet against real Firebird databases made from db/principal.sql, plus in-memory
// tables for the change-log rules that need no database.

#include "data/ConfiguracaoConexao.h"
#include "data/ModeloClientDataSet.h"
#include "data/TCRSQLConnection.h"
#include "data/TDataSetProvider.h"
#include "data/TNvClientDataSet.h"
#include "data/firebird/TiposQt.h"
#include "framework/Erros.h"
#include "support/BancoTeste.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace zelt;
using namespace zelt::teste;

namespace {

// Runs TNvClientDataSet tests against real Firebird databases built from db/principal.sql, and
// against in-memory tables for the change-log, navigation, ordering, filtering and text-conversion
// rules that need no database. The ClientDataSetBanco fixture creates one table covering every
// supported column kind, fills three rows, and hands out datasets opened on that table through the
// same connection. Database tests then edit, apply and reopen, comparing the rows through their
// text forms. The in-memory tests start from tabelaEmMemoria, whose change log is merged, so each
// change a test makes is the only one counted. The last tests cover the grid model over a dataset
// and the integer-type check in TiposQt.
const char kTabelaTipos[] = "create table TIPOS_CDS ("
                            "  ID integer not null primary key,"
                            "  SM smallint,"
                            "  BI bigint,"
                            "  DP double precision,"
                            "  N18 numeric(18,4),"
                            "  N9 numeric(9,2),"
                            "  NOME varchar(40),"
                            "  OBS blob sub_type text,"
                            "  DADOS blob sub_type binary,"
                            "  DT date,"
                            "  HR time,"
                            "  TS timestamp,"
                            "  ATIVO boolean)";

// Ordering by ID makes record numbers follow the IDs 1, 2, 3, so tests can rely on First being ID
// 1 and Last being the highest ID.
const QString kSelecaoTipos = QStringLiteral("select * from TIPOS_CDS order by ID");

// Builds every byte value from 0 to 255 once, so a binary blob round trip also covers zero bytes
// and bytes above 127.
QByteArray todosOsBytes()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(static_cast<char>(b));
    return bytes;
}

// Every row as "FIELD=AsString" texts, read without moving the cursor.
QStringList linhasComoTexto(const TNvClientDataSet& dataSet)
{
    QStringList linhas;
    for (int linha = 0; linha < dataSet.RecordCount(); ++linha) {
        QStringList campos;
        for (int campo = 0; campo < dataSet.FieldCount(); ++campo)
            campos << dataSet.Fields(campo)->FieldName() + u'=' + dataSet.TextoEm(linha, campo);
        linhas << campos.join(u'|');
    }
    return linhas;
}

// Gives SCOPED_TRACE a readable label for an invalid QVariant, which is how the Locate cases pass
// a search for null.
QString texto(const QVariant& valor)
{
    return valor.isValid() ? valor.toString() : QStringLiteral("<null>");
}

// Each test gets its own database from BancoTeste and a connection to it, so inserts, deletes and
// failed applies in one test never reach another.
class ClientDataSetBanco : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The table must exist before any dataset is opened, and its three rows must be committed
        // through m_conexao before the tests open datasets that read them.
        ConfigurarConexaoDevart(m_conexao, m_bancos.criarPrincipal(), QString(), true);
        m_conexao.executar(QString::fromLatin1(kTabelaTipos));
        const auto inserir = [this](const QVariantMap& valores) {
            m_conexao.executar(
                QStringLiteral("insert into TIPOS_CDS (ID, SM, BI, DP, N18, N9, NOME, OBS, DADOS, "
                               "DT, HR, TS, ATIVO) values (:ID, :SM, :BI, :DP, :N18, :N9, :NOME, "
                               ":OBS, :DADOS, :DT, :HR, :TS, :ATIVO)"),
                valores);
        };
        // Row 1 gives every column a non-null edge value: the smallest smallint, a bigint one
        // above 2^53 (a double cannot hold it exactly, so it only compares equal if kept as an
        // integer), the largest numeric(18,4), a negative fraction, accented text, all 256 bytes,
        // and a time and timestamp with milliseconds.
        inserir({{QStringLiteral("ID"), 1},
                 {QStringLiteral("SM"), -32768},
                 {QStringLiteral("BI"), qlonglong(9007199254740993LL)},
                 {QStringLiteral("DP"), 3.14},
                 {QStringLiteral("N18"), QStringLiteral("922337203685477.5807")},
                 {QStringLiteral("N9"), QStringLiteral("-0.05")},
                 {QStringLiteral("NOME"), QStringLiteral("Ação Ñandú")},
                 {QStringLiteral("OBS"), QStringLiteral("memo com acentuação")},
                 {QStringLiteral("DADOS"), todosOsBytes()},
                 {QStringLiteral("DT"), QDate(2024, 3, 5)},
                 {QStringLiteral("HR"), QTime(14, 7, 9, 123)},
                 {QStringLiteral("TS"), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 456))},
                 {QStringLiteral("ATIVO"), true}});
        // Row 2 has only ID and NOME, so every other column is null; ValuesAndTheirPlainTextForms
        // reads these nulls after one Next.
        inserir({{QStringLiteral("ID"), 2}, {QStringLiteral("NOME"), QStringLiteral("dois")}});
        // Row 3 sets N9 as well, and is the row that the delete and duplicate-key tests target.
        inserir({{QStringLiteral("ID"), 3},
                 {QStringLiteral("NOME"), QStringLiteral("três")},
                 {QStringLiteral("N9"), QStringLiteral("10")}});
    }

    // A dataset on the test table, bound to the connection, opened.
    std::unique_ptr<TNvClientDataSet> abrir(const QString& sql = kSelecaoTipos)
    {
        // Opening fetches through the internal provider. It needs SQLConnection to be set first,
        // otherwise Open throws, as OpeningWithoutAConnectionNamesTheMissingProperty checks.
        auto dataSet = std::make_unique<TNvClientDataSet>();
        dataSet->SetSQLConnection(&m_conexao);
        dataSet->SetSQL(sql);
        dataSet->Open();
        return dataSet;
    }

    // Declared before m_conexao, so members are destroyed in reverse order: the connection goes
    // first, then the database it points at.
    BancoTeste m_bancos;
    TCRSQLConnection m_conexao;
};

// An in-memory table of three rows whose change log is empty, as if fetched.
std::unique_ptr<TNvClientDataSet> tabelaEmMemoria()
{
    // The three rows go through Append and Post, which log them as inserts. MergeChangeLog then
    // turns them into plain rows, so ChangeCount starts at 0 and a Delta shows only what a test
    // changes afterwards.
    auto dataSet = std::make_unique<TNvClientDataSet>();
    dataSet->FieldDefs().Add(QStringLiteral("ID"), TipoCampo::Integer, 0, true);
    dataSet->FieldDefs().Add(QStringLiteral("NOME"), TipoCampo::String, 20);
    // For BCD the third argument is the number of decimals, as N18 shows in
    // FieldsTakeTheirKindsFromTheQuery (Size 4, Precision 18), so VALOR keeps two decimals.
    dataSet->FieldDefs().Add(QStringLiteral("VALOR"), TipoCampo::BCD, 2);
    dataSet->CreateDataSet();
    const struct
    {
        int id;
        const char* nome;
        const char* valor;
    } linhas[] = {{1, "um", "1,50"}, {2, "dois", "2,00"}, {3, "três", "3,25"}};
    for (const auto& linha : linhas) {
        dataSet->Append();
        dataSet->FieldByName(QStringLiteral("ID"))->SetAsInteger(linha.id);
        dataSet->FieldByName(QStringLiteral("NOME"))->SetAsString(QString::fromUtf8(linha.nome));
        dataSet->FieldByName(QStringLiteral("VALOR"))->SetAsString(QString::fromUtf8(linha.valor));
        dataSet->Post();
    }
    // Without the merge, "insert then delete" and similar cases would see three extra inserted
    // records in the Delta.
    dataSet->MergeChangeLog();
    // Append leaves the cursor on the last row posted, so First puts the cursor back on ID 1,
    // where tests that Edit without a Locate expect it.
    dataSet->First();
    return dataSet;
}

} // namespace

// --- fetching, editing and applying through the internal provider ---

TEST_F(ClientDataSetBanco, FieldsTakeTheirKindsFromTheQuery)
{
    auto dataSet = abrir();
    const struct
    {
        const char* nome;
        TipoCampo tipo;
        int tamanho;
        int precisao;
    } esperados[] = {
        {"ID", TipoCampo::Integer, 0, 0},    {"SM", TipoCampo::Smallint, 0, 0},
        {"BI", TipoCampo::Largeint, 0, 0},   {"DP", TipoCampo::Float, 0, 0},
        {"N18", TipoCampo::BCD, 4, 18},      {"N9", TipoCampo::BCD, 2, 9},
        {"NOME", TipoCampo::String, 40, 0},  {"OBS", TipoCampo::Memo, 0, 0},
        {"DADOS", TipoCampo::Blob, 0, 0},    {"DT", TipoCampo::Date, 0, 0},
        {"HR", TipoCampo::Time, 0, 0},       {"TS", TipoCampo::DateTime, 0, 0},
        {"ATIVO", TipoCampo::Boolean, 0, 0},
    };
    // The loop compares fields by position, so the query's column order must match the table
    // definition in kTabelaTipos.
    ASSERT_EQ(dataSet->FieldCount(), int(std::size(esperados)));
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        const TCampo* campo = dataSet->Fields(i);
        SCOPED_TRACE(esperados[i].nome);
        EXPECT_EQ(campo->FieldName(), QString::fromLatin1(esperados[i].nome));
        EXPECT_EQ(campo->DataType(), esperados[i].tipo);
        // Size holds the string length or the BCD scale, and Precision holds the BCD digit count;
        // for example numeric(9,2) gives Size 2 and Precision 9, and other kinds give 0 for both.
        EXPECT_EQ(campo->Size(), esperados[i].tamanho);
        EXPECT_EQ(campo->Precision(), esperados[i].precisao);
        // Every field reports the table it came from, which the provider can use when writing
        // updates back to TIPOS_CDS.
        EXPECT_EQ(campo->Origem(), QStringLiteral("TIPOS_CDS"));
    }
    EXPECT_TRUE(dataSet->FieldByName(QStringLiteral("ID"))->Required());
    EXPECT_FALSE(dataSet->FieldByName(QStringLiteral("NOME"))->Required());
    EXPECT_EQ(dataSet->RecordCount(), 3);
    EXPECT_EQ(dataSet->State(), EstadoDataSet::Browse);
    // Open leaves the dataset browsing on the first row of the ID order, record number 1.
    EXPECT_EQ(dataSet->RecNo(), 1);
}

TEST_F(ClientDataSetBanco, ValuesAndTheirPlainTextForms)
{
    auto dataSet = abrir();
    // Value keeps the database's exact form, with BCD as a dot-decimal QString, while AsString
    // gives the plain Brazilian text: comma decimals, day/month/year dates, times without
    // milliseconds, and "True" for booleans.
    const struct
    {
        const char* campo;
        QVariant valor;
        const char* texto;
    } casos[] = {
        {"ID", 1, "1"},
        {"SM", -32768, "-32768"},
        {"BI", qlonglong(9007199254740993LL), "9007199254740993"},
        {"DP", 3.14, "3,14"},
        {"N18", QStringLiteral("922337203685477.5807"), "922337203685477,5807"},
        {"N9", QStringLiteral("-0.05"), "-0,05"},
        {"NOME", QStringLiteral("Ação Ñandú"), "Ação Ñandú"},
        {"OBS", QStringLiteral("memo com acentuação"), "memo com acentuação"},
        {"DT", QDate(2024, 3, 5), "05/03/2024"},
        {"HR", QTime(14, 7, 9, 123), "14:07:09"},
        {"TS", QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 456)), "05/03/2024 14:07:09"},
        {"ATIVO", true, "True"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.campo);
        const TCampo* campo = dataSet->FieldByName(QString::fromLatin1(caso.campo));
        EXPECT_FALSE(campo->IsNull());
        EXPECT_EQ(campo->Value(), caso.valor);
        EXPECT_EQ(campo->AsString(), QString::fromUtf8(caso.texto));
    }
    EXPECT_EQ(dataSet->FieldByName(QStringLiteral("DADOS"))->Value(), QVariant(todosOsBytes()));
    // AsBCDEscalado is the value times 10^scale as an integer: 922337203685477.5807 with scale 4
    // gives 9223372036854775807, the largest qint64, so no digit is lost at the top of
    // numeric(18,4).
    EXPECT_EQ(dataSet->FieldByName(QStringLiteral("N18"))->AsBCDEscalado(), 9223372036854775807LL);

    // Row 2 left TS and N18 null. A null field shows an empty text and an invalid Value, and
    // AsInteger on null gives 0 rather than throwing.
    dataSet->Next();
    EXPECT_TRUE(dataSet->FieldByName(QStringLiteral("TS"))->IsNull());
    EXPECT_EQ(dataSet->FieldByName(QStringLiteral("TS"))->AsString(), QString());
    EXPECT_FALSE(dataSet->FieldByName(QStringLiteral("TS"))->Value().isValid());
    EXPECT_EQ(dataSet->FieldByName(QStringLiteral("N18"))->AsInteger(), 0);
}

TEST_F(ClientDataSetBanco, EditInsertDeleteAppliedAndReadBack)
{
    auto dataSet = abrir();
    // Locate by ID moves the cursor to row 2, which Edit then changes.
    ASSERT_TRUE(dataSet->Locate(QStringLiteral("ID"), 2));
    dataSet->Edit();
    dataSet->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("dois alterado"));
    // SetAsString accepts dot thousands separators and a comma decimal; the reread below expects
    // Value "-12345678901234.5678".
    dataSet->FieldByName(QStringLiteral("N18"))
        ->SetAsString(QStringLiteral("-12.345.678.901.234,5678"));
    dataSet->Post();

    dataSet->Append();
    dataSet->FieldByName(QStringLiteral("ID"))->SetAsInteger(10);
    dataSet->FieldByName(QStringLiteral("SM"))->SetAsInteger(7);
    dataSet->FieldByName(QStringLiteral("BI"))->SetAsLargeInt(-5);
    dataSet->FieldByName(QStringLiteral("DP"))->SetAsString(QStringLiteral("0,1"));
    // SetValue with a dot-decimal string is stored as given, and the reread Value matches
    // "1234567.89" exactly.
    dataSet->FieldByName(QStringLiteral("N9"))->SetValue(QStringLiteral("1234567.89"));
    dataSet->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("novo é"));
    dataSet->FieldByName(QStringLiteral("OBS"))->SetAsString(QStringLiteral("texto\nlongo"));
    dataSet->FieldByName(QStringLiteral("DADOS"))->SetValue(QByteArray("\0\1\2", 3));
    // A leap day, so the date parsing must accept 29/02 only in a leap year.
    dataSet->FieldByName(QStringLiteral("DT"))->SetAsString(QStringLiteral("29/02/2024"));
    dataSet->FieldByName(QStringLiteral("HR"))->SetAsString(QStringLiteral("23:59:58"));
    dataSet->FieldByName(QStringLiteral("TS"))
        ->SetValue(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59, 999)));
    dataSet->FieldByName(QStringLiteral("ATIVO"))->SetAsBoolean(false);
    dataSet->Post();

    ASSERT_TRUE(dataSet->Locate(QStringLiteral("ID"), 3));
    dataSet->Delete();
    // One edit, one insert and one delete give three change-log entries, each row counted once.
    EXPECT_EQ(dataSet->ChangeCount(), 3);

    const QStringList esperadas = linhasComoTexto(*dataSet);
    // ApplyUpdates(0) allows no errors and returns the number of failed rows; 0 means every change
    // reached the database.
    EXPECT_EQ(dataSet->ApplyUpdates(0), 0);
    EXPECT_EQ(dataSet->ChangeCount(), 0);
    // After a successful apply the log is empty, and asking for a Delta with no changes throws
    // rather than returning an empty set.
    EXPECT_THROW(dataSet->Delta(), EDatabaseError);

    auto relido = abrir();
    // Both lists are in ID order (1, 2, 10): the appended row was last in the dataset and 3 was
    // deleted, so matching texts show every field survived the round trip.
    EXPECT_EQ(linhasComoTexto(*relido), esperadas);
    ASSERT_TRUE(relido->Locate(QStringLiteral("ID"), 10));
    EXPECT_EQ(relido->FieldByName(QStringLiteral("TS"))->Value(),
              QVariant(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59, 999))));
    EXPECT_EQ(relido->FieldByName(QStringLiteral("DADOS"))->Value(),
              QVariant(QByteArray("\0\1\2", 3)));
    EXPECT_EQ(relido->FieldByName(QStringLiteral("N9"))->Value(),
              QVariant(QStringLiteral("1234567.89")));
    ASSERT_TRUE(relido->Locate(QStringLiteral("ID"), 2));
    EXPECT_EQ(relido->FieldByName(QStringLiteral("N18"))->Value(),
              QVariant(QStringLiteral("-12345678901234.5678")));
    // The deleted row must really be gone from the table, not just hidden in the dataset.
    EXPECT_FALSE(relido->Locate(QStringLiteral("ID"), 3));
}

TEST_F(ClientDataSetBanco, KeyFieldsGiveTheKeyFlagAloneAndTheUpdateFlagToTheRest)
{
    // Before SetKeyFields, updates compare every field in the WHERE clause, which is what makes
    // ARowChangedByAnotherUserIsNotOverwritten fail on a stale row.
    auto dataSet = abrir();
    // Fields made by the fetch start as the platform's: updated and in the WHERE.
    for (const TCampo* campo : dataSet->Fields())
        EXPECT_EQ(campo->ProviderFlags(),
                  TProviderFlags(TProviderFlag::InUpdate | TProviderFlag::InWhere))
            << campo->FieldName().toStdString();

    // Exact names: "nome" is not "NOME".
    dataSet->SetKeyFields({QStringLiteral("ID"), QStringLiteral("nome")});
    // Only exact name matches become keys, so here only ID is a key and NOME, like every other
    // field, keeps only the update flag.
    for (const TCampo* campo : dataSet->Fields()) {
        const bool chave = campo->FieldName() == QStringLiteral("ID");
        EXPECT_EQ(campo->ProviderFlags(), chave ? TProviderFlags(TProviderFlag::InKey)
                                                : TProviderFlags(TProviderFlag::InUpdate))
            << campo->FieldName().toStdString();
    }

    // With a key, updates find the row by it alone; the key itself is not written.
    dataSet->Edit();
    dataSet->FieldByName(QStringLiteral("DP"))->SetAsFloat(2.5);
    dataSet->Post();
    // The cursor is still on ID 1 from Open. With ID as the only InWhere field, the update finds
    // the row by ID and writes DP, which the query below confirms.
    dataSet->ApplyUpdates(0);
    QSqlQuery consulta =
        m_conexao.executar(QStringLiteral("select DP from TIPOS_CDS where ID = 1"));
    ASSERT_TRUE(consulta.next());
    EXPECT_EQ(consulta.value(0).toDouble(), 2.5);
}

TEST(ClientDataSet, OpeningWithoutAConnectionNamesTheMissingProperty)
{
    TNvClientDataSet dataSet;
    dataSet.SetSQL(QStringLiteral("select * from LOG"));
    // Open must throw an EDatabaseError whose message names the missing SQLConnection property,
    // without activating the dataset.
    try {
        dataSet.Open();
        FAIL() << "opened without a connection";
    } catch (const EDatabaseError& erro) {
        EXPECT_EQ(erro.mensagem(), QStringLiteral("É necessário preencher a propriedade "
                                                  "SQLConnection para utilizar o provider "
                                                  "interno."));
    }
    EXPECT_FALSE(dataSet.Active());
    // The dataset still reports its internal provider by name even though Open failed.
    EXPECT_EQ(dataSet.ProviderName(), QStringLiteral("internal"));
    EXPECT_EQ(dataSet.InternalProvider()->objectName(), QStringLiteral("internal"));
}

TEST_F(ClientDataSetBanco, AFailingRowUndoesEverythingAndKeepsTheChangeLog)
{
    // The edit on row 1 comes first in the log, so its update runs before the failing insert and
    // must be undone with it.
    auto dataSet = abrir();
    dataSet->Edit();
    dataSet->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("não deve ficar"));
    dataSet->Post();
    dataSet->Append();
    // ID 3 already exists in the table, so this insert violates the primary key when applied.
    dataSet->FieldByName(QStringLiteral("ID"))->SetAsInteger(3); // taken
    dataSet->Post();
    const QStringList antes = linhasComoTexto(*dataSet);

    try {
        dataSet->ApplyUpdates(0);
        FAIL() << "a duplicate key was accepted";
    } catch (const EDatabaseError& erro) {
        EXPECT_TRUE(erro.mensagem().contains(QStringLiteral("PRIMARY or UNIQUE KEY")))
            << erro.what();
    }
    // A failed apply keeps both changes in the log and leaves the rows unchanged, so the operator
    // can correct them and try again.
    EXPECT_EQ(dataSet->ChangeCount(), 2);
    EXPECT_EQ(linhasComoTexto(*dataSet), antes);
    auto relido = abrir();
    EXPECT_EQ(relido->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Ação Ñandú"))
        << "the update before the failing insert was undone";

    // The operator fixes the row and applies again: both changes arrive.
    dataSet->Last();
    dataSet->Edit();
    dataSet->FieldByName(QStringLiteral("ID"))->SetAsInteger(4);
    dataSet->Post();
    // Editing a row that is still an unapplied insert changes that insert and adds no entry, so
    // the count stays at 2.
    EXPECT_EQ(dataSet->ChangeCount(), 2);
    dataSet->ApplyUpdates(0);
    relido = abrir();
    EXPECT_EQ(relido->RecordCount(), 4);
    EXPECT_EQ(relido->FieldByName(QStringLiteral("NOME"))->AsString(),
              QStringLiteral("não deve ficar"));
}

TEST_F(ClientDataSetBanco, ARowChangedByAnotherUserIsNotOverwritten)
{
    auto dataSet = abrir();
    // The dataset still holds NOME's old value. Because every field is in the WHERE clause, the
    // UPDATE matches no row, and ApplyUpdates reports that the record was not found instead of
    // overwriting.
    m_conexao.executar(QStringLiteral("update TIPOS_CDS set NOME = 'outro usuário' where ID = 1"));
    dataSet->Edit();
    dataSet->FieldByName(QStringLiteral("SM"))->SetAsInteger(1);
    dataSet->Post();
    try {
        dataSet->ApplyUpdates(0);
        FAIL() << "the stale row was updated";
    } catch (const EDatabaseError& erro) {
        EXPECT_TRUE(erro.mensagem().contains(QStringLiteral("não foi encontrado"))) << erro.what();
    }
    // The failed change stays logged, the same as with the duplicate key.
    EXPECT_EQ(dataSet->ChangeCount(), 1);
}

TEST_F(ClientDataSetBanco, ApplyingInsideTheCallersTransactionLeavesItToTheCaller)
{
    auto dataSet = abrir();
    dataSet->Delete();
    QSqlDatabase banco = m_conexao.banco();
    // The caller opens a transaction on the same QSqlDatabase before applying, so the dataset must
    // neither commit it nor start one of its own.
    ASSERT_TRUE(banco.transaction());
    dataSet->ApplyUpdates(0);
    // If ApplyUpdates had committed or closed the caller's transaction, rollback would fail; since
    // it succeeds, the delete is undone and 3 rows remain.
    ASSERT_TRUE(banco.rollback()) << "the caller's transaction is still open";
    EXPECT_EQ(abrir()->RecordCount(), 3);

    // A failure inside it undoes only the dataset's own statements.
    m_conexao.executar(QStringLiteral("insert into TIPOS_CDS (ID) values (99)"));
    // Row 99 was committed above, and the caller's own update to it runs inside the new
    // transaction before the dataset applies.
    ASSERT_TRUE(banco.transaction());
    QSqlQuery doChamador(banco);
    ASSERT_TRUE(
        doChamador.exec(QStringLiteral("update TIPOS_CDS set NOME = 'chamador' where ID = 99")));
    auto outro = abrir();
    outro->Append();
    outro->FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
    outro->Post();
    // Inserting ID 1 again fails. The dataset must undo only its own statements and leave the
    // caller's earlier update in the open transaction.
    EXPECT_THROW(outro->ApplyUpdates(0), EDatabaseError);
    // The commit succeeding and NOME being 'chamador' show that the dataset's failure did not roll
    // back the caller's work.
    ASSERT_TRUE(banco.commit());
    QSqlQuery consulta =
        m_conexao.executar(QStringLiteral("select NOME from TIPOS_CDS where ID = 99"));
    ASSERT_TRUE(consulta.next());
    EXPECT_EQ(consulta.value(0).toString(), QStringLiteral("chamador"));
}

TEST_F(ClientDataSetBanco, ParamsReachTheQueryAndOnlyTheOldestLogRowsAreRead)
{
    // For i = 1..5 the DATA_LG values run from 5 January down to 1 January, so k5 is the oldest
    // and comes first when ordered by DATA_LG.
    for (int i = 1; i <= 5; ++i)
        m_conexao.executar(
            QStringLiteral("insert into LOG (ID_LG, CHAVE_LG, DATA_LG) values (0, "
                           ":CHAVE, :DATA)"),
            {{QStringLiteral("CHAVE"), QStringLiteral("k%1").arg(i)},
             {QStringLiteral("DATA"), QDateTime(QDate(2024, 1, 6 - i), QTime(8, 0))}});
    TNvClientDataSet dataSet;
    dataSet.ligarConexao(&m_conexao);
    EXPECT_EQ(dataSet.tipoComponenteDados(), TipoComponenteDados::ClientDataSet);
    // Setting SQL parses its parameters at once, so QTDE_REG is present in Params before Open and
    // can be given a value.
    dataSet.SetSQL(QStringLiteral("select first :QTDE_REG * from LOG order by DATA_LG"));
    ASSERT_EQ(dataSet.Params().Count(), 1);
    // With FIRST 2 only the two oldest rows come back, k5 (1 January) then k4 (2 January).
    dataSet.Params().ParamByName(QStringLiteral("QTDE_REG")).Value = 2;
    dataSet.Open();
    ASSERT_EQ(dataSet.RecordCount(), 2);
    EXPECT_EQ(dataSet.FieldByName(QStringLiteral("CHAVE_LG"))->AsString(), QStringLiteral("k5"));
    dataSet.Next();
    EXPECT_EQ(dataSet.FieldByName(QStringLiteral("CHAVE_LG"))->AsString(), QStringLiteral("k4"));
    EXPECT_EQ(dataSet.FieldByName(QStringLiteral("DATA_LG"))->AsString(),
              QStringLiteral("02/01/2024 08:00:00"));

    // The fetch leaves no transaction open behind it.
    QSqlQuery transacoes = m_conexao.executar(QStringLiteral(
        "select count(*) from mon$transactions where mon$attachment_id = current_connection"));
    ASSERT_TRUE(transacoes.next());
    // A count of 1 leaves room only for the transaction in which this monitoring query itself
    // runs.
    EXPECT_EQ(transacoes.value(0).toInt(), 1);

    dataSet.Close();
    dataSet.Params().ParamByName(QStringLiteral("QTDE_REG")).Value = 100;
    dataSet.Open();
    // Params keep their values across Close; a new value with a new Open reruns the query, and 100
    // returns all five rows.
    EXPECT_EQ(dataSet.RecordCount(), 5);
}

// --- change set ---

namespace {

// One Delta record: its update status and the texts of its fields, so expected change sets can be
// written as short strings.
struct RegistroDelta
{
    StatusAtualizacao status;
    QString valores; // AsString of each field, "|"-joined; "-" for an unassigned field
};

// Walks the Delta from First to Eof. An unassigned field shows as "-" and an assigned null shows
// as an empty text, so the two cases can be told apart.
std::vector<RegistroDelta> lerDelta(TNvClientDataSet& delta)
{
    std::vector<RegistroDelta> registros;
    for (delta.First(); !delta.Eof(); delta.Next()) {
        QStringList valores;
        for (const TCampo* campo : delta.Fields())
            valores << (campo->Atribuido() ? campo->AsString() : QStringLiteral("-"));
        registros.push_back({delta.UpdateStatus(), valores.join(u'|')});
    }
    return registros;
}

// Compares statuses through their names so that gtest prints a readable name on mismatch; "?"
// covers any value outside the four listed.
const char* nomeStatus(StatusAtualizacao status)
{
    switch (status) {
    case StatusAtualizacao::NaoModificado:
        return "NaoModificado";
    case StatusAtualizacao::Modificado:
        return "Modificado";
    case StatusAtualizacao::Inserido:
        return "Inserido";
    case StatusAtualizacao::Excluido:
        return "Excluido";
    }
    return "?";
}

} // namespace

TEST(ClientDataSetDelta, RecordsForEachKindOfChange)
{
    using S = StatusAtualizacao;
    using Acao = std::function<void(TNvClientDataSet&)>;
    // Each helper returns a closure that captures its arguments by value. An ASSERT_TRUE failing
    // inside one returns only from that closure, and the expected Delta then tells the case apart.
    const auto editar = [](int id, const char* campo, const char* valor) {
        return [=](TNvClientDataSet& d) {
            ASSERT_TRUE(d.Locate(QStringLiteral("ID"), id));
            d.Edit();
            d.FieldByName(QString::fromLatin1(campo))->SetAsString(QString::fromUtf8(valor));
            d.Post();
        };
    };
    const auto excluir = [](int id) {
        return [=](TNvClientDataSet& d) {
            ASSERT_TRUE(d.Locate(QStringLiteral("ID"), id));
            d.Delete();
        };
    };
    // Inserts ID 9 with NOME only, so VALOR stays null and shows as the empty last part in
    // "9|nove|".
    const Acao inserir = [](TNvClientDataSet& d) {
        d.Append();
        d.FieldByName(QStringLiteral("ID"))->SetAsInteger(9);
        d.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("nove"));
        d.Post();
    };
    // A modification appears as two records, the original row marked NaoModificado and then a
    // Modificado record in which only the changed fields are assigned. Inserts and deletes are one
    // record each, and the records follow the order in which each row was first changed.
    const struct
    {
        const char* nome;
        std::vector<Acao> acoes;
        std::vector<RegistroDelta> esperado;
    } casos[] = {
        {"insert", {inserir}, {{S::Inserido, QStringLiteral("9|nove|")}}},
        {"delete", {excluir(2)}, {{S::Excluido, QStringLiteral("2|dois|2")}}},
        {"modify two fields",
         {editar(2, "NOME", "DOIS"), editar(2, "VALOR", "-7,5")},
         {{S::NaoModificado, QStringLiteral("2|dois|2")},
          {S::Modificado, QStringLiteral("-|DOIS|-7,5")}}},
        {"modify to null",
         {editar(3, "VALOR", "")},
         {{S::NaoModificado, QStringLiteral("3|três|3,25")},
          {S::Modificado, QStringLiteral("-|-|")}}},
        {"insert then delete", {inserir, excluir(9)}, {}},
        {"insert then modify",
         {inserir, editar(9, "NOME", "novo nove")},
         {{S::Inserido, QStringLiteral("9|novo nove|")}}},
        {"modify then delete",
         {editar(1, "NOME", "UM"), excluir(1)},
         {{S::Excluido, QStringLiteral("1|um|1,5")}}},
        {"modify twice",
         {editar(1, "NOME", "x"), editar(1, "NOME", "y")},
         {{S::NaoModificado, QStringLiteral("1|um|1,5")},
          {S::Modificado, QStringLiteral("-|y|-")}}},
        {"modify back to the original", {editar(1, "NOME", "x"), editar(1, "NOME", "um")}, {}},
        {"in the order of the first change",
         {excluir(3), editar(1, "NOME", "UM"), inserir, editar(3 - 2, "VALOR", "0,01")},
         {{S::Excluido, QStringLiteral("3|três|3,25")},
          {S::NaoModificado, QStringLiteral("1|um|1,5")},
          {S::Modificado, QStringLiteral("-|UM|0,01")},
          {S::Inserido, QStringLiteral("9|nove|")}}},
    };
    // Every case starts from a fresh three-row table, so no change from an earlier case leaks into
    // the next.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto dataSet = tabelaEmMemoria();
        for (const Acao& acao : caso.acoes)
            acao(*dataSet);
        // Cases whose changes cancel out, such as insert then delete or an edit back to the
        // original value, must leave no log entry at all.
        if (caso.esperado.empty()) {
            EXPECT_EQ(dataSet->ChangeCount(), 0);
            EXPECT_THROW(dataSet->Delta(), EDatabaseError) << "no changes: no change set";
            continue;
        }
        // The Delta is a dataset of its own with the same three fields, read by moving its cursor.
        auto delta = dataSet->Delta();
        ASSERT_EQ(delta->FieldCount(), 3);
        const auto registros = lerDelta(*delta);
        ASSERT_EQ(registros.size(), caso.esperado.size());
        for (size_t i = 0; i < registros.size(); ++i) {
            EXPECT_EQ(nomeStatus(registros[i].status), nomeStatus(caso.esperado[i].status))
                << "record " << i;
            EXPECT_EQ(registros[i].valores, caso.esperado[i].valores) << "record " << i;
        }
        // Records in a Delta are data, not pending changes, so the Delta's own log is empty.
        EXPECT_EQ(delta->ChangeCount(), 0) << "a change set has no changes of its own";
    }
}

TEST(ClientDataSetDelta, CancelUpdatesRestoresTheRowsAsTheyWere)
{
    auto dataSet = tabelaEmMemoria();
    const QStringList originais = linhasComoTexto(*dataSet);
    dataSet->Edit();
    dataSet->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("mudou"));
    dataSet->Post();
    dataSet->Last();
    dataSet->Delete();
    dataSet->Append();
    dataSet->FieldByName(QStringLiteral("ID"))->SetAsInteger(4);
    dataSet->Post();
    EXPECT_EQ(dataSet->ChangeCount(), 3);
    EXPECT_EQ(dataSet->UpdateStatus(), StatusAtualizacao::Inserido);
    // CancelUpdates drops the edit, restores the deleted row and removes the inserted one, leaving
    // the texts and the cursor's status as they were before any change.
    dataSet->CancelUpdates();
    EXPECT_EQ(dataSet->ChangeCount(), 0);
    EXPECT_EQ(linhasComoTexto(*dataSet), originais);
    EXPECT_EQ(dataSet->UpdateStatus(), StatusAtualizacao::NaoModificado);
}

// --- states and navigation ---

TEST(ClientDataSet, StateChangedAfterCancelEditInsertAndPostOnly)
{
    auto dataSet = tabelaEmMemoria();
    QList<EstadoDataSet> estados;
    // StateChanged passes the dataset as sender; the handler records the state after each change
    // so the expected list can be compared in one go.
    QObject::connect(dataSet.get(), &TNvClientDataSet::StateChanged, [&](QObject* remetente) {
        EXPECT_EQ(remetente, dataSet.get());
        estados << dataSet->State();
    });
    dataSet->Edit(); // Edit
    dataSet->Edit(); // already editing: nothing
    dataSet->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("x"));
    dataSet->Post();   // Browse
    dataSet->Post();   // not editing: nothing
    dataSet->Cancel(); // not editing: nothing
    dataSet->Insert(); // Insert
    dataSet->Cancel(); // Browse
    dataSet->Append(); // Insert
    dataSet->FieldByName(QStringLiteral("ID"))->SetAsInteger(7);
    // ID was set, so moving away posts the appended row, just as Post would.
    dataSet->Next();   // leaving a changed row posts it: Browse
    dataSet->Edit();   // Edit
    dataSet->Next();   // leaving an unchanged row cancels it: Browse
    dataSet->Delete(); // not one of the four
    dataSet->First();
    EXPECT_EQ(estados, (QList<EstadoDataSet>{EstadoDataSet::Edit, EstadoDataSet::Browse,
                                             EstadoDataSet::Insert, EstadoDataSet::Browse,
                                             EstadoDataSet::Insert, EstadoDataSet::Browse,
                                             EstadoDataSet::Edit, EstadoDataSet::Browse}));
}

TEST(ClientDataSet, EditingRulesAndTheirErrors)
{
    auto dataSet = tabelaEmMemoria();
    // In Browse, setting a field throws rather than entering Edit on its own.
    EXPECT_THROW(dataSet->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("x")),
                 EDatabaseError)
        << "not in edit mode";
    try {
        dataSet->FieldByName(QStringLiteral("NADA"));
        FAIL();
    } catch (const EDatabaseError& erro) {
        EXPECT_EQ(erro.mensagem(), QStringLiteral("Campo 'NADA' não encontrado"));
    }
    // FindField matches names regardless of case and returns null when nothing matches, while
    // FieldByName throws for an unknown name.
    EXPECT_EQ(dataSet->FindField(QStringLiteral("nome")), dataSet->Fields(1));
    EXPECT_EQ(dataSet->FindField(QStringLiteral("NADA")), nullptr);

    dataSet->Append();
    try {
        dataSet->Post();
        FAIL() << "a required field was left empty";
    } catch (const EDatabaseError& erro) {
        EXPECT_EQ(erro.mensagem(), QStringLiteral("O campo 'ID' deve ter um valor"));
    }
    EXPECT_EQ(dataSet->State(), EstadoDataSet::Insert);
    // An integer field rejects a decimal text with EConvertError, unlike Smallint range errors,
    // which throw EDatabaseError.
    EXPECT_THROW(dataSet->FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("1,5")),
                 EConvertError);
    EXPECT_THROW(dataSet->FieldByName(QStringLiteral("VALOR"))->SetAsString(QStringLiteral("abc")),
                 EConvertError);
    // Texts longer than the field are cut, as the platform's string fields do.
    dataSet->FieldByName(QStringLiteral("NOME"))->SetAsString(QString(30, u'x'));
    EXPECT_EQ(dataSet->FieldByName(QStringLiteral("NOME"))->AsString(), QString(20, u'x'));
    dataSet->Cancel();
    EXPECT_EQ(dataSet->RecordCount(), 3);

    // Edit on an empty table inserts.
    TNvClientDataSet vazio;
    vazio.FieldDefs().Add(QStringLiteral("A"), TipoCampo::Integer);
    vazio.CreateDataSet();
    // With no rows to edit, Edit starts an insert.
    vazio.Edit();
    EXPECT_EQ(vazio.State(), EstadoDataSet::Insert);
    vazio.Cancel();
    EXPECT_THROW(vazio.Delete(), EDatabaseError);
    vazio.Close();
    // Once closed, navigation throws, and the fields defined by CreateDataSet are gone.
    EXPECT_THROW(vazio.First(), EDatabaseError);
    EXPECT_EQ(vazio.FieldCount(), 0) << "fields go with Close";
}

TEST(ClientDataSet, BofEofAndRecNo)
{
    TNvClientDataSet dataSet;
    dataSet.FieldDefs().Add(QStringLiteral("A"), TipoCampo::Integer);
    dataSet.CreateDataSet();
    // An empty dataset is at both ends at once and has record number 0.
    EXPECT_TRUE(dataSet.Bof());
    EXPECT_TRUE(dataSet.Eof());
    EXPECT_TRUE(dataSet.IsEmpty());
    EXPECT_EQ(dataSet.RecNo(), 0);
    for (int i = 1; i <= 3; ++i) {
        dataSet.Append();
        dataSet.Fields(0)->SetAsInteger(i);
        dataSet.Post();
        EXPECT_EQ(dataSet.RecNo(), i);
    }
    QList<int> lidos;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
        lidos << dataSet.Fields(0)->AsInteger();
    EXPECT_EQ(lidos, (QList<int>{1, 2, 3}));
    // Next on the last row sets Eof without moving, so RecNo is still 3.
    EXPECT_EQ(dataSet.RecNo(), 3) << "Eof stays on the last row";
    lidos.clear();
    for (dataSet.Last(); !dataSet.Bof(); dataSet.Prior())
        lidos << dataSet.Fields(0)->AsInteger();
    EXPECT_EQ(lidos, (QList<int>{3, 2, 1}));
    dataSet.SetRecNo(2);
    EXPECT_EQ(dataSet.Fields(0)->AsInteger(), 2);
    dataSet.Insert();
    // A row being inserted has no record number until it is posted.
    EXPECT_EQ(dataSet.RecNo(), -1);
    dataSet.Fields(0)->SetAsInteger(15);
    dataSet.Post();
    lidos.clear();
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
        lidos << dataSet.Fields(0)->AsInteger();
    // Insert puts the new row before the current row, which was record 2, so 15 lands between 1
    // and 2; Append would put it last.
    EXPECT_EQ(lidos, (QList<int>{1, 15, 2, 3})) << "Insert goes before the current row";
}

TEST(ClientDataSet, AfterScrollTellsEveryPlacingOfTheCursorWithTheRecordItLandedOn)
{
    auto dataSet = tabelaEmMemoria();
    // Last is called before the handler is connected, so its scroll is not recorded and the first
    // case starts from ID 3.
    dataSet->Last();
    // ID of the current record at each notice, 0 when none (a vector: Qt 6.4 compares two empty
    // lists through memcmp on a null pointer)
    std::vector<int> avisos;
    // Handler reads the ID of the row the cursor landed on, so each case checks both that a scroll
    // was announced and where it ended.
    QObject::connect(dataSet.get(), &TNvClientDataSet::AfterScroll, [&] {
        avisos.push_back(
            dataSet->IsEmpty() ? 0 : dataSet->FieldByName(QStringLiteral("ID"))->AsInteger());
    });
    const struct
    {
        const char* caso;
        std::function<void(TNvClientDataSet&)> acao;
        std::vector<int> esperado;
    } casos[] = {
        {"first", [](TNvClientDataSet& d) { d.First(); }, {1}},
        {"next", [](TNvClientDataSet& d) { d.Next(); }, {2}},
        {"prior", [](TNvClientDataSet& d) { d.Prior(); }, {1}},
        {"prior at the first row stays", [](TNvClientDataSet& d) { d.Prior(); }, {}},
        {"last", [](TNvClientDataSet& d) { d.Last(); }, {3}},
        {"next at the last row stays", [](TNvClientDataSet& d) { d.Next(); }, {}},
        {"record number", [](TNvClientDataSet& d) { d.SetRecNo(2); }, {2}},
        {"the same record number", [](TNvClientDataSet& d) { d.SetRecNo(2); }, {}},
        {"locate", [](TNvClientDataSet& d) { d.Locate(QStringLiteral("ID"), 3, {}); }, {3}},
        {"locate finding nothing",
         [](TNvClientDataSet& d) { d.Locate(QStringLiteral("ID"), 9, {}); },
         {}},
        {"new order keeps the record",
         [](TNvClientDataSet& d) { d.SetIndexFieldNames(QStringLiteral("NOME")); },
         {3}},
        {"filter on",
         [](TNvClientDataSet& d) {
             // With the index on NOME the order is dois, três, um. Turning the filter on puts the
             // cursor on the first visible row, ID 2, and announces it.
             d.SetFiltro([](const TNvClientDataSet& x) {
                 return x.FieldByName(QStringLiteral("ID"))->AsInteger() > 1;
             });
             d.SetFiltered(true);
         },
         {2}},
        {"editing a field is not a scroll",
         [](TNvClientDataSet& d) {
             d.Edit();
             d.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("x"));
             d.Cancel();
         },
         {}},
    };
    for (const auto& caso : casos) {
        avisos.clear();
        caso.acao(*dataSet);
        EXPECT_EQ(avisos, caso.esperado) << caso.caso;
    }
}

// --- order, filter, search ---

TEST(ClientDataSet, IndexesOrderRowsStablyAndClearingRestoresFetchOrder)
{
    TNvClientDataSet dataSet;
    dataSet.FieldDefs().Add(QStringLiteral("ID"), TipoCampo::Integer);
    dataSet.FieldDefs().Add(QStringLiteral("GRUPO"), TipoCampo::String, 10);
    dataSet.FieldDefs().Add(QStringLiteral("VALOR"), TipoCampo::BCD, 2);
    dataSet.CreateDataSet();
    const struct
    {
        int id;
        const char* grupo;
        const char* valor;
    } linhas[] = {{1, "b", "10,00"}, {2, "a", "-1,00"}, {3, "b", ""},
                  {4, "á", "5,50"},  {5, "a", "10,00"}, {6, "B", "2,00"}};
    for (const auto& linha : linhas) {
        dataSet.Append();
        dataSet.Fields(0)->SetAsInteger(linha.id);
        dataSet.Fields(1)->SetAsString(QString::fromUtf8(linha.grupo));
        dataSet.Fields(2)->SetAsString(QString::fromLatin1(linha.valor));
        dataSet.Post();
    }
    const auto ids = [&dataSet] {
        QList<int> lidos;
        for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
            lidos << dataSet.Fields(0)->AsInteger();
        return lidos;
    };
    EXPECT_FALSE(dataSet.FieldByName(QStringLiteral("GRUPO"))->InIndex());

    dataSet.SetIndexFieldNames(QStringLiteral("GRUPO"));
    // Brazilian collation: a, á, b, B; equal keys keep the fetch order.
    EXPECT_EQ(ids(), (QList<int>{2, 5, 4, 1, 3, 6}));
    EXPECT_TRUE(dataSet.FieldByName(QStringLiteral("GRUPO"))->InIndex());
    // Rows sort by VALOR, with ID breaking ties. The null VALOR of ID 3 sorts first, then -1 (2),
    // 2 (6), 5,5 (4), and the two 10,00 rows in ID order, 1 then 5.
    dataSet.SetIndexFieldNames(QStringLiteral("VALOR;ID"));
    // The descending index puts the two 10,00 rows first (1 then 5, in fetch order), and the null
    // VALOR of ID 3 falls to the end.
    EXPECT_EQ(ids(), (QList<int>{3, 2, 6, 4, 1, 5})) << "NULL first";

    // Selecting a named index clears IndexFieldNames, and only the fields of the active index
    // report InIndex.
    dataSet.AddIndexDef(QStringLiteral("PorValorDesc"), QStringLiteral("VALOR"), true);
    dataSet.SetIndexName(QStringLiteral("PorValorDesc"));
    EXPECT_TRUE(dataSet.IndexFieldNames().isEmpty());
    EXPECT_EQ(ids(), (QList<int>{1, 5, 4, 6, 2, 3})) << "descending, ties in fetch order";
    EXPECT_TRUE(dataSet.FieldByName(QStringLiteral("VALOR"))->InIndex());
    EXPECT_FALSE(dataSet.FieldByName(QStringLiteral("ID"))->InIndex());

    // A posted edit moves the row to its place and the cursor follows it.
    ASSERT_TRUE(dataSet.Locate(QStringLiteral("ID"), 3));
    dataSet.Edit();
    dataSet.Fields(2)->SetAsString(QStringLiteral("99"));
    dataSet.Post();
    // In descending order 99 is the largest VALOR, so the posted row moves to record 1 and the
    // cursor stays on it.
    EXPECT_EQ(dataSet.RecNo(), 1);
    EXPECT_EQ(dataSet.Fields(0)->AsInteger(), 3);

    // An unknown index name or field throws and leaves the current index in place.
    EXPECT_THROW(dataSet.SetIndexName(QStringLiteral("NaoExiste")), EDatabaseError);
    EXPECT_THROW(dataSet.SetIndexFieldNames(QStringLiteral("NADA")), EDatabaseError);
    EXPECT_EQ(dataSet.IndexName(), QStringLiteral("PorValorDesc")) << "a bad index changes nothing";
    dataSet.SetIndexName(QString());
    // An empty index name brings back the order in which the rows were appended.
    EXPECT_EQ(ids(), (QList<int>{1, 2, 3, 4, 5, 6}));
}

TEST(ClientDataSet, FilterHidesRowsFromNavigationCountAndSearch)
{
    auto dataSet = tabelaEmMemoria();
    // The filter reads fields through the dataset it gets, and it has no effect until
    // SetFiltered(true).
    dataSet->SetFiltro([](const TNvClientDataSet& d) {
        return d.FieldByName(QStringLiteral("VALOR"))->AsFloat() >= 2.0;
    });
    EXPECT_EQ(dataSet->RecordCount(), 3) << "not filtered yet";
    dataSet->SetFiltered(true);
    // Only IDs 2 (2,00) and 3 (3,25) pass the VALOR >= 2 test; the cursor moves to ID 2 and Locate
    // cannot find the hidden ID 1.
    EXPECT_EQ(dataSet->RecordCount(), 2);
    EXPECT_EQ(dataSet->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    EXPECT_FALSE(dataSet->Locate(QStringLiteral("ID"), 1));
    dataSet->Last();
    EXPECT_EQ(dataSet->FieldByName(QStringLiteral("ID"))->AsInteger(), 3);

    // A row edited out of the filter leaves the view.
    dataSet->Edit();
    // 0,10 fails the filter, so after Post the row leaves the view and RecordCount drops to 1.
    dataSet->FieldByName(QStringLiteral("VALOR"))->SetAsString(QStringLiteral("0,10"));
    dataSet->Post();
    EXPECT_EQ(dataSet->RecordCount(), 1);
    dataSet->SetFiltered(false);
    EXPECT_EQ(dataSet->RecordCount(), 3);
}

TEST(ClientDataSet, LocateByOneOrSeveralFieldsWithOptions)
{
    auto dataSet = tabelaEmMemoria();
    // ID 4 is left with a null NOME and VALOR, for the null search. Each case starts from Last,
    // which is this row, so a failed search must leave the cursor on ID 4.
    dataSet->Append();
    dataSet->FieldByName(QStringLiteral("ID"))->SetAsInteger(4);
    dataSet->Post();
    const struct
    {
        const char* campos;
        QVariant valores;
        OpcoesLocate opcoes;
        int id; // 0: not found
    } casos[] = {
        {"ID", 2, {}, 2},
        {"id", QStringLiteral("3"), {}, 3},
        {"NOME", QStringLiteral("TRÊS"), {}, 0},
        {"NOME", QStringLiteral("TRÊS"), OpcaoLocate::CaseInsensitive, 3},
        {"NOME", QStringLiteral("do"), OpcaoLocate::PartialKey, 2},
        {"NOME", QStringLiteral("D"), OpcaoLocate::PartialKey | OpcaoLocate::CaseInsensitive, 2},
        {"NOME", QStringLiteral("d"), {}, 0},
        {"NOME", QVariant(), {}, 4},
        {"VALOR", QStringLiteral("3.25"), {}, 3},
        {"VALOR", 2, {}, 2},
        {"ID;VALOR", QVariantList{1, 1.5}, {}, 1},
        {"ID;VALOR", QVariantList{1, 2}, {}, 0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.campos) + " = " + texto(caso.valores).toStdString());
        // Starting each search from the same row makes the "does not move" check meaningful in
        // every case.
        dataSet->Last();
        const bool achou =
            dataSet->Locate(QString::fromLatin1(caso.campos), caso.valores, caso.opcoes);
        EXPECT_EQ(achou, caso.id != 0);
        EXPECT_EQ(dataSet->FieldByName(QStringLiteral("ID"))->AsInteger(), caso.id ? caso.id : 4)
            << "a failed search does not move";
    }
    // A value that cannot be converted to the field's kind throws EConvertError instead of simply
    // not matching.
    EXPECT_THROW(dataSet->Locate(QStringLiteral("ID"), QStringLiteral("abc")), EConvertError);
}

// --- text forms ---

TEST(ClientDataSetCampos, PlainTextFormsAndTheirParsing)
{
    TNvClientDataSet dataSet;
    const struct
    {
        TipoCampo tipo;
        int tamanho;
        const char* entrada; // SetAsString
        const char* texto;   // AsString
        QVariant valor;      // Value
    } casos[] = {
        {TipoCampo::Smallint, 0, "-12", "-12", -12},
        {TipoCampo::Integer, 0, " 2147483647", "2147483647", 2147483647},
        {TipoCampo::Largeint, 0, "-9223372036854775808", "-9223372036854775808",
         qlonglong(std::numeric_limits<qint64>::min())},
        {TipoCampo::Float, 0, "1.234,5", "1234,5", 1234.5},
        {TipoCampo::Float, 0, "0,1", "0,1", 0.1},
        {TipoCampo::Float, 0, "100000000000000000000", "1E20", 1e20},
        {TipoCampo::BCD, 2, "1.234,5", "1234,5", QStringLiteral("1234.50")},
        {TipoCampo::BCD, 2, "2.000,00", "2000", QStringLiteral("2000.00")},
        {TipoCampo::BCD, 3, "-0,0004", "0", QStringLiteral("0.000")},
        {TipoCampo::BCD, 2, "-0,005", "-0,01", QStringLiteral("-0.01")},
        {TipoCampo::BCD, 4, "922.337.203.685.477,5807", "922337203685477,5807",
         QStringLiteral("922337203685477.5807")},
        {TipoCampo::BCD, 0, "12", "12", QStringLiteral("12")},
        {TipoCampo::String, 10, "Ação", "Ação", QStringLiteral("Ação")},
        {TipoCampo::Memo, 0, "linha 1\nlinha 2", "linha 1\nlinha 2",
         QStringLiteral("linha 1\nlinha 2")},
        {TipoCampo::Date, 0, "5/3/2024", "05/03/2024", QDate(2024, 3, 5)},
        {TipoCampo::Time, 0, "7:08", "07:08:00", QTime(7, 8)},
        {TipoCampo::DateTime, 0, "05/03/2024 14:07:09", "05/03/2024 14:07:09",
         QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))},
        {TipoCampo::DateTime, 0, "31/12/2024", "31/12/2024 00:00:00",
         QDateTime(QDate(2024, 12, 31), QTime(0, 0))},
        {TipoCampo::Boolean, 0, "S", "True", true},
        {TipoCampo::Boolean, 0, "false", "False", false},
        {TipoCampo::Integer, 0, "", "", QVariant()},
        {TipoCampo::String, 10, "", "", QString()},
    };
    // CreateDataSet is called again for each case on the same dataset, rebuilding a single field C
    // of the case's kind and size.
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.entrada) + " as " + nomeTipoCampo(caso.tipo).toStdString());
        dataSet.FieldDefs().Clear();
        dataSet.FieldDefs().Add(QStringLiteral("C"), caso.tipo, caso.tamanho);
        dataSet.CreateDataSet();
        dataSet.Append();
        dataSet.Fields(0)->SetAsString(QString::fromUtf8(caso.entrada));
        dataSet.Post();
        EXPECT_EQ(dataSet.Fields(0)->AsString(), QString::fromUtf8(caso.texto));
        EXPECT_EQ(dataSet.Fields(0)->Value(), caso.valor);
        // The text form reads back to the same value.
        dataSet.Edit();
        // Writing AsString back must give the same text. For example, BCD scale 3 with "-0,0004"
        // rounds to 0.000 and shows "0", not "-0".
        dataSet.Fields(0)->SetAsString(dataSet.Fields(0)->AsString());
        dataSet.Post();
        EXPECT_EQ(dataSet.Fields(0)->AsString(), QString::fromUtf8(caso.texto));
    }

    const struct
    {
        TipoCampo tipo;
        const char* entrada;
    } invalidos[] = {{TipoCampo::Integer, "12a"},     {TipoCampo::Largeint, "1,5"},
                     {TipoCampo::Float, "1.2.3"},     {TipoCampo::BCD, "1,2,3"},
                     {TipoCampo::Date, "31/02/2024"}, {TipoCampo::Time, "25:00"},
                     {TipoCampo::Boolean, "talvez"},  {TipoCampo::DateTime, "ontem"}};
    // Each invalid text must throw EConvertError: an impossible date such as 31/02, an hour of 25,
    // or a boolean word that is not recognised.
    for (const auto& caso : invalidos) {
        SCOPED_TRACE(caso.entrada);
        dataSet.FieldDefs().Clear();
        dataSet.FieldDefs().Add(QStringLiteral("C"), caso.tipo);
        dataSet.CreateDataSet();
        dataSet.Append();
        EXPECT_THROW(dataSet.Fields(0)->SetAsString(QString::fromUtf8(caso.entrada)),
                     EConvertError);
    }

    // Ranges of the integer kinds and digits of BCD.
    dataSet.FieldDefs().Clear();
    dataSet.FieldDefs().Add(QStringLiteral("S"), TipoCampo::Smallint);
    // Add returns the new definition, so Precision 4 with scale 2 allows at most 99,99.
    dataSet.FieldDefs().Add(QStringLiteral("B"), TipoCampo::BCD, 2).Precision = 4;
    dataSet.CreateDataSet();
    dataSet.Append();
    // Out-of-range values throw EDatabaseError, not EConvertError: 32768 is one above the smallint
    // maximum, and 100,00 needs five digits where only four are allowed.
    EXPECT_THROW(dataSet.Fields(0)->SetAsInteger(32768), EDatabaseError);
    EXPECT_THROW(dataSet.Fields(1)->SetAsString(QStringLiteral("100,00")), EDatabaseError);
    dataSet.Fields(1)->SetAsString(QStringLiteral("99,99"));
    EXPECT_EQ(dataSet.Fields(1)->AsString(), QStringLiteral("99,99"));
}

// --- grid model ---

TEST(ModeloClientDataSet, ShowsFieldsAndWritesThroughEditAndPost)
{
    auto dataSet = tabelaEmMemoria();
    // The model reads the dataset directly: one row per record, one column per field, headers from
    // the field names.
    ModeloClientDataSet modelo(dataSet.get());
    EXPECT_EQ(modelo.rowCount(), 3);
    EXPECT_EQ(modelo.columnCount(), 3);
    EXPECT_EQ(modelo.headerData(1, Qt::Horizontal).toString(), QStringLiteral("NOME"));
    EXPECT_EQ(modelo.data(modelo.index(0, 2)).toString(), QStringLiteral("1,5"));
    EXPECT_EQ(modelo.data(modelo.index(2, 1)).toString(), QStringLiteral("três"));
    EXPECT_EQ(modelo.data(modelo.index(0, 0), Qt::EditRole), QVariant(1));
    EXPECT_EQ(modelo.data(modelo.index(0, 2), Qt::EditRole), QVariant(QStringLiteral("1,5")));

    int reinicios = 0;
    QObject::connect(&modelo, &QAbstractItemModel::modelReset, [&reinicios] { ++reinicios; });
    // setData moves the cursor to the model row (index 1 is record 2), edits and posts, leaving
    // the dataset browsing with one logged change.
    EXPECT_TRUE(modelo.setData(modelo.index(1, 2), QStringLiteral("7,25")));
    EXPECT_EQ(dataSet->RecNo(), 2);
    EXPECT_EQ(dataSet->State(), EstadoDataSet::Browse);
    EXPECT_EQ(dataSet->FieldByName(QStringLiteral("VALOR"))->AsString(), QStringLiteral("7,25"));
    EXPECT_EQ(dataSet->ChangeCount(), 1);
    // A text that cannot be converted makes setData return false, and the dataset ends up in
    // Browse with ID unchanged.
    EXPECT_FALSE(modelo.setData(modelo.index(1, 0), QStringLiteral("não é número")));
    EXPECT_EQ(dataSet->State(), EstadoDataSet::Browse);
    EXPECT_EQ(dataSet->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);

    dataSet->SetIndexFieldNames(QStringLiteral("NOME"));
    // The test requires at least two resets and checks that after reordering by NOME, row 0 shows
    // "dois".
    EXPECT_GE(reinicios, 2);
    EXPECT_EQ(modelo.data(modelo.index(0, 1)).toString(), QStringLiteral("dois"));
    // After Close the model reports no rows and no columns.
    dataSet->Close();
    EXPECT_EQ(modelo.rowCount(), 0);
    EXPECT_EQ(modelo.columnCount(), 0);
}

TEST(TiposQt, IntegerTypesAreQtsIntegersAndNotBool)
{
    // Every Qt integer kind counts as an integer, including the char kinds.
    for (const int tipo :
         {QMetaType::Int, QMetaType::UInt, QMetaType::LongLong, QMetaType::ULongLong,
          QMetaType::Short, QMetaType::UShort, QMetaType::Long, QMetaType::ULong, QMetaType::Char,
          QMetaType::SChar, QMetaType::UChar}) {
        SCOPED_TRACE(QMetaType(tipo).name());
        EXPECT_TRUE(ehTipoInteiro(tipo));
    }
    // Bool is excluded even though it converts to an integer, along with floating, text, date and
    // unknown kinds.
    for (const int tipo : {QMetaType::Bool, QMetaType::Double, QMetaType::Float, QMetaType::QString,
                           QMetaType::QDate, QMetaType::UnknownType}) {
        SCOPED_TRACE(QMetaType(tipo).name());
        EXPECT_FALSE(ehTipoInteiro(tipo));
    }
}
