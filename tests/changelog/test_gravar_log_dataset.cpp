/*
 * Exercises TDmGlobal::GravarLogDataSet, which turns a dataset's pending edits, insertions and
 * deletions into rows of LOG, and GravarLog, which writes one such row. Each test opens a
 * TNvClientDataSet over a table built by SetUp, changes it, calls the writer, then reads LOG back
 * in ID_LG order through entradas(). The order of the expected lists therefore follows the order
 * of the writer's calls. The session user appears as USUARIO_LG in the entries. Dropping the
 * GRAVALOG procedure shows that writes go through it.
 */
#include "changelog/TDmGlobal.h"
#include "config/TSistema.h"
#include "data/TCRSQLConnection.h"
#include "data/TCampo.h"
#include "data/TNvClientDataSet.h"
#include "framework/Erros.h"
#include "support/SessaoTeste.h"
#include "widgets/ImagensPadrao.h"
#include "widgets/TNvImageList.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace zelt;
using namespace zelt::teste;

namespace {

// One LOG row as read back, with fields in the column order of the select in entradas(); the
// defaulted equality lets EXPECT_EQ compare whole lists of entries.
struct EntradaLog
{
    QString chave, tabela, campo, usuario, antes, depois;
    bool operator==(const EntradaLog&) const = default;
};

// gtest finds this overload by argument-dependent lookup, since it shares EntradaLog's namespace,
// so a failing comparison prints each entry's six fields instead of raw bytes.
void PrintTo(const EntradaLog& e, std::ostream* os)
{
    *os << "{" << e.chave.toStdString() << " | " << e.tabela.toStdString() << " | "
        << e.campo.toStdString() << " | " << e.usuario.toStdString() << " | "
        << e.antes.toStdString() << " | " << e.depois.toStdString() << "}";
}

class GravarLogDataSetTeste : public ::testing::Test
{
protected:
    // The expected USUARIO_LG values below are the user name passed here.
    SessaoTeste m_sessao{false, QStringLiteral("OPERADOR")};
    TCRSQLConnection* m_conexao = nullptr;
    std::unique_ptr<TDmGlobal> m_global;

    void SetUp() override
    {
        m_conexao = m_sessao.sistema().ConexaoPrincipal;
        // The main database's own CLIENTE gives way to one shaped for these cases.
        for (const char* ddl :
             {"drop table CLIENTE",
              "create table CLIENTE (COD_CL integer not null primary key, NOME_CL varchar(150), "
              "LIMITE_CL numeric(15,2), CADASTRO_CL date)",
              "create table LANCTO (CODLANCTO_LA integer not null primary key, DOCTO_LA "
              "varchar(10), "
              "FILIAL_LA integer, CONTA_LA varchar(10), DEBCRED_LA char(1), DATA_LA date, "
              "VALOR_LA numeric(15,2))",
              "create table FICHA_CORTE_ATU_SETOR (ID_FICHA_CORTE_FS integer not null, SETOR_FS "
              "integer, "
              "FUNCIONARIO_FS integer, DATA_SAIDA_FS timestamp)",
              "create table COM_PK (ID_A integer not null, ID_B integer not null, TEXTO "
              "varchar(20), "
              "primary key (ID_A, ID_B))",
              "create table SEM_CHAVE (A integer, B varchar(20))"})
            m_conexao->executar(QString::fromLatin1(ddl));
        // Each table gets exactly one row, so every test starts with one record to edit or delete;
        // LOG holds none of these rows, which the empty checks below rely on.
        m_conexao->executar(
            QStringLiteral("insert into CLIENTE values (7, 'ACME', 1500.5, '2024-03-05')"));
        m_conexao->executar(QStringLiteral(
            "insert into LANCTO values (42, 'NF10', 1, '1.1', 'D', '2024-03-05', 1234.5)"));
        m_conexao->executar(QStringLiteral(
            "insert into FICHA_CORTE_ATU_SETOR values (9, 3, 77, '2024-03-05 14:07:59')"));
        m_conexao->executar(QStringLiteral("insert into COM_PK values (1, 2, 'x')"));
        m_conexao->executar(QStringLiteral("insert into SEM_CHAVE values (1, 'a')"));
        m_global = std::make_unique<TDmGlobal>();
    }

    // Returns an open dataset bound to the main connection; changes made through it stay pending
    // until ApplyUpdates or CancelUpdates, and those pending changes are what GravarLogDataSet
    // reads.
    std::unique_ptr<TNvClientDataSet> abrir(const QString& sql)
    {
        auto dados = std::make_unique<TNvClientDataSet>();
        dados->SetSQLConnection(m_conexao);
        dados->SetSQL(sql);
        dados->Open();
        return dados;
    }

    // Reads the whole LOG table ordered by ID_LG; a null column comes back as an empty QString,
    // which is how the deletion entries' empty new values compare equal.
    QList<EntradaLog> entradas()
    {
        QList<EntradaLog> lista;
        QSqlQuery q =
            m_conexao->executar(QStringLiteral("select CHAVE_LG, ARQUIVO_LG, CAMPO_LG, USUARIO_LG, "
                                               "VRANT_LG, VRATU_LG from LOG order by ID_LG"));
        while (q.next())
            lista.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                          q.value(3).toString(), q.value(4).toString(), q.value(5).toString()});
        return lista;
    }
};

} // namespace

