/*
 * Tests how SistemaAtual builds the shared TSistema from Parametros.ini and the secrets file, plus
 * the helpers around it. Those helpers are the ERP key table, the access-server hook, LerIni,
 * EmpresaEspecial, VersaoArquivo and the support-user checks. SetUp writes the default secrets,
 * parametros replaces the parameters file, and bdados builds paths under the installation's bdados
 * folder. mensagemDaCriacao returns the message of the ErroZelt that SistemaAtual throws, or a
 * marker when nothing is thrown, so tests can compare exact wording.
 */
#include "config/ChavesErp.h"
#include "config/TSistema.h"
#include "config/UsuarioSuporte.h"
#include "framework/Erros.h"
#include "support/PastaInstalacaoTeste.h"

#include <QDir>
#include <QSet>
#include <gtest/gtest.h>

using namespace zelt;
using zelt::teste::PastaInstalacaoTeste;

namespace {

class SistemaTeste : public ::testing::Test
{
protected:
    PastaInstalacaoTeste m_instalacao;
    void SetUp() override { m_instalacao.escreverSegredosPadrao(); }
    void parametros(const QByteArray& conteudo) { m_instalacao.escreverParametros(conteudo); }
    QString bdados(const QString& resto) const
    {
        // The result is the installation folder joined with "bdados/", followed by the rest
        // exactly as given.
        return QDir(m_instalacao.pasta()).filePath(QStringLiteral("bdados/")) + resto;
    }
};

QString mensagemDaCriacao()
{
    try {
        SistemaAtual();
    } catch (const ErroZelt& erro) {
        return erro.mensagem();
    }
    return QStringLiteral("<sem erro>");
}

} // namespace

TEST_F(SistemaTeste, MissingFileRefusesEveryTime)
{
    // With no parameters file there is no driver kind, and creation fails with this exact message.
    EXPECT_EQ(mensagemDaCriacao(), QStringLiteral("Banco de dados não configurado no arquivo INI"));
    // Nothing was kept, so the next use tries again and fails the same way...
    EXPECT_THROW(SistemaAtual(), ESistemaError);
    // ...until the file is there.
    parametros("[Banco]\nBanco=DevartFireBird\n");
    // Once the file exists, the same process builds the object without a reset.
    EXPECT_EQ(SistemaAtual().TipoBanco, QStringLiteral("DevartFireBird"));
}

TEST_F(SistemaTeste, DefaultsAndSentinels)
{
    parametros("[Banco]\nBanco=DevartFireBird\n");
    const TSistema& sistema = SistemaAtual();
    // With only the kind given, the version defaults to "2.5" and CHAVE to "1". Every path gets
    // the PATHERROR sentinel except Consulta, which gets PATHCONSERROR.
    EXPECT_EQ(sistema.VersaoFirebird, QStringLiteral("2.5"));
    EXPECT_EQ(sistema.ChaveSenha, QStringLiteral("1"));
    EXPECT_EQ(sistema.SenhaBanco, QStringLiteral("senha-um"));
    EXPECT_EQ(sistema.BancoPrincipal, QStringLiteral("PATHERROR"));
    EXPECT_EQ(sistema.BancoPrincipalIni, QStringLiteral("PATHERROR"));
    EXPECT_EQ(sistema.BancoFabrica, QStringLiteral("PATHERROR"));
    EXPECT_EQ(sistema.BancoCep, QStringLiteral("PATHERROR"));
    EXPECT_EQ(sistema.BancoCatalogo, QStringLiteral("PATHERROR"));
    EXPECT_EQ(sistema.BancoXml, QStringLiteral("PATHERROR"));
    EXPECT_EQ(sistema.BancoConsulta, QStringLiteral("PATHCONSERROR"));
    // The company name defaults to a single space, and the representative code defaults to
    // "vazio".
    EXPECT_EQ(sistema.NomeEmpresa, QStringLiteral(" "));
    EXPECT_EQ(sistema.SiglaRepresentante, QStringLiteral("vazio"));
    EXPECT_FALSE(sistema.ModoConsulta);
    EXPECT_TRUE(sistema.FormatoContaContabil.isEmpty());
}

