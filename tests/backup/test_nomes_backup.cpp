// File names, the LOG_BACKUP type and the version check: pure rules, checked by tables.
#include "backup/BancoEmbutido.h"
#include "backup/GbakRunner.h"
#include "backup/NomesBackup.h"
#include "backup/PlanoBackup.h"
#include "backup/VerificacaoVersao.h"

#include <gtest/gtest.h>

using namespace zelt;

namespace {
// One fixed moment shared by the naming tests, so every expected name carries the same stamp. Its
// seconds (41) never reach a name, because the stamp keeps the minute and nothing finer, which
// gives the 1407 after the underscore below.
const QDateTime kCincoDeMarco(QDate(2024, 3, 5), QTime(14, 7, 41));
}

// Each database of one run gets the company prefix, its own infix and the shared stamp, with no
// infix for the main database. The LOG archive takes the TAB_LOG infix and the .CDS extension
// instead of .fbk.
TEST(NomesBackup, TheFilesOfOneRunForAcmeLtda)
{
    // As the expected names show, the prefix is the company name in upper case with its blanks
    // dropped.
    const QString prefixo = prefixoArquivo(QStringLiteral("Acme Ltda"));
    const QString carimbo = carimboArquivo(kCincoDeMarco);
    const struct
    {
        BancoBackup banco;
        const char* nome;
    } casos[] = {
        {BancoBackup::Principal, "/bkp/ACMELTDA_050324_1407.fbk"},
        {BancoBackup::Acesso, "/bkp/ACMELTDA_ACESSO_050324_1407.fbk"},
        {BancoBackup::Catalogo, "/bkp/ACMELTDA_CATALOGO_050324_1407.fbk"},
        {BancoBackup::Xml, "/bkp/ACMELTDA_XML_NFE_050324_1407.fbk"},
        {BancoBackup::Agenda, "/bkp/ACMELTDA_AGENDA_050324_1407.fbk"},
    };
    // The folder is given here without a trailing slash, so the name function adds the separator
    // itself.
    for (const auto& caso : casos)
        EXPECT_EQ(nomeArquivoBackup(QStringLiteral("/bkp"), prefixo, caso.banco, carimbo),
                  QString::fromUtf8(caso.nome));
    // This folder ends in "/" and the result still has a single slash, so both spellings of the
    // folder give the same path.
    EXPECT_EQ(nomeArquivoLog(QStringLiteral("/bkp/"), prefixo, carimbo),
              QStringLiteral("/bkp/ACMELTDA_TAB_LOG_050324_1407.CDS"));
}

TEST(NomesBackup, PrefixAndStampEdgeCases)
{
    // Company name in, prefix out. Blanks are removed wherever they fall and accented letters are
    // kept in upper case. Characters that mean something in a path are replaced by "-".
    const struct
    {
        const char* empresa;
        const char* prefixo;
    } prefixos[] = {
        {"", ""},
        {" ", ""},
        {"Acme  Ltda ", "ACMELTDA"},
        {"Calçados Irmãos", "CALÇADOSIRMÃOS"},
        {"Silva S/A", "SILVAS-A"},          // a "/" would make a sub-folder of the name
        {"Acme Ind. Ltda", "ACMEIND-LTDA"}, // a "." would read as an extension
    };
    // The streamed company name shows which row failed.
    for (const auto& caso : prefixos)
        EXPECT_EQ(prefixoArquivo(QString::fromUtf8(caso.empresa)), QString::fromUtf8(caso.prefixo))
            << caso.empresa;
    // An empty company name gives an empty prefix. The name then starts with the underscore before
    // the stamp rather than dropping it.
    EXPECT_EQ(nomeArquivoBackup(QStringLiteral("/bkp"), prefixoArquivo({}), BancoBackup::Principal,
                                carimboArquivo(kCincoDeMarco)),
              QStringLiteral("/bkp/_050324_1407.fbk"));

    // Minutes are cut, never rounded: 00:00:59 stamps as 0000 and 23:59:59.999 as 2359.
    // Single-digit fields are zero-padded, so 09:05 stamps as 0905.
    const struct
    {
        QDateTime quando;
        const char* carimbo;
    } carimbos[] = {
        {QDateTime(QDate(2024, 3, 5), QTime(0, 0, 59)), "050324_0000"},
        {QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999)), "311224_2359"},
        {QDateTime(QDate(2009, 1, 2), QTime(9, 5)), "020109_0905"},
    };
    for (const auto& caso : carimbos)
        EXPECT_EQ(carimboArquivo(caso.quando), QString::fromLatin1(caso.carimbo));
}