TEST_F(GravarLogDataSetTeste, ModifiedRowWritesOneEntryPerChangedField)
{
    auto dados = abrir(QStringLiteral("select * from CLIENTE"));
    // CADASTRO_CL is set to the date it already holds, so only NOME_CL and LIMITE_CL produce
    // entries; numbers are written with a comma decimal separator, 1500.5 becoming "1500,5", and
    // the key 7 comes from the table's map row.
    dados->Edit();
    dados->FieldByName(QStringLiteral("NOME_CL"))->SetAsString(QStringLiteral("ACME Calçados"));
    dados->FieldByName(QStringLiteral("LIMITE_CL"))->SetAsFloat(2000);
    dados->FieldByName(QStringLiteral("CADASTRO_CL"))
        ->SetAsDateTime(QDateTime(QDate(2024, 3, 5), QTime()));
    dados->Post();
    m_global->GravarLogDataSet(QStringLiteral("cliente"), *dados); // lower case finds the map row
    EXPECT_EQ(
        entradas(),
        (QList<EntradaLog>{
            {QStringLiteral("7"), QStringLiteral("cliente"), QStringLiteral("NOME_CL"),
             QStringLiteral("OPERADOR"), QStringLiteral("ACME"), QStringLiteral("ACME Calçados")},
            {QStringLiteral("7"), QStringLiteral("cliente"), QStringLiteral("LIMITE_CL"),
             QStringLiteral("OPERADOR"), QStringLiteral("1500,5"), QStringLiteral("2000")},
        }));
}

TEST_F(GravarLogDataSetTeste, InsertedAndDeletedRowsOfOrdinaryTables)
{
    auto dados = abrir(QStringLiteral("select * from COM_PK"));
    // Delete removes the only row (1,2) and Append adds (5,6); one call logs both pending changes.
    dados->Delete();
    dados->Append();
    dados->FieldByName(QStringLiteral("ID_A"))->SetAsInteger(5);
    dados->FieldByName(QStringLiteral("ID_B"))->SetAsInteger(6);
    dados->Post();
    m_global->GravarLogDataSet(QStringLiteral("COM_PK"), *dados); // key from the catalogue
    const QString e = QStringLiteral("EXCLUIDO"), i = QStringLiteral("INSERIDO");
    // For inserted and deleted rows the field, old and new columns all carry the kind word, and
    // the key joins the primary key values with '|'.
    QList<EntradaLog> esperadas{
        {QStringLiteral("1|2"), QStringLiteral("COM_PK"), e, QStringLiteral("OPERADOR"), e, e},
        {QStringLiteral("5|6"), QStringLiteral("COM_PK"), i, QStringLiteral("OPERADOR"), i, i}};
    QList<EntradaLog> obtidas = entradas();
    // The test does not fix the order of the deletion and the insertion, so entries are sorted by
    // campo; EXCLUIDO sorts before INSERIDO, matching esperadas.
    std::sort(obtidas.begin(), obtidas.end(), [](auto& a, auto& b) { return a.campo < b.campo; });
    EXPECT_EQ(obtidas, esperadas);
}

TEST_F(GravarLogDataSetTeste, LongTextsAreCutAndUnchangedTextsWriteNothing)
{
    m_conexao->executar(QStringLiteral("update CLIENTE set COD_CL = 7"));
    auto dados = abrir(QStringLiteral("select * from CLIENTE"));
    dados->Edit();
    dados->FieldByName(QStringLiteral("NOME_CL"))->SetAsString(QString(120, u'N'));
    dados->FieldByName(QStringLiteral("LIMITE_CL"))->SetAsFloat(1500.5); // re-typed, same text
    dados->Post();
    m_global->GravarLogDataSet(QStringLiteral("CLIENTE"), *dados);
    const QList<EntradaLog> lista = entradas();
    // Only NOME_CL counts: LIMITE_CL's new value formats to the same text as the old one, and the
    // 120-character name is stored cut to its first 100 characters.
    ASSERT_EQ(lista.size(), 1);
    EXPECT_EQ(lista[0].depois, QString(100, u'N'));
}