TEST_F(SistemaTeste, LowerCaseSectionAndKeyNamesAreRead)
{
    parametros("[banco]\nbanco=DevartFireBird\nversaofirebird=3\n[paths]\ndb=srv:/d/E.FDB\n");
    EXPECT_EQ(SistemaAtual().TipoBanco, QStringLiteral("DevartFireBird"));
    EXPECT_TRUE(SistemaAtual().UsaFirebird3());
    EXPECT_EQ(SistemaAtual().BancoPrincipal, QStringLiteral("srv:/d/E.FDB"));
}

// CHAVE selects the password from the default secrets file. A missing key acts as 1. The values 9,
// 0 and empty give an empty password, and " 3" is trimmed to 3.
TEST_F(SistemaTeste, PasswordTableByChave)
{
    const struct
    {
        const char* linha;
        const char* senha;
    } casos[] = {
        {"", "senha-um"},
        {"CHAVE=1\n", "senha-um"},
        {"CHAVE=2\n", "senha-dois"},
        {"CHAVE=8\n", "senha-oito"},
        {"CHAVE=9\n", ""},
        {"CHAVE=\n", ""},
        {"CHAVE=0\n", ""},
        {"CHAVE= 3\n", "senha-tres"},
    };
    for (const auto& caso : casos) {
        TSistema::descartarAtual();
        parametros(QByteArray("[Banco]\nBanco=DevartFireBird\n") + caso.linha);
        EXPECT_EQ(SistemaAtual().SenhaBanco, QString::fromUtf8(caso.senha)) << caso.linha;
    }
}

TEST_F(SistemaTeste, MonoPrefixExpandsTheFourLocalPaths)
{
    // A "mono:" prefix in any case is replaced by the bdados folder, but only for DB, DB_CATALOGO,
    // DBCEP and DB_XML. For example, "MONO:sub/XML.FDB" becomes
    // "<installation>/bdados/sub/XML.FDB".
    parametros("[Banco]\nBanco=DevartFireBird\n[Paths]\nDB=mono:EMPRESA.FDB\n"
               "DB_CATALOGO=MONO:CAT.FDB\nDBCEP=Mono:CEP.FDB\nDB_XML=MONO:sub/XML.FDB\n"
               "DB_FABRICA=MONO:FAB.FDB\nDBCons=MONO:CONS.FDB\n");
    const TSistema& sistema = SistemaAtual();
    EXPECT_EQ(sistema.BancoPrincipal, bdados(QStringLiteral("EMPRESA.FDB")));
    EXPECT_EQ(sistema.BancoCatalogo, bdados(QStringLiteral("CAT.FDB")));
    EXPECT_EQ(sistema.BancoCep, bdados(QStringLiteral("CEP.FDB")));
    EXPECT_EQ(sistema.BancoXml, bdados(QStringLiteral("sub/XML.FDB")));
    // The Fabrica and Consulta paths keep the prefix verbatim.
    EXPECT_EQ(sistema.BancoFabrica, QStringLiteral("MONO:FAB.FDB"));
    EXPECT_EQ(sistema.BancoConsulta, QStringLiteral("MONO:CONS.FDB"));
    // The INI copy keeps the path as written.
    EXPECT_EQ(sistema.BancoPrincipalIni, QStringLiteral("mono:EMPRESA.FDB"));
}

