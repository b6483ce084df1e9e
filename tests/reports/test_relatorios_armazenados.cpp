/*
 * Checks the report definitions stored by the database scripts and the stand-alone report program
 * that prints them. The session fixture creates the database, gravarHistorico fills the backup log
 * and validation tables, and rodar runs the report executable or an outside tool as a child
 * process, capturing its exit code and output. The program takes a report code and one output
 * format; the PDF, XLSX and CSV files it writes are read back with pdftotext, openpyxl and plain
 * file reads, and bad command lines are judged by exit code and message. The last case runs the
 * validation definition in-process on a memory table.
 */
#include "config/TSistema.h"
#include "data/TCRSQLConnection.h"
#include "reportengine/LeitorDefinicao.h"
#include "reportengine/Relatorio.h"
#include "reportengine/TabelaMemoria.h"
#include "reports/CatalogoRelatorios.h"
#include "support/SessaoTeste.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zelt;
using namespace zelt::teste;

namespace {

// Exit code, standard output and standard error of one child run, as returned by rodar.
struct Saida
{
    int codigo = -1;
    QString saida, erro;
};

Saida rodar(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    // Waits up to 120 seconds; a run that does not finish fails the current test through
    // EXPECT_TRUE but still returns whatever exit code and output exist, decoded with the local
    // 8-bit encoding.
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// Inserts five backup log entries, three in one month and two in the next, and three validations
// three and four days apart, then commits so the report program, which opens the database on its
// own, reads them.
void gravarHistorico(TCRSQLConnection& c)
{
    const char* backups[][3] = {{"P", "2024-03-05 14:07:00", "ANA"},
                                {"U", "2024-03-05 14:09:00", "ANA"},
                                {"P", "2024-03-20 09:00:00", "BRUNO"},
                                {"C", "2024-04-02 18:30:00", "ANA"},
                                {"P", "2024-04-03 18:30:00", "CARLA"}};
    for (const auto& b : backups) {
        c.executar(
            "insert into LOG_BACKUP (ID_LB, TIPO_LB, DATA_LB, USUARIO_LB) values (0, :T, :D, :U)",
            {{"T", b[0]}, {"D", QDateTime::fromString(b[1], "yyyy-MM-dd HH:mm:ss")}, {"U", b[2]}});
    }
    const char* validacoes[][3] = {
        {"2024-03-04 20:00:00", "2024-03-05 08:00:00", "/backup/ACME_040324_2000.fbk"},
        {"2024-03-07 20:00:00", "2024-03-08 08:00:00", "/backup/ACME_070324_2000.fbk"},
        {"2024-03-11 20:00:00", "2024-03-12 08:00:00", "/backup/ACME_110324_2000.fbk"}};
    for (const auto& v : validacoes) {
        c.executar("insert into VALIDACAO_BACKUP (ID_VB, DATA_BACKUP_VB, USUARIO_VB, "
                   "DATA_VALIDACAO_VB, NOME_ARQ_BACKUP_VB) "
                   "values (0, :B, 'ANA', :V, :A)",
                   {{"B", QDateTime::fromString(v[0], "yyyy-MM-dd HH:mm:ss")},
                    {"V", QDateTime::fromString(v[1], "yyyy-MM-dd HH:mm:ss")},
                    {"A", v[2]}});
    }
    c.executar("commit");
}

} // namespace

// For each of the three stored reports, the definition in REPORTS must equal the file in the
// definitions folder byte for byte, must parse when every template name resolves to the base
// definition, and must be found by its .fr3 name.
TEST(RelatoriosArmazenados, OsScriptsGravamAsDefinicoesDaPastaDbRelatorios)
{
    SessaoTeste sessao;
    TCRSQLConnection& c = *sessao.sistema().ConexaoPrincipal;
    const struct
    {
        int codigo;
        const char* arquivo;
        const char* nome;
    } casos[] = {{1, "RelatorioBase2.xml", "RelatorioBase2.fr3"},
                 {2, "HistoricoBackups.xml", "HistoricoBackups.fr3"},
                 {3, "HistoricoValidacoes.xml", "HistoricoValidacoes.fr3"}};
    // The base template is found through a full Windows path here and by its bare file name in the
    // first case below.
    const auto base = relatorioPorNome(c, "C:\\Relatorios\\RelatorioBase2.fr3");
    ASSERT_TRUE(base.has_value());
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.arquivo);
        QFile f(QStringLiteral(ZELT_DB_RELATORIOS "/") + caso.arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const auto r = relatorioPorCodigo(c, caso.codigo);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->definicao, f.readAll());
        EXPECT_NO_THROW(
            lerDefinicao(r->definicao, [&](const QString&) { return base->definicao; }));
        ASSERT_TRUE(relatorioPorNome(c, caso.nome).has_value());
    }
    // Codes 2 and 3 must be tied to their forms and carry their descriptions, read in code order.
    QSqlQuery q = c.executar("select FORMULARIO_RP, DESCRICAO_RP from REPORTS where CODIGO_RP in "
                             "(2, 3) order by CODIGO_RP");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "frmBackup");
    EXPECT_EQ(q.value(1).toString(), "Histórico de Backups");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "frmValidaBkp");
    EXPECT_EQ(q.value(1).toString(), "Histórico de Validações");
}