TEST_F(GravarLogDataSetTeste, LanctoDeletionDescribesDateAndValueAndModificationUsesItsCode)
{
    auto dados = abrir(QStringLiteral("select * from LANCTO"));
    dados->Edit();
    dados->FieldByName(QStringLiteral("DOCTO_LA"))->SetAsString(QStringLiteral("NF11"));
    dados->Post();
    m_global->GravarLogDataSet(QStringLiteral("LANCTO"), *dados);
    // ApplyUpdates(0) sends the edit and clears the pending changes, so the second call sees only
    // the deletion and does not log DOCTO_LA again.
    dados->ApplyUpdates(0);
    dados->Delete();
    m_global->GravarLogDataSet(QStringLiteral("LANCTO"), *dados);
    // A modification keys LANCTO by CODLANCTO_LA alone, while the deletion key joins CODLANCTO_LA,
    // DOCTO_LA (already NF11), FILIAL_LA, CONTA_LA and DEBCRED_LA; the old value describes date
    // and value as day/month/year and 1.234,50, and the new value is null.
    EXPECT_EQ(entradas(),
              (QList<EntradaLog>{
                  {QStringLiteral("42"), QStringLiteral("LANCTO"), QStringLiteral("DOCTO_LA"),
                   QStringLiteral("OPERADOR"), QStringLiteral("NF10"), QStringLiteral("NF11")},
                  {QStringLiteral("42|NF11|1|1.1|D"), QStringLiteral("LANCTO"),
                   QStringLiteral("EXCLUIDO"), QStringLiteral("OPERADOR"),
                   QStringLiteral("Data: 05/03/2024 - Valor: 1.234,50"), QString()},
              }));
}

TEST_F(GravarLogDataSetTeste, CuttingSectorRowsLogOnlyTheirDeletion)
{
    auto dados = abrir(QStringLiteral("select * from FICHA_CORTE_ATU_SETOR"));
    dados->Append();
    dados->FieldByName(QStringLiteral("ID_FICHA_CORTE_FS"))->SetAsInteger(10);
    dados->Post();
    // An insertion into this table writes nothing.
    m_global->GravarLogDataSet(QStringLiteral("FICHA_CORTE_ATU_SETOR"), *dados);
    EXPECT_TRUE(entradas().isEmpty());
    // CancelUpdates drops the appended row, so First lands on the stored row 9 before it is
    // deleted.
    dados->CancelUpdates();
    dados->First();
    dados->Delete();
    m_global->GravarLogDataSet(QStringLiteral("FICHA_CORTE_ATU_SETOR"), *dados);
    const QList<EntradaLog> lista = entradas();
    ASSERT_EQ(lista.size(), 1);
    EXPECT_EQ(lista[0].campo, QStringLiteral("EXCLUIDO"));
    // The timestamp 14:07:59 appears as 14:07: seconds are dropped, not rounded up, and dates use
    // day/month/year.
    EXPECT_EQ(lista[0].antes, QStringLiteral("9|3|77|05/03/2024 14:07"));
    EXPECT_TRUE(lista[0].depois.isEmpty());
}

TEST_F(GravarLogDataSetTeste, KeyFallsBackToIndexFieldsThenToNothing)
{
    auto dados = abrir(QStringLiteral("select * from SEM_CHAVE"));
    dados->Delete();
    // With no primary key and no map row, the deletion is logged with an empty key.
    m_global->GravarLogDataSet(QStringLiteral("SEM_CHAVE"), *dados);
    dados->CancelUpdates();
    // An index on B becomes the source of the key, so the second deletion's key is B's value "a".
    dados->AddIndexDef(QStringLiteral("IDX_B"), QStringLiteral("B"));
    dados->First();
    dados->Delete();
    m_global->GravarLogDataSet(QStringLiteral("SEM_CHAVE"), *dados);
    const QList<EntradaLog> lista = entradas();
    ASSERT_EQ(lista.size(), 2);
    EXPECT_TRUE(lista[0].chave.isEmpty());
    EXPECT_EQ(lista[1].chave, QStringLiteral("a"));
}

TEST_F(GravarLogDataSetTeste, NoChangesWriteNothingAndDatabaseErrorsPropagate)
{
    auto dados = abrir(QStringLiteral("select * from CLIENTE"));
    // With no pending changes, nothing is written.
    m_global->GravarLogDataSet(QStringLiteral("CLIENTE"), *dados);
    EXPECT_TRUE(entradas().isEmpty());
    dados->Delete();
    // Without the procedure, writing the pending deletion throws EDatabaseError to the caller.
    m_conexao->executar(QStringLiteral("drop procedure GRAVALOG"));
    EXPECT_THROW(m_global->GravarLogDataSet(QStringLiteral("CLIENTE"), *dados), EDatabaseError);
}

TEST_F(GravarLogDataSetTeste, SingleEntryWriterUsesTheSessionAndCuts)
{
    // The 35-character key becomes 30 and the 27-character table name becomes 25; empty old and
    // new values are accepted.
    m_global->GravarLog(QString(35, u'k'), QStringLiteral("TABELA_TIPI_COM_NOME_GRANDE"),
                        QStringLiteral("INSERIDO"), {}, {});
    const QList<EntradaLog> lista = entradas();
    ASSERT_EQ(lista.size(), 1);
    EXPECT_EQ(lista[0].chave, QString(30, u'k'));
    EXPECT_EQ(lista[0].tabela, QStringLiteral("TABELA_TIPI_COM_NOME_GRAN"));
    EXPECT_EQ(lista[0].usuario, QStringLiteral("OPERADOR"));
    // DmGlobal() returns this instance, and its imPadrao() is the same object as the global
    // imPadrao().
    EXPECT_EQ(DmGlobal(), m_global.get());
    EXPECT_EQ(&m_global->imPadrao(), &imPadrao());
}