TEST_F(SistemaTeste, ConvertedKeysEndTheCreationWhenNotIntegers)
{
    const struct
    {
        const char* conteudo;
        const char* mensagem;
    } casos[] = {
        {"[OBS]\nLinhas=dez\n", "'dez' não é um valor inteiro válido"},
        {"[OBS]\nCaracteresLinha=1,5\n", "'1,5' não é um valor inteiro válido"},
        {"[Intervalo Dias Dup]\nDias=x\n", "'x' não é um valor inteiro válido"},
        {"[Intervalo Dias Dup]\nDiasDeAte=\n", "'' não é um valor inteiro válido"},
    };
    for (const auto& caso : casos) {
        TSistema::descartarAtual();
        parametros(QByteArray("[Banco]\nBanco=DevartFireBird\n") + caso.conteudo);
        EXPECT_EQ(mensagemDaCriacao(), QString::fromUtf8(caso.mensagem)) << caso.conteudo;
    }
    // The conversion fails before the missing driver kind is noticed.
    TSistema::descartarAtual();
    parametros("[OBS]\nLinhas=dez\n");
    EXPECT_THROW(SistemaAtual(), EConvertError);
}

TEST_F(SistemaTeste, ErpKeysAreStoredWithTheirKinds)
{
    // The file mixes valid values, invalid values and missing keys, to show each key's kind and
    // default.
    parametros("[Banco]\nBanco=DevartFireBird\n[OBS]\nLinhas=12\n[Intervalo Dias Dup]\nDias=30\n"
               "[AvisoDeb]\nQuitarDups=N\nDiasLimite=abc\n[NotaEntrada]\nDiferenca=0,5\n"
               "[MPCorOuCor]\nRelBarras=300\n[PEDVENDA]\nNUM_AUTOMATICO=s\n"
               "[TiposNSai]\n5=Venda\n6=Remessa\n[BloqueioCliente]\nDias=10\n");
    const TSistema& sistema = SistemaAtual();
    EXPECT_EQ(sistema.valorErp(QStringLiteral("OBS"), QStringLiteral("Linhas")), QVariant(12));
    EXPECT_EQ(sistema.valorErp(QStringLiteral("OBS"), QStringLiteral("CaracteresLinha")),
              QVariant(0));
    EXPECT_EQ(sistema.valorErp(QStringLiteral("Intervalo Dias Dup"), QStringLiteral("Dias")),
              QVariant(30));
    // DiasDeAte is absent, so its stored value is the text sentinel "INTERRO", not a number.
    EXPECT_EQ(sistema.valorErp(QStringLiteral("Intervalo Dias Dup"), QStringLiteral("DiasDeAte")),
              QVariant(QStringLiteral("INTERRO")));
    EXPECT_EQ(sistema.valorErp(QStringLiteral("AvisoDeb"), QStringLiteral("QuitarDups")),
              QVariant(false));
    // DiasLimite=abc becomes 0 instead of ending creation, unlike the keys in the test above.
    EXPECT_EQ(sistema.valorErp(QStringLiteral("AvisoDeb"), QStringLiteral("DiasLimite")),
              QVariant(0));
    EXPECT_EQ(sistema.valorErp(QStringLiteral("NotaEntrada"), QStringLiteral("Diferenca")),
              QVariant(0.5));
    // 300 is kept as 300 % 256, which is 44.
    EXPECT_EQ(sistema.valorErp(QStringLiteral("MPCorOuCor"), QStringLiteral("RelBarras")),
              QVariant(300 % 256));
    EXPECT_EQ(sistema.valorErp(QStringLiteral("PEDVENDA"), QStringLiteral("NUM_AUTOMATICO")),
              QVariant(false)); // only an upper-case S counts
    // These keys are absent and show their defaults. An unknown pair gives an invalid QVariant.
    EXPECT_EQ(sistema.valorErp(QStringLiteral("GERAL"), QStringLiteral("EXIBE_FOTO")),
              QVariant(true));
    EXPECT_EQ(sistema.valorErp(QStringLiteral("DirRelato"), QStringLiteral("Pasta")),
              QVariant(QStringLiteral("C:\\Temp")));
    EXPECT_EQ(sistema.valorErp(QStringLiteral("CabecPad"), QStringLiteral("TituloRel")),
              QVariant(QStringLiteral(" ")));
    EXPECT_EQ(sistema.valorErp(QStringLiteral("PROD_ESTOQUE"), QStringLiteral("FILIAL")),
              QVariant(100));
    EXPECT_FALSE(sistema.valorErp(QStringLiteral("Nada"), QStringLiteral("Nada")).isValid());
    EXPECT_EQ(sistema.secaoErp(QStringLiteral("TiposNSai")),
              (QStringList{QStringLiteral("5=Venda"), QStringLiteral("6=Remessa")}));
    EXPECT_EQ(sistema.secaoErp(QStringLiteral("BloqueioCliente")),
              QStringList{QStringLiteral("Dias=10")});
    // A section missing from the file gives an empty list, not an error.
    EXPECT_TRUE(sistema.secaoErp(QStringLiteral("SituacaoItemPedidoVenda")).isEmpty());
}

