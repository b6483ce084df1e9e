// zelt_backup --backup-automatico as a timer runs it: a process of its own, no display, on a
// test installation with the real gbak and gfix (and stand-ins that fail).
#include "InstalacaoBackupTeste.h"

#include "backup/BackupAutomatico.h"
#include "backup/RegistroVerificacao.h"
#include "config/TSistema.h"
#include "data/TCRSQLConnection.h"
#include "email/CertificadosTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

using namespace zelt;
using namespace zelt::teste;

namespace {

// Limit for each spawned run to end: 180000 ms, three minutes. A run still going at that point
// fails the EXPECT_TRUE in terminar rather than hanging the suite.
constexpr int kLimiteMs = 180000;

// What a finished run leaves behind. The code is the exit code, or -1 when the process did not end
// normally, as after a crash or a kill. The lines are the merged output, split on newlines.
struct Saida
{
    int codigo = -1;
    QStringList linhas;
    // Blank lines dropped by the split in terminar do not come back here, so text searches never
    // see an empty line.
    QString texto() const { return linhas.join(u'\n'); }
};

// Copies this process's environment and removes every display variable, so the program starts with
// no display, as under a timer. ZELT_HOME tells the run which installation to use.
QProcessEnvironment ambienteSemTela(const QString& home)
{
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    for (const char* nome : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        ambiente.remove(QString::fromLatin1(nome));
    // The "no Parametros.ini" case points this at an empty temporary folder to get exit code 2.
    ambiente.insert(QStringLiteral("ZELT_HOME"), home);
    // The sanitizer's exit-time leak report of the Firebird client is not this test's business.
    ambiente.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    return ambiente;
}

// Starts the program and returns without waiting. The second-run test needs this so it can read
// output while the first run is still going. Merged channels put error output in the same stream,
// so the stamp and message checks cover it too.
void iniciar(QProcess& processo, const QString& home, const QStringList& argumentos)
{
    processo.setProcessEnvironment(ambienteSemTela(home));
    processo.setProcessChannelMode(QProcess::MergedChannels);
    // --backup-automatico always comes first and the case's arguments follow it, so a word like
    // --pressa is judged in automatic mode.
    processo.start(QStringLiteral(ZELT_PROGRAMA_BACKUP),
                   QStringList{QStringLiteral("--backup-automatico")} + argumentos);
}

// Output is read in one piece only after the end. Callers that must react earlier read for
// themselves, as the lock test does.
Saida terminar(QProcess& processo)
{
    Saida s;
    EXPECT_TRUE(processo.waitForFinished(kLimiteMs));
    s.codigo = processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1;
    s.linhas = QString::fromUtf8(processo.readAll()).split(u'\n', Qt::SkipEmptyParts);
    return s;
}

// Start and wait in one call, for tests that only need the outcome.
Saida rodar(const QString& home, const QStringList& argumentos = {})
{
    QProcess processo;
    iniciar(processo, home, argumentos);
    return terminar(processo);
}

class BackupAutomaticoTeste : public ::testing::Test
{
protected:
    // The program reads the company from CONFIG, as the sign-in does, and opens the embedded
    // databases itself: this process names the company and lets go of them first.
    static void liberar(InstalacaoBackupTeste& instalacao)
    {
        // The expected names below all begin with ACMELTDA_, and the program takes the company
        // from this row. The update must go through while this process still holds the connection.
        instalacao.principal().executar(
            QStringLiteral("update CONFIG set NOME_EMPRESA = 'Acme Ltda'"));
        // After this the spawned program can open the embedded databases itself. Anything written
        // through the connection must therefore come before liberar.
        instalacao.sistema().FecharConexoes();
    }
};

} // namespace

TEST_F(BackupAutomaticoTeste, AVerifiedRunWithNoDisplayEndsWithZeroAndTheFiles)
{
    InstalacaoBackupTeste::Opcoes opcoes;
    // With acesso and verificar set, the expectations include a Usuários backup and one
    // .verificacao record per .fbk.
    opcoes.acesso = true;
    opcoes.verificar = true;
    InstalacaoBackupTeste instalacao(opcoes);
    liberar(instalacao);
    const Saida s = rodar(instalacao.instalacao().pasta());
    // ASSERT, because the checks on files and rows mean nothing if the run failed. The full output
    // is printed on failure.
    ASSERT_EQ(s.codigo, 0) << s.texto().toStdString();

    // Journal-friendly: every line stamped.
    const QRegularExpression carimbo(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d "));
    // Every line must begin with a stamp of four digits, then two and two, separated by dashes,
    // then a space, the three pairs of the time and another space. Lines of error output are
    // included.
    for (const QString& linha : s.linhas)
        EXPECT_TRUE(carimbo.match(linha).hasMatch()) << linha.toStdString();
    const QString texto = s.texto();
    EXPECT_TRUE(texto.contains(QStringLiteral("Verificando restauração...")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Resumo da cópia de segurança:")));
    EXPECT_TRUE(texto.contains(QStringLiteral("  Principal: Concluído (ACMELTDA_")));
    EXPECT_TRUE(texto.contains(QStringLiteral("  Usuários: Concluído (ACMELTDA_ACESSO_")));
    // Catálogo is absent from this installation. It is reported as not run, not as failed, so the
    // exit code stays 0.
    EXPECT_TRUE(texto.contains(QStringLiteral("  Catálogo: Não executado (não configurado)")));

    // The window's names, the archive, and a record beside each backup.
    const QStringList nomes = QDir(instalacao.destino()).entryList(QDir::Files, QDir::Name);
    // Each name filter must match exactly once: one run makes one file per database and one
    // archive.
    EXPECT_EQ(
        nomes.filter(QRegularExpression(QStringLiteral("^ACMELTDA_\\d{6}_\\d{4}\\.fbk$"))).size(),
        1);
    EXPECT_EQ(
        nomes.filter(QRegularExpression(QStringLiteral("^ACMELTDA_ACESSO_\\d{6}_\\d{4}\\.fbk$")))
            .size(),
        1);
    EXPECT_EQ(
        nomes.filter(QRegularExpression(QStringLiteral("^ACMELTDA_TAB_LOG_\\d{6}_\\d{4}\\.CDS$")))
            .size(),
        1);
    // A plain-string filter matches anywhere in the name, so this counts every record. There are
    // two, one beside each .fbk.
    EXPECT_EQ(nomes.filter(QStringLiteral(".verificacao")).size(), 2)
        << nomes.join(u' ').toStdString();
    // ler fails the test if a record cannot be read. Otherwise verificado must be set for both
    // backups.
    for (const QString& nome : nomes.filter(QRegularExpression(QStringLiteral("\\.fbk$")))) {
        RegistroVerificacao registro;
        ASSERT_TRUE(RegistroVerificacao::ler(QDir(instalacao.destino()).filePath(nome), registro));
        EXPECT_TRUE(registro.verificado) << nome.toStdString();
    }
    // The LOG_BACKUP rows of the window, marked by the user AUTOMATICO.
    EXPECT_EQ(instalacao.linhasLogBackup(),
              (QStringList{QStringLiteral("P/AUTOMATICO"), QStringLiteral("U/AUTOMATICO")}));
}

TEST_F(BackupAutomaticoTeste, ExitCodesForFailuresAndUsageErrors)
{
    // Default options: no users database and no restore check, so the only backup is Principal.
    InstalacaoBackupTeste instalacao;
    // An empty folder used as ZELT_HOME, so the program finds no Parametros.ini.
    QTemporaryDir vazia;
    struct Caso
    {
        const char* nome;
        QString ferramenta; // stand-in installed in the program folder; empty: the real gbak
        QString home;
        QStringList argumentos;
        // Expected exit code: 1 for a backup that failed or a run that was refused, 2 for usage
        // and configuration errors.
        int codigo;
        // A fragment the merged output must contain.
        const char* texto;
    } casos[] = {
        {"a tool that fails",
         QStringLiteral("gbak_quebra.sh"),
         instalacao.instalacao().pasta(),
         {},
         1,
         "  Principal: Falhou"},
        {"no Parametros.ini", {}, vazia.path(), {}, 2, "ERRO: Parametros.ini não encontrado em"},
        {"an unknown argument",
         {},
         instalacao.instalacao().pasta(),
         {QStringLiteral("--pressa")},
         2,
         "ERRO: argumento desconhecido: --pressa"},
        {"an unknown database",
         {},
         instalacao.instalacao().pasta(),
         {QStringLiteral("--bancos"), QStringLiteral("principal,estoque")},
         2,
         "banco de dados desconhecido em --bancos: estoque"},
        {"a database that is not configured",
         {},
         instalacao.instalacao().pasta(),
         {QStringLiteral("--bancos"), QStringLiteral("catalogo")},
         2,
         "ERRO: o banco de dados Catálogo não está configurado"},
        {"a destination that does not exist",
         {},
         instalacao.instalacao().pasta(),
         {QStringLiteral("--destino"), QStringLiteral("/nao/existe")},
         2,
         "ERRO: a pasta de destino não existe: /nao/existe"},
    };
    // Released once for all cases; no case writes to the databases again.
    liberar(instalacao);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString gbak = QDir(instalacao.instalacao().pasta()).filePath(QStringLiteral("gbak"));
        QFile::remove(gbak);
        if (!caso.ferramenta.isEmpty())
            instalarFerramenta(caso.ferramenta, instalacao.instalacao().pasta());
        const Saida s = rodar(caso.home, caso.argumentos);
        EXPECT_EQ(s.codigo, caso.codigo) << s.texto().toStdString();
        // SCOPED_TRACE names the case, so a failure here says which one broke.
        EXPECT_TRUE(s.texto().contains(QString::fromUtf8(caso.texto))) << s.texto().toStdString();
    }
    // Usage errors ran nothing; the failed backup left no file and no row.
    EXPECT_TRUE(QDir(instalacao.destino()).entryList({QStringLiteral("*.fbk")}).isEmpty());
    EXPECT_TRUE(instalacao.linhasLogBackup().isEmpty());
}

TEST_F(BackupAutomaticoTeste, ASecondRunWhileTheFirstGoesOnIsRefused)
{
    InstalacaoBackupTeste instalacao;
    instalarFerramenta(QStringLiteral("gbak_lento.sh"), instalacao.instalacao().pasta());
    liberar(instalacao);
    QProcess primeira;
    iniciar(primeira, instalacao.instalacao().pasta(), {});
    // Wait until the first one runs its tool.
    QString visto;
    // Output is added up across reads because the marker may arrive split. The loop stops on the
    // marker, or when 60000 ms pass with nothing new.
    while (!visto.contains(QStringLiteral("marcador de inicio")) &&
           primeira.waitForReadyRead(60000))
        visto += QString::fromUtf8(primeira.readAll());
    ASSERT_TRUE(visto.contains(QStringLiteral("marcador de inicio"))) << visto.toStdString();

    // Same installation while the first run is inside its tool: it must be refused with exit 1 and
    // the message below.
    const Saida segunda = rodar(instalacao.instalacao().pasta());
    EXPECT_EQ(segunda.codigo, 1);
    EXPECT_TRUE(segunda.texto().contains(QStringLiteral(
        "outra cópia de segurança automática já está em andamento nesta instalação")))
        << segunda.texto().toStdString();

    // The first is stopped; its tool dies with it, and the lock goes with the process.
    primeira.kill();
    // Waiting for the end makes sure the killed process is gone before the third run starts.
    primeira.waitForFinished(kLimiteMs);
    QFile::remove(QDir(instalacao.instalacao().pasta()).filePath(QStringLiteral("gbak")));
    const Saida terceira = rodar(instalacao.instalacao().pasta());
    EXPECT_EQ(terceira.codigo, 0) << terceira.texto().toStdString();
}

TEST_F(BackupAutomaticoTeste, AFailedRunSendsTheNoticeToTheAddressesOfTheParameter)
{
    // Certificates for the test server's STARTTLS; the CA goes into Parametros.ini further down.
    CertificadosTeste certificados;
    ASSERT_TRUE(certificados.ok) << "openssl could not make the test certificates";
    QTemporaryDir pastaSenha;
    const QString arquivoSenha = QDir(pastaSenha.path()).filePath(QStringLiteral("senha"));
    {
        QFile f(arquivoSenha);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The server reads its password from this file. The same text goes into Segredos.ini
        // below, so the two sides agree.
        f.write("segredo-smtp");
    }
    // A test SMTP server in STARTTLS mode with the user avisos. The HOST, PORTA and USUARIO
    // settings below point the program at it.
    PontaPython servidor(QStringLiteral(ZELT_SERVIDOR_SMTP),
                         {certificados.certificado, certificados.chave, QStringLiteral("starttls"),
                          QStringLiteral("avisos"), arquivoSenha});
    // A port of 0 or less means the server did not start listening.
    ASSERT_GT(servidor.porta, 0);

    InstalacaoBackupTeste instalacao;
    TSistema& sistema = instalacao.sistema();
    // Each call stores one key in the SMTP section through TSistema, while the connection is still
    // open.
    const auto smtp = [&sistema](const char* nome, const QString& valor) {
        sistema.GravarParametro(QStringLiteral("SMTP"), QString::fromLatin1(nome), valor);
    };
    smtp("HOST", QStringLiteral("127.0.0.1"));
    smtp("PORTA", QString::number(servidor.porta));
    smtp("USUARIO", QStringLiteral("avisos"));
    smtp("AUTENTICAR", QStringLiteral("1"));
    smtp("SSL", QStringLiteral("N"));
    smtp("EMAIL_REMETENTE", QStringLiteral("backup@acme.com.br"));
    smtp("NOME_REMETENTE", QStringLiteral("Backup Acme"));
    // The addresses are separated by a semicolon and a space. The expected notice lists them
    // separated by a comma and a space.
    instalacao.gravarParametro(QStringLiteral("EMAIL_FALHA_BACKUP"),
                               QStringLiteral("ti@acme.com.br; dono@acme.com.br"));
    // The password in Segredos.ini, the test CA in Parametros.ini.
    QFile segredos(instalacao.instalacao().arquivo(QStringLiteral("Segredos.ini")));
    // Append keeps the sections the installation already wrote and adds one of its own.
    ASSERT_TRUE(segredos.open(QIODevice::Append));
    segredos.write("[Email]\nSENHA_SMTP=segredo-smtp\n");
    segredos.close();
    QFile parametros(instalacao.instalacao().arquivo(QStringLiteral("Parametros.ini")));
    ASSERT_TRUE(parametros.open(QIODevice::Append));
    parametros.write("[EMAIL]\nCERTIFICADOS=" + certificados.ca.toUtf8() + "\n");
    parametros.close();
    instalarFerramenta(QStringLiteral("gbak_quebra.sh"), instalacao.instalacao().pasta());
    // Last, after every parameter has been written through the connection.
    liberar(instalacao);

    const Saida s = rodar(instalacao.instalacao().pasta());
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.texto().contains(
        QStringLiteral("Aviso de falha enviado para ti@acme.com.br, dono@acme.com.br.")))
        << s.texto().toStdString();
    const QStringList mensagens = servidor.mensagens();
    // Two addresses give two stored messages. Only the first is inspected.
    ASSERT_EQ(mensagens.size(), 2);
    // Quoted-printable: its soft line breaks go before looking for words.
    const QString conteudo =
        QString::fromUtf8(servidor.conteudo(mensagens[0])).remove(QStringLiteral("=\r\n"));
    // A subject with non-ASCII text comes as an encoded word; otherwise it is plain.
    EXPECT_TRUE(conteudo.contains(QStringLiteral("Subject: =?UTF-8?")) ||
                conteudo.contains(QStringLiteral("Subject: Falha")));
    // The body is quoted-printable: look for words that need no encoding.
    EXPECT_TRUE(conteudo.contains(QStringLiteral("Principal: Falhou"))) << conteudo.toStdString();
    // The body must carry the run's log through to its closing words, not just the summary.
    EXPECT_TRUE(conteudo.contains(QStringLiteral("Final do registro"))) << conteudo.toStdString();
}