// The run order fixes both the labels shown in the log and the one-letter types written to
// LOG_BACKUP.
TEST(NomesBackup, RunOrderLabelsAndTypes)
{
    QStringList rotulos;
    QStringList tipos;
    // The run order puts Xml_Nfe before Agenda, unlike the window's check boxes, which show Agenda
    // first.
    for (const DescricaoBancoBackup& d : bancosNaOrdemDaExecucao()) {
        rotulos << QString::fromUtf8(d.rotulo);
        // tipoDoRotulo maps each label back to its type letter.
        tipos << tipoDoRotulo(QString::fromUtf8(d.rotulo));
    }
    EXPECT_EQ(rotulos, (QStringList{QStringLiteral("Principal"), QStringLiteral("Usuários"),
                                    QStringLiteral("Catálogo"), QStringLiteral("Xml_Nfe"),
                                    QStringLiteral("Agenda")}));
    // One letter per database, in run order. Each is the first letter of the label, so Usuários
    // gives U.
    EXPECT_EQ(tipos.join(QString()), QStringLiteral("PUCXA"));
}

// Only the first three characters of each version are compared, and only equal prefixes pass.
TEST(VerificacaoVersao, ComparesTheFirstThreeCharacters)
{
    const struct
    {
        const char* local;
        const char* servidor;
        bool compativel;
    } casos[] = {
        {"3.0.11.33637", "3.0.11", true},
        {"3.0.0.1", "3.0.11", true},
        {"2.5.0.26074", "2.1.3", false},
        {"", "3.0.11", false}, // no client library version
        {"", "", true},
        {"4.0.1.0", "3.0.11", false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(VerificacaoVersao::compativel(QString::fromLatin1(caso.local),
                                                QString::fromLatin1(caso.servidor)),
                  caso.compativel)
            << caso.local << " x " << caso.servidor;
    // The message shows the two three-character prefixes, server first and then local: 2.1 and 2.5
    // for these inputs.
    EXPECT_EQ(VerificacaoVersao::mensagem(QStringLiteral("2.5.0.26074"), QStringLiteral("2.1.3")),
              QStringLiteral("Problema com a versão das DLLs.\n\nFBClient Servidor: 2.1\n"
                             "FBClient Local: 2.5\n\nEntre em contato com o suporte técnico para "
                             "atualização"));
}

TEST(GbakRunnerArgumentos, ThePasswordTravelsOnlyInTheEnvironment)
{
    // The paths contain blanks and the password itself looks like command-line switches, so any
    // leak into the arguments, or any splitting on blanks, would show.
    OpcoesGbak opcoes;
    opcoes.programa = QStringLiteral("/usr/bin/gbak");
    opcoes.banco = QStringLiteral("localhost:/dados com espaço/PRINCIPAL.FDB");
    opcoes.arquivoBackup = QStringLiteral("/bkp/pasta com espaço/ACME_050324_1407.fbk");
    opcoes.senha = QStringLiteral("s3cr3t -pass x");
    // This is the path gbak writes to, passed apart from arquivoBackup. Only this path reaches the
    // arguments.
    const QString escrito = QStringLiteral("/bkp/pasta com espaço/parcial");

    // Each path is one argument, blanks and all; nothing of the password is there.
    const QStringList argumentos = GbakRunner::argumentos(opcoes.banco, escrito);
    // Exactly three arguments: the verbose switch, the database and the output path. There is no
    // user or password switch at all.
    EXPECT_EQ(argumentos, (QStringList{QStringLiteral("-v"), opcoes.banco, escrito}));
    for (const QString& argumento : argumentos)
        EXPECT_FALSE(argumento.contains(QStringLiteral("s3cr3t")));

    // The caller's environment carries a different ISC_USER, to show that the runner's value
    // replaces it.
    QProcessEnvironment base;
    base.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin"));
    base.insert(QStringLiteral("ISC_USER"), QStringLiteral("outro"));
    // The result keeps the base variables, sets ISC_USER to SYSDBA and sets ISC_PASSWORD to the
    // password.
    const QProcessEnvironment ambiente = GbakRunner::ambiente(opcoes, base);
    EXPECT_EQ(ambiente.value(QStringLiteral("ISC_USER")), QStringLiteral("SYSDBA"));
    EXPECT_EQ(ambiente.value(QStringLiteral("ISC_PASSWORD")), opcoes.senha);
    EXPECT_EQ(ambiente.value(QStringLiteral("PATH")), QStringLiteral("/usr/bin"));

    // An empty password must not let a stale one from the caller's environment through.
    base.insert(QStringLiteral("ISC_PASSWORD"), QStringLiteral("antiga"));
    // With an empty password, ISC_PASSWORD is removed from the result rather than inherited from
    // the base.
    opcoes.senha.clear();
    EXPECT_FALSE(GbakRunner::ambiente(opcoes, base).contains(QStringLiteral("ISC_PASSWORD")));
}

TEST(GbakRunnerArgumentos, ThePartialFileLiesBesideTheBackup)
{
    // arquivoParcial derives the file gbak writes from the final backup path and the number it is
    // given.
    const QString parcial =
        GbakRunner::arquivoParcial(QStringLiteral("/bkp/a b/ACME_050324_1407.fbk"), 4242);
    // The name is the final path, then ".", the number and ".parcial". It sits in the same folder
    // and never equals the final file.
    EXPECT_TRUE(parcial.startsWith(QStringLiteral("/bkp/a b/ACME_050324_1407.fbk")));
    EXPECT_NE(parcial, QStringLiteral("/bkp/a b/ACME_050324_1407.fbk"));
    EXPECT_TRUE(parcial.contains(QStringLiteral("4242")));
    EXPECT_TRUE(parcial.endsWith(QStringLiteral(".4242.parcial")));
}

TEST(GbakRunnerArgumentos, TheToolsClosingLineGivesTheBytesWritten)
{
    // The byte count comes from gbak's closing line. -1 means there is no count: the output
    // stopped before that line, was empty, or the line lacked its number. 0 is a real count.
    const struct
    {
        const char* saida;
        qint64 bytes;
    } casos[] = {
        {"gbak:writing names mapping\ngbak:closing file, committing, and finishing. 1024 bytes "
         "written\n",
         1024},
        {"gbak:closing file, committing, and finishing. 0 bytes written\n", 0},
        {"gbak:writing tables\n", -1}, // the tool stopped before its end
        {"", -1},                      // nothing at all
        {"gbak:closing file, committing, and finishing. bytes written\n", -1},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(GbakRunner::bytesDaLinhaFinal(QString::fromUtf8(caso.saida)), caso.bytes)
            << caso.saida;
}

TEST(BancoEmbutido, WhichPathsTheEmbeddedEngineOpens)
{
    const struct
    {
        const char* banco;
        bool embutido;
    } casos[] = {
        {"/dados/PRINCIPAL.FDB", true},
        {"/dados com espaço/a:b.fdb", true},
        {"PRINCIPAL.FDB", true},
        {"localhost:/dados/PRINCIPAL.FDB", false},
        {"servidor/3051:/dados/PRINCIPAL.FDB", false},
        {"inet://servidor//dados/PRINCIPAL.FDB", false},
        {"", false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(BancoEmbutido::ehCaminhoEmbutido(QString::fromUtf8(caso.banco)), caso.embutido)
            << caso.banco;
}

TEST(PlanoBackup, EveryDatabaseInRunOrderWithItsFileAndDecision)
{
    // EscolhasBackup is indexed by the database's enum value. Each entry holds the box's check
    // state and the configured path.
    EscolhasBackup selecao;
    selecao[size_t(BancoBackup::Principal)] = {true, QStringLiteral("srv:/dados/PRINCIPAL.FDB")};
    selecao[size_t(BancoBackup::Acesso)] = {false, QStringLiteral("/dados/ACESSO.FDB")};
    // Checked but with no path, so the plan reports it as NaoConfigurado and does not run it.
    selecao[size_t(BancoBackup::Catalogo)] = {true, QString()};
    selecao[size_t(BancoBackup::Xml)] = {true, QStringLiteral("/dados/XML.FDB")};
    // Unchecked and also unconfigured: Desmarcado wins over the missing path.
    selecao[size_t(BancoBackup::Agenda)] = {false, QString()};
    // The plan gets the prefix and the stamp already formed, and a folder without a trailing
    // slash.
    const QList<ItemPlanoBackup> plano =
        planoBackup(selecao, QStringLiteral("/bkp/pasta com espaço"), QStringLiteral("ACMELTDA"),
                    QStringLiteral("050324_1407"));
    const struct
    {
        BancoBackup banco;
        const char* rotulo;
        const char* arquivo;
        DecisaoBanco decisao;
        bool arquivaLog;
    } esperados[] = {
        {BancoBackup::Principal, "Principal", "ACMELTDA_050324_1407.fbk", DecisaoBanco::Executar,
         true},
        {BancoBackup::Acesso, "Usuários", "ACMELTDA_ACESSO_050324_1407.fbk",
         DecisaoBanco::Desmarcado, false},
        {BancoBackup::Catalogo, "Catálogo", "ACMELTDA_CATALOGO_050324_1407.fbk",
         DecisaoBanco::NaoConfigurado, false},
        {BancoBackup::Xml, "Xml_Nfe", "ACMELTDA_XML_NFE_050324_1407.fbk", DecisaoBanco::Executar,
         false},
        {BancoBackup::Agenda, "Agenda", "ACMELTDA_AGENDA_050324_1407.fbk", DecisaoBanco::Desmarcado,
         false},
    };
    // ASSERT rather than EXPECT, so a short plan stops the test before the loop indexes past its
    // end.
    ASSERT_EQ(plano.size(), 5);
    // There is one item per database in run order, whatever its decision, and each already has its
    // file name.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plano[i].banco, esperados[i].banco);
        EXPECT_EQ(plano[i].rotulo, QString::fromUtf8(esperados[i].rotulo));
        EXPECT_EQ(plano[i].arquivo, QStringLiteral("/bkp/pasta com espaço/") +
                                        QString::fromUtf8(esperados[i].arquivo));
        EXPECT_EQ(plano[i].decisao, esperados[i].decisao);
        // Only the main database, which runs here, sets arquivaLog. Xml_Nfe also runs but does not
        // set it.
        EXPECT_EQ(plano[i].arquivaLog, esperados[i].arquivaLog);
        // The item keeps the path from the selection as given, including the empty ones.
        EXPECT_EQ(plano[i].caminho, selecao[size_t(esperados[i].banco)].caminho);
    }
}