TEST(ChavesErp, EightyFourKeysOneReadTwiceAndThreeSections)
{
    QSet<QString> distintas;
    for (const ChaveErp& chave : chavesErp())
        distintas.insert(QString::fromLatin1(chave.secao).toUpper() + u'/' +
                         QString::fromLatin1(chave.chave).toUpper());
    EXPECT_EQ(distintas.size(), 84);
    EXPECT_EQ(chavesErp().size(), 85);
    EXPECT_EQ(secoesErp().size(), 3);
}

TEST_F(SistemaTeste, AccessServerBranchSkipsPasswordTableAndMonoExpansion)
{
    parametros("[Banco]\nBanco=DevartFireBird\nCHAVE=2\n[ZELTSERVER]\nHOST=10.0.0.5:8080\n"
               "[Paths]\nDB=MONO:EMPRESA.FDB\nDBCEP=MONO:CEP.FDB\n");
    // Without the access layer the host cannot be honoured: a clear refusal.
    EXPECT_TRUE(mensagemDaCriacao().contains(QStringLiteral("servidor de acesso")));

    // The hook runs during creation and sets the main path and password itself.
    TSistema::definirRamoServidorAcesso([](TSistema& sistema) {
        sistema.BancoPrincipal = QStringLiteral("servidor:/dados/EMPRESA.FDB");
        sistema.SenhaBanco = QStringLiteral("do-servidor");
    });
    const TSistema& sistema = SistemaAtual();
    EXPECT_EQ(sistema.HostServidorAcesso, QStringLiteral("10.0.0.5:8080"));
    // On this branch the password table is skipped even though CHAVE=2, and "MONO:" is not
    // expanded.
    EXPECT_TRUE(sistema.ChaveSenha.isEmpty());
    EXPECT_EQ(sistema.SenhaBanco, QStringLiteral("do-servidor"));
    EXPECT_EQ(sistema.BancoPrincipal, QStringLiteral("servidor:/dados/EMPRESA.FDB"));
    EXPECT_EQ(sistema.BancoCep, QStringLiteral("MONO:CEP.FDB"));
    // Clearing the hook keeps it from reaching later tests, and it still runs if an EXPECT above
    // fails.
    TSistema::definirRamoServidorAcesso({});
}

TEST_F(SistemaTeste, AParametrosIniThatIsNotAnIniFileIsAClearError)
{
    // The length is given explicitly so the zero bytes stay in the content.
    parametros(QByteArray("PK\x03\x04\x00\x00binario", 13));
    EXPECT_TRUE(mensagemDaCriacao().contains(QStringLiteral("não é um arquivo INI válido")));
    EXPECT_THROW(SistemaAtual(), EArquivoError);
}