// One run per format on the populated database; the output is checked for the company name
// parameter, per-month group headers and footers, the grand total, date-time formatting, labels
// for the log type codes and the print stamp.
TEST(RelatoriosArmazenados, LinhaDeComandoGeraPdfCsvXlsxETexto)
{
    SessaoTeste sessao(true);
    gravarHistorico(*sessao.sistema().ConexaoPrincipal);
    sessao.sistema().GravarParametro("CONFIG_RELATORIOS", "NOME_EMPRESA", "ACME Calçados Ltda");
    // The embedded database is the other process's while it runs.
    sessao.sistema().FecharConexoes();
    QTemporaryDir pasta;

    // On success the program prints the report description on standard output.
    const Saida pdf =
        rodar(ZELT_RELATORIO, {"--codigo", "2", "--pdf", pasta.filePath("backups.pdf")});
    ASSERT_EQ(pdf.codigo, 0) << pdf.erro.toStdString();
    EXPECT_TRUE(pdf.saida.contains("Histórico de Backups")) << pdf.saida.toStdString();
    // With '-' as output name, pdftotext writes the extracted text to standard output, and -layout
    // keeps each line's columns together.
    const Saida texto = rodar("pdftotext", {"-layout", pasta.filePath("backups.pdf"), "-"});
    for (const char* esperado :
         {"ACME Calçados Ltda", "Histórico de Backups", "Página 1 de 1", "Mês: 03/2024",
          "Backups no mês: 3", "Mês: 04/2024", "Backups no mês: 2", "Total de backups: 5",
          "05/03/2024 14:07", "Usuários", "Catálogo", "BRUNO", "Impresso em"}) {
        EXPECT_TRUE(texto.saida.contains(QString::fromUtf8(esperado))) << esperado << "\n"
                                                                       << texto.saida.toStdString();
    }

    const Saida xlsx =
        rodar(ZELT_RELATORIO, {"--codigo", "2", "--xlsx", pasta.filePath("backups.xlsx")});
    ASSERT_EQ(xlsx.codigo, 0) << xlsx.erro.toStdString();
    // The inline script prints every row of the active sheet with cells joined by '|' and empty
    // cells as nothing, so the expected row shows date-time, type label, raw type code, an empty
    // cell and the user.
    const Saida planilha =
        rodar("/usr/bin/python3", {"-c",
                                   "import sys, openpyxl\n"
                                   "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                   "for r in ws.iter_rows(values_only=True): print('|'.join('' if "
                                   "v is None else str(v) for v in r))",
                                   pasta.filePath("backups.xlsx")});
    EXPECT_TRUE(planilha.saida.contains("05/03/2024 14:09|Usuários|U||ANA"))
        << planilha.saida.toStdString();
    EXPECT_TRUE(planilha.saida.contains("Total de backups: 5"));

    const Saida validacoes =
        rodar(ZELT_RELATORIO, {"--codigo", "3", "--csv", pasta.filePath("validacoes.csv")});
    ASSERT_EQ(validacoes.codigo, 0) << validacoes.erro.toStdString();
    QFile csv(pasta.filePath("validacoes.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // Fields are separated by semicolons and rows end in CR LF; the last field counts the working
    // days since the previous backup and is empty for the first validation.
    const QByteArray bytes = csv.readAll();
    // Working days without a valid backup: none before the first, Tue and Wed, then Fri.
    EXPECT_TRUE(
        bytes.contains("05/03/2024 08:00;04/03/2024;/backup/ACME_040324_2000.fbk;V\xE1lido;\r\n"))
        << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("/backup/ACME_070324_2000.fbk;V\xE1lido;2\r\n"));
    EXPECT_TRUE(bytes.contains("/backup/ACME_110324_2000.fbk;V\xE1lido;1\r\n"));
    EXPECT_TRUE(bytes.contains("Valida\xE7\xF5"
                               "es: 3"));

    struct Caso
    {
        QStringList argumentos;
        int codigo;
        const char* trecho;
    };
    // Exit code 2 marks a wrong command line (missing or non-numeric --codigo, no output file, two
    // formats at once); exit code 1 marks a failure while running, such as a code absent from
    // REPORTS or an output folder that does not exist.
    const Caso casos[] = {
        {{"--codigo", "99", "--pdf", pasta.filePath("x.pdf")}, 1, "não existe na tabela REPORTS"},
        {{"--pdf", pasta.filePath("x.pdf")}, 2, "--codigo"},
        {{"--codigo", "2"}, 2, "arquivo de saída"},
        {{"--codigo", "2", "--pdf", "a.pdf", "--csv", "b.csv"}, 2, "um só formato"},
        {{"--codigo", "dois", "--pdf", "a.pdf"}, 2, "--codigo"},
        {{"--codigo", "2", "--pdf", pasta.filePath("nao/existe/x.pdf")},
         1,
         "Não foi possível gravar"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.argumentos.join(' ').toStdString());
        const Saida s = rodar(ZELT_RELATORIO, c.argumentos);
        EXPECT_EQ(s.codigo, c.codigo);
        EXPECT_TRUE(s.erro.contains(QString::fromUtf8(c.trecho))) << s.erro.toStdString();
    }
    // The failed run with an unknown code must leave no output file behind.
    EXPECT_FALSE(QFile::exists(pasta.filePath("x.pdf")));
}

// ANTERIOR holds the previous backup time, or null for the first row, and is what the
// days-without-backup column is computed from.
TEST(RelatoriosArmazenados, HistoricoDeValidacoesContaOsDiasUteisSemBackup)
{
    auto ler = [](const char* nome) {
        QFile f(QStringLiteral(ZELT_DB_RELATORIOS "/") + nome);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    Relatorio r;
    const QByteArray base = ler("RelatorioBase2.xml");
    r.carregar(ler("HistoricoValidacoes.xml"), [&](const QString&) { return base; });
    auto dados = std::make_shared<TabelaMemoria>(QStringList{
        "DATA_VALIDACAO_VB", "DATA_BACKUP_VB", "USUARIO_VB", "ARQUIVO", "RESULTADO", "ANTERIOR"});
    const QDateTime seg(QDate(2024, 3, 4), QTime(20, 0)), qui(QDate(2024, 3, 7), QTime(20, 0)),
        seg2(QDate(2024, 3, 11), QTime(20, 0));
    dados->adicionar(QVariantList{seg.addSecs(3600), seg, "ANA", "a.fbk", "Válido", QVariant()});
    dados->adicionar(QVariantList{qui.addSecs(3600), qui, "ANA", "b.fbk", "Válido", seg});
    dados->adicionar(QVariantList{seg2.addSecs(3600), seg2, "ANA", "c.fbk", "Válido", qui});
    r.definirDados("frxDBDataset1", dados);
    r.adicionarVariavel("TITULO_RELATORIO", "Histórico de Validações");
    r.adicionarVariavel("NOME_EMPRESA", "ACME");
    r.adicionarVariavel("COD_EMPRESA", "ACME");
    const auto p = r.preparar();
    QStringList t;
    for (const ItemPreparado& i : p->pagina(0).itens)
        t << i.texto;
    // The test relies on the count being the second item after the file name, past the result
    // text; QStringList::value gives an empty string for an index out of range.
    const qsizetype b = t.indexOf("b.fbk"), c = t.indexOf("c.fbk");
    ASSERT_GE(b, 0);
    // Monday to Thursday leaves Tuesday and Wednesday, giving 2; Thursday to the next Monday skips
    // the weekend and leaves only Friday, giving 1; the first row has no previous backup and
    // prints nothing.
    EXPECT_EQ(t.value(b + 2), "2");
    EXPECT_EQ(t.value(c + 2), "1");
    EXPECT_EQ(t.value(t.indexOf("a.fbk") + 2), "");
}