TEST_F(SistemaTeste, AStrayLineInAHandEditedParametrosIniDoesNotStopTheSession)
{
    // As a Windows installation leaves it: CRLF ends, a note typed between the keys.
    parametros("[Banco]\r\nBanco=DevartFireBird\r\nVersaoFirebird=3\r\n"
               "trocar o servidor em janeiro\r\n[Paths]\r\nDB=srv-erp:/dados/EMPRESA.FDB\r\n");
    // The CRLF ends and the stray note are tolerated, and every value after them is still read.
    const TSistema& sistema = SistemaAtual();
    EXPECT_EQ(sistema.TipoBanco, QStringLiteral("DevartFireBird"));
    EXPECT_EQ(sistema.VersaoFirebird, QStringLiteral("3"));
    EXPECT_EQ(sistema.BancoPrincipal, QStringLiteral("srv-erp:/dados/EMPRESA.FDB"));
}

TEST_F(SistemaTeste, LerIniReadsTheFileAgainWithErroAsDefault)
{
    parametros("[Banco]\nBanco=DevartFireBird\n");
    TSistema& sistema = SistemaAtual();
    // LerIni reads the file on each call and returns "ERRO" when the key is absent.
    EXPECT_EQ(sistema.LerIni(QStringLiteral("BACKUP"), QStringLiteral("DIR")),
              QStringLiteral("ERRO"));
    // The change is seen without rebuilding the object, because the file is read again.
    parametros("[Banco]\nBanco=DevartFireBird\n[backup]\ndir=/copias\n");
    EXPECT_EQ(sistema.LerIni(QStringLiteral("BACKUP"), QStringLiteral("DIR")),
              QStringLiteral("/copias"));
}

TEST_F(SistemaTeste, EmpresaEspecialComparesWithTheTwoConfiguredNames)
{
    parametros("[Banco]\nBanco=DevartFireBird\n");
    TSistema& sistema = SistemaAtual();
    // The name must match one of the two configured names exactly, case included. An empty name
    // never matches.
    sistema.NomeEmpresa = QStringLiteral("CLIENTE DOIS");
    EXPECT_TRUE(sistema.EmpresaEspecial());
    sistema.NomeEmpresa = QStringLiteral("cliente dois");
    EXPECT_FALSE(sistema.EmpresaEspecial());
    sistema.NomeEmpresa = QString();
    EXPECT_FALSE(sistema.EmpresaEspecial());
}

TEST_F(SistemaTeste, VersaoArquivo)
{
    parametros("[Banco]\nBanco=DevartFireBird\n");
    const TSistema& sistema = SistemaAtual();
    // The program's own file reports the build's ZELT_VERSAO.
    EXPECT_EQ(sistema.VersaoArquivo(QStringLiteral("zelt_backup")), QStringLiteral(ZELT_VERSAO));
    EXPECT_TRUE(
        sistema.VersaoArquivo(QStringLiteral("fbclient.dll")).startsWith(QStringLiteral("3.0.")))
        << sistema.VersaoArquivo(QStringLiteral("fbclient.dll")).toStdString();
    // Same engine line as the server the tests run against.
    EXPECT_EQ(sistema.VersaoArquivo(QStringLiteral("fbclient_V3.dll")).count(u'.'), 3);
    // For a file with no version, the given default comes back.
    EXPECT_EQ(sistema.VersaoArquivo(QStringLiteral("qualquer.txt"), QStringLiteral("x")),
              QStringLiteral("x"));
}

TEST(UsuarioSuporte, OnlyTheExactNameIsTheSupportUserOrTheMakersInstallation)
{
    EXPECT_TRUE(ehUsuarioSuporte(usuarioSuporte()));
    EXPECT_TRUE(ehUsuarioSuporte(QStringLiteral("NORVIK")));
    EXPECT_TRUE(ehInstalacaoNorvik(QStringLiteral("NORVIK")));
    // Lower case, a trailing space, another name and an empty string all fail both checks.
    for (const char* outro : {"norvik", "NORVIK ", "ADMIN", ""}) {
        SCOPED_TRACE(outro);
        EXPECT_FALSE(ehUsuarioSuporte(QString::fromUtf8(outro)));
        EXPECT_FALSE(ehInstalacaoNorvik(QString::fromUtf8(outro)));
    }
}
