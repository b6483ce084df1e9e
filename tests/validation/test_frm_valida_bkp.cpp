// The validation window under the offscreen platform, on a fresh main database, with recorded
// dialogs, a drive type chosen by the test and, mostly, a server clock standing still.
#include "backup/RegistroVerificacao.h"
#include "config/TSistema.h"
#include "data/TCRSQLConnection.h"
#include "data/TNvSQLQuery.h"
#include "platform/Relogio.h"
#include "support/BancoTeste.h"
#include "support/GravadorDialogos.h"
#include "support/SessaoTeste.h"
#include "validation/Lampada.h"
#include "validation/TfrmValidaBkp.h"
#include "widgets/TNvButton.h"
#include "widgets/TNvImageList.h"

#include <QAction>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QProcess>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <optional>

using namespace zelt;
using namespace zelt::teste;

namespace {

// The server's clock when the tests fix it: Tuesday 5 March 2024, a few seconds after the run
// that wrote ACMELTDA_050324_1407.fbk.
const QDateTime kServidor(QDate(2024, 3, 5), QTime(14, 7, 30));
// The backup file's modification time; the validation keeps it to the even second.
const QDateTime kModificado(QDate(2024, 3, 5), QTime(14, 7, 9));
// The time the validation reads back and stores: the file was stamped 14:07:09, an odd second, so
// it is kept as 14:07:08. Messages and the recorded DATA_BACKUP_VB therefore show :08, never :09.
const QDateTime kModificadoLido(QDate(2024, 3, 5), QTime(14, 7, 8));
// The workstation's clock, which stamps the moment of the validation.
const QDateTime kAgoraLocal(QDate(2024, 3, 5), QTime(14, 10, 0));

// The one dialog a passing validation records, in the "kind|text" form that descrever produces.
// Tests compare the whole list with exactly this entry, so any extra dialog makes them fail.
const QString kSucesso = QStringLiteral("Informacao|Arquivo de Backup Validado com Sucesso.");
// The first line of every problem warning. The Integridade test checks only that a warning starts
// with it, so it is kept apart from avisoProblemas.
const QString kCabecalho = QStringLiteral("VALIDAÇÃO NÃO EFETUADA. Problema(s) Encontrado(s):");

// Turns a recorded dialog into "kind|text", so a whole sequence of dialogs can be compared as one
// string list and a failure prints each kind next to its text.
QString descrever(const DialogoGravado& d)
{
    // There is no default branch: Confirmacao, and any value the switch does not name, reaches the
    // return after the switch.
    switch (d.tipo) {
    case TipoMensagem::Informacao:
        return QStringLiteral("Informacao|") + d.texto;
    case TipoMensagem::Aviso:
        return QStringLiteral("Aviso|") + d.texto;
    case TipoMensagem::Erro:
        return QStringLiteral("Erro|") + d.texto;
    case TipoMensagem::Confirmacao:
        break;
    }
    return QStringLiteral("Confirmacao|") + d.texto;
}

// The warning that lists problems, as the operator reads it.
QString avisoProblemas(const QStringList& problemas)
{
    // The header and each problem are followed by "\r\r", and each problem also gets one leading
    // blank. For {"- A."} the result is "Aviso|" + header + "\r\r - A.\r\r". The Integridade test
    // searches for the "\r\r " that comes before a problem.
    QString texto = QStringLiteral("Aviso|") + kCabecalho + QStringLiteral("\r\r");
    for (const QString& problema : problemas)
        texto += QStringLiteral(" ") + problema + QStringLiteral("\r\r");
    return texto;
}

// One row of VALIDACAO_BACKUP, with its fields in the same order as the columns that validacoes
// selects.
struct LinhaValidacao
{
    QDateTime dataBackup;
    QString usuario;
    QDateTime dataValidacao;
    QString nomeArquivo;
};

// Each test gets a fresh session and database, an empty dialog record, its own temporary media
// folder, a CD drive and a fixed server clock. Any of these can be changed before or after the
// window is opened.
class ValidacaoTeste : public ::testing::Test
{
protected:
    // The file names in these tests start with ACMELTDA, which the company item accepts for this
    // name and rejects when the name is OUTRA.
    void SetUp() override
    {
        m_sessao.sistema().NomeEmpresa = QStringLiteral("Acme Ltda");
        // Fixes the workstation clock, so the recorded moment of validation is always kAgoraLocal.
        // TearDown passes an empty function, so the fixed clock does not outlive the test.
        fixarRelogio([] { return kAgoraLocal; });
    }
    void TearDown() override { fixarRelogio({}); }

    // Both callbacks capture this and read the members when they run. Changing m_tipo, or
    // m_servidor when it was set at opening, therefore changes the next validation of a window
    // that is already open.
    std::unique_ptr<TfrmValidaBkp> abrir()
    {
        AmbienteValidacao ambiente;
        // Every path the window asks about is recorded, so a test can check that the drive type
        // was asked once, for the exact path typed, or never asked.
        ambiente.tipoUnidade = [this](const QString& arquivo) {
            m_consultasTipo << arquivo;
            return m_tipo;
        };
        // When m_servidor is empty the callback is left unset, and the window falls back to the
        // database server's own time.
        if (m_servidor)
            ambiente.dataHoraServidor = [this] { return *m_servidor; };
        // The caller owns the window through the unique_ptr. The MDI test releases it so the
        // window can delete itself.
        return std::make_unique<TfrmValidaBkp>(nullptr, QString(), ambiente);
    }

    // A backup file in the test's medium folder with the given modification time.
    QString arquivoBackup(const QString& nome, const QDateTime& modificado = kModificado)
    {
        // The name may hold subfolders, as in "Cópias de Segurança/…", so the parent folder is
        // created first.
        const QString caminho = QDir(m_midia.path()).filePath(nome);
        QDir().mkpath(QFileInfo(caminho).absolutePath());
        QFile arquivo(caminho);
        EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly));
        // Six bytes. The Integridade cases build their records and their "6 bytes" message on this
        // size.
        arquivo.write("backup");
        // Written out first, or closing the file would stamp it again.
        EXPECT_TRUE(arquivo.flush());
        // Writing the same name again truncates the file and stamps it with the new time, so a
        // loop can reuse one name with different dates.
        EXPECT_TRUE(arquivo.setFileTime(modificado, QFileDevice::FileModificationTime));
        return caminho;
    }

    // Builds the path only and creates nothing. It is used for a file that must be absent and for
    // gbak's output.
    QString naMidia(const QString& nome) const { return QDir(m_midia.path()).filePath(nome); }

    // A missing child records a failure that names it and returns null. EXPECT is used because
    // gtest's ASSERT macros cannot be used in a function that returns a value.
    template <typename T> static T* componente(const TfrmValidaBkp& janela, const char* nome)
    {
        T* achado = janela.findChild<T*>(QString::fromLatin1(nome));
        EXPECT_NE(achado, nullptr) << nome;
        return achado;
    }

    // Follows the operator's path, typing the name and clicking Validar. The checks that come
    // after it read lamps, dialogs and rows directly.
    static void validar(TfrmValidaBkp& janela, const QString& arquivo)
    {
        componente<QLineEdit>(janela, "edtArq")->setText(arquivo);
        componente<TNvButton>(janela, "btnValida")->click();
    }

    // m_dialogos is declared mutable so that this const method can reach the recorded list through
    // it.
    QStringList dialogos() const
    {
        QStringList lista;
        for (const DialogoGravado& d : m_dialogos.operator*().gravados)
            lista << descrever(d);
        return lista;
    }
    // Called between steps, so each check sees only the dialogs of the latest action.
    void esquecerDialogos() { m_dialogos->gravados.clear(); }

    // The same database the window reads from and writes to, so rows inserted or dropped here
    // change what it sees.
    TCRSQLConnection& conexao() { return *m_sessao.sistema().ConexaoPrincipal; }

    QList<LinhaValidacao> validacoes()
    {
        // Ordered by ID_VB so the rows come back in a stable order that a test can index.
        QSqlQuery consulta = conexao().executar(
            QStringLiteral("select DATA_BACKUP_VB, USUARIO_VB, DATA_VALIDACAO_VB, "
                           "NOME_ARQ_BACKUP_VB from VALIDACAO_BACKUP order by ID_VB"));
        QList<LinhaValidacao> linhas;
        while (consulta.next())
            linhas.append({consulta.value(0).toDateTime(), consulta.value(1).toString(),
                           consulta.value(2).toDateTime(), consulta.value(3).toString()});
        return linhas;
    }

    // Stands for earlier validations: the newest backup validated so far.
    void ultimoValidado(const QDateTime& quando)
    {
        // The delete runs first so the inserted row is the only one. Only DATA_BACKUP_VB matters
        // to the counter; the other columns are left unset apart from the id and the user.
        conexao().executar(QStringLiteral("delete from VALIDACAO_BACKUP"));
        conexao().executar(QStringLiteral("insert into VALIDACAO_BACKUP (ID_VB, DATA_BACKUP_VB, "
                                          "USUARIO_VB) values (0, :DATA, :USUARIO)"),
                           {{QStringLiteral("DATA"), quando}, {QStringLiteral("USUARIO"), "X"}});
    }

    // One character per lamp in screen order: '-' hidden, '1' on, '0' off.
    static QString lampadas(const TfrmValidaBkp& janela)
    {
        // Uses isVisibleTo rather than isVisible because most tests never show the window. For the
        // .zip case the result is "1101": media on, company on, file type off, freshness on.
        QString estado;
        for (const char* nome : {"chkMidia", "chkEmpresa", "chkTipo", "chkBkpAtu"}) {
            const auto* lampada = janela.findChild<Lampada*>(QString::fromLatin1(nome));
            // A missing lamp returns a message instead of a state, so the comparison fails and
            // names the lamp.
            if (!lampada)
                return QStringLiteral("missing ") + QString::fromLatin1(nome);
            estado += !lampada->isVisibleTo(&janela) ? u'-' : lampada->ligada() ? u'1' : u'0';
        }
        return estado;
    }

    // Which picture of the list the counter shows; -1 when none of them.
    static int figuraMostrada(const TfrmValidaBkp& janela)
    {
        // Finds which entry of iml1 the label shows by comparing pixels. Both sides are converted
        // to one format, so a format change on the way through QPixmap cannot hide a match.
        const auto* imagem = janela.findChild<QLabel*>(QStringLiteral("Image1"));
        const auto* lista = janela.findChild<TNvImageList*>(QStringLiteral("iml1"));
        // No label, no list or no picture gives -1, which no expected index equals.
        if (!imagem || !lista || imagem->pixmap().isNull())
            return -1;
        const QImage mostrada =
            imagem->pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int i = 0; i < lista->Count(); ++i)
            if (lista->Images().at(i).Image().convertToFormat(
                    QImage::Format_ARGB32_Premultiplied) == mostrada)
                return i;
        return -1;
    }

    // Returns a message instead of failing, so a missing label shows up in the comparison output.
    static QString dias(const TfrmValidaBkp& janela)
    {
        const auto* rotulo = janela.findChild<QLabel*>(QStringLiteral("lblDias"));
        return rotulo ? rotulo->text() : QStringLiteral("missing lblDias");
    }

    SessaoTeste m_sessao;
    mutable DialogosGravados m_dialogos;
    // Removed together with the fixture, so every test starts with an empty media folder. Within
    // one test, files persist and are overwritten by name.
    QTemporaryDir m_midia;
    // A CD drive is accepted for every company, so tests of other items can leave this as it is.
    TipoUnidade m_tipo = TipoUnidade::CdRom;
    QStringList m_consultasTipo;
    std::optional<QDateTime> m_servidor = kServidor; // empty: the database server's clock
};

} // namespace

// --- the window as it opens ---

TEST_F(ValidacaoTeste, OpensWithItsComponentsAndTheCounterOfNoValidationYet)
{
    // Opening alone reads the server time and the last validated backup, and fills the counter
    // before any click.
    auto janela = abrir();
    EXPECT_EQ(janela->objectName(), QStringLiteral("frmValidaBkp"));
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Validação de Cópia de Segurança (Backup)"));

    const struct
    {
        const char* nome;
        const char* texto;
    } grupos[] = {
        {"grpArq", "Informe o Arquivo de Backup a validar:"},
        {"grpValida", "Itens a Serem Validados:"},
        {"grpDias", "Dias Sem Backup"},
    };
    for (const auto& g : grupos) {
        const auto* grupo = janela->findChild<QGroupBox*>(QString::fromLatin1(g.nome));
        ASSERT_NE(grupo, nullptr) << g.nome;
        EXPECT_EQ(grupo->title(), QString::fromUtf8(g.texto));
    }
    const struct
    {
        const char* nome;
        const char* texto;
    } rotulos[] = {
        {"lbl1", "Tipo de Mídia (CD-R, CD-RW, DVD-R, DVD-RW)........................"},
        {"lbl2", "Empresa de "
                 "Origem......................................................................."},
        {"lbl3",
         "Tipo de "
         "Arquivo............................................................................"},
        {"lbl4", "Backup Atualizado "
                 "......................................................................"},
    };
    for (const auto& r : rotulos) {
        const auto* rotulo = janela->findChild<QLabel*>(QString::fromLatin1(r.nome));
        ASSERT_NE(rotulo, nullptr) << r.nome;
        EXPECT_EQ(rotulo->text(), QString::fromUtf8(r.texto));
    }
    // Each control is looked up by object name, the same names the helpers use, so a rename breaks
    // the tests in many places.
    const auto* validar = janela->findChild<TNvButton*>(QStringLiteral("btnValida"));
    const auto* fechar = janela->findChild<TNvButton*>(QStringLiteral("btnFechar"));
    ASSERT_TRUE(validar && fechar);
    EXPECT_EQ(validar->text(), QStringLiteral("Validar"));
    EXPECT_EQ(validar->Action(), QStringLiteral("OK"));
    EXPECT_EQ(fechar->text(), QStringLiteral("Fechar"));
    EXPECT_EQ(fechar->Action(), QStringLiteral("FECHAR"));
    EXPECT_NE(janela->findChild<QLineEdit*>(QStringLiteral("edtArq")), nullptr);
    EXPECT_NE(janela->findChild<QAction*>(QStringLiteral("edtArqBotao")), nullptr);
    EXPECT_NE(janela->findChild<TNvSQLQuery*>(QStringLiteral("sqlValida")), nullptr);
    EXPECT_NE(janela->findChild<TNvSQLQuery*>(QStringLiteral("sqlGrava")), nullptr);

    // Lamps hidden and off; the colours they will show.
    EXPECT_EQ(lampadas(*janela), QStringLiteral("----"));
    // Red when off and green when on. Switching it on here only changes this window, which is
    // thrown away at the end of the test.
    auto* lampada = componente<Lampada>(*janela, "chkMidia");
    EXPECT_EQ(lampada->cor(), QColor(255, 0, 0));
    lampada->setLigada(true);
    EXPECT_EQ(lampada->cor(), QColor(0, 255, 0));

    // Seven pictures of 73 by 233, the same count and size that FigurasDiasSemBackup provides.
    const auto* lista = janela->findChild<TNvImageList*>(QStringLiteral("iml1"));
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->Count(), 7);
    EXPECT_EQ(QSize(lista->Width(), lista->Height()), QSize(73, 233));

    // No validation yet: working days since 30 December 1899.
    EXPECT_EQ(dias(*janela), QStringLiteral("32.396"));
    // 32.396 working days is far beyond the calm range, so the last and most alarming picture is
    // shown.
    EXPECT_EQ(figuraMostrada(*janela), 6);
    // The window keeps the server time it read, which here is the fixed kServidor.
    EXPECT_EQ(janela->DataServidorAtual(), kServidor);
    EXPECT_TRUE(dialogos().isEmpty());
}

// Each case writes a single last validated backup and opens a new window, because the counter is
// worked out when the window opens. From Friday 18:00 to Monday 09:00 the count is "00" and the
// picture is 0. From Saturday to Sunday the count is -1, shown as "-01", with the alarming picture
// 6.
TEST_F(ValidacaoTeste, CounterOnOpeningFollowsTheLastValidatedBackup)
{
    const QDateTime sextaNoite(QDate(2024, 3, 8), QTime(18, 0));
    const struct
    {
        QDateTime ultimo;
        QDateTime servidor;
        const char* dias;
        int figura;
    } casos[] = {
        {QDateTime(QDate(2024, 3, 9), QTime(10, 0)), QDateTime(QDate(2024, 3, 10), QTime(12, 0)),
         "-01", 6},
        {sextaNoite, QDateTime(QDate(2024, 3, 11), QTime(9, 0)), "00", 0},
        {sextaNoite, QDateTime(QDate(2024, 3, 11), QTime(19, 0)), "01", 0},
        {sextaNoite, QDateTime(QDate(2024, 3, 15), QTime(12, 0)), "04", 3},
        {sextaNoite, QDateTime(QDate(2024, 3, 15), QTime(19, 0)), "05", 4},
        {sextaNoite, QDateTime(QDate(2024, 3, 19), QTime(19, 0)), "07", 6},
    };
    for (const auto& caso : casos) {
        ultimoValidado(caso.ultimo);
        m_servidor = caso.servidor;
        auto janela = abrir();
        SCOPED_TRACE(caso.servidor.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(dias(*janela), QString::fromLatin1(caso.dias));
        EXPECT_EQ(figuraMostrada(*janela), caso.figura);
    }
}

// --- a good backup ---

TEST_F(ValidacaoTeste, TheMainBackupOnACdIsValidatedAndRecorded)
{
    // Starts with an empty VALIDACAO_BACKUP, so any correct backup is newer than the last one
    // validated.
    auto janela = abrir();
    // The name is kept as the operator gave it, accents and blanks included.
    const QString arquivo =
        arquivoBackup(QStringLiteral("Cópias de Segurança/ACMELTDA_050324_1407.fbk"));
    validar(*janela, arquivo);

    // All four items pass: CD drive, matching company, FBK type, and a backup newer than anything
    // validated.
    EXPECT_EQ(lampadas(*janela), QStringLiteral("1111"));
    EXPECT_EQ(dialogos(), QStringList{kSucesso});
    // The drive type was asked once, with the full path including its accented folder.
    EXPECT_EQ(m_consultasTipo, QStringList{arquivo});
    const QList<LinhaValidacao> linhas = validacoes();
    ASSERT_EQ(linhas.size(), 1);
    // The backup date is the rounded modification time, not the server clock.
    EXPECT_EQ(linhas[0].dataBackup, kModificadoLido);
    // The user name recorded is TESTE; the test itself never sets it.
    EXPECT_EQ(linhas[0].usuario, QStringLiteral("TESTE"));
    // The moment of validation comes from the workstation clock fixed in SetUp, not from the
    // server.
    EXPECT_EQ(linhas[0].dataValidacao, kAgoraLocal);
    EXPECT_EQ(linhas[0].nomeArquivo, arquivo);
    // The counter now starts from this backup (the same Tuesday).
    EXPECT_EQ(dias(*janela), QStringLiteral("00"));
    EXPECT_EQ(figuraMostrada(*janela), 0);

    // The same file again is no newer than the last validated backup.
    esquecerDialogos();
    // The same file again: its date equals the one just recorded, so only the freshness lamp goes
    // off, both dates show as 14:07:08, and no second row is written.
    validar(*janela, arquivo);
    EXPECT_EQ(lampadas(*janela), QStringLiteral("1110"));
    EXPECT_EQ(dialogos(),
              QStringList{avisoProblemas({QStringLiteral(
                  "- Backup Atual (05/03/2024 14:07:08) é ANTERIOR/IGUAL ao Último Backup "
                  "validado (05/03/2024 14:07:08).")})});
    EXPECT_EQ(validacoes().size(), 1);
}

TEST_F(ValidacaoTeste, WithTheDatabaseServersOwnClock)
{
    // Cleared before abrir, so no server callback is installed and the window asks the database
    // for its time.
    m_servidor.reset();
    // The server's time is read through the company row.
    conexao().executar(
        QStringLiteral("update CONFIG set NOME_EMPRESA = 'Acme Ltda' where ID_CF = 1"));
    auto janela = abrir();
    // The database's time is only expected to be within an hour of this machine's clock.
    const QDateTime agora = QDateTime::currentDateTime();
    // The server runs on this machine: its clock and the file times agree.
    EXPECT_LE(qAbs(janela->DataServidorAtual().secsTo(agora)), 3600);

    // Dated a day ahead of now, so it is newer than the server's present and the freshness item
    // fails.
    const QString futuro =
        arquivoBackup(QStringLiteral("ACMELTDA_050324_1407.fbk"), agora.addDays(1));
    validar(*janela, futuro);
    EXPECT_EQ(lampadas(*janela), QStringLiteral("1110"));
    ASSERT_EQ(m_dialogos->gravados.size(), 1);
    EXPECT_TRUE(m_dialogos->gravados[0].texto.contains(
        QStringLiteral(") é SUPERIOR a Data do Servidor (")));
    EXPECT_TRUE(validacoes().isEmpty());

    esquecerDialogos();
    // A different name, an hour old: newer than nothing validated and older than the server's
    // time, so all four items pass and one row is written.
    const QString passado =
        arquivoBackup(QStringLiteral("ACMELTDA_050324_1408.fbk"), agora.addSecs(-3600));
    validar(*janela, passado);
    EXPECT_EQ(lampadas(*janela), QStringLiteral("1111"));
    EXPECT_EQ(dialogos(), QStringList{kSucesso});
    EXPECT_EQ(validacoes().size(), 1);
}

// --- what fails, and what it says ---

TEST_F(ValidacaoTeste, ProblemsAreListedInOrderAndNothingIsWritten)
{
    // %1 is the drive's description. The list of accepted media here has no PEN DRIVE, which is
    // the text ordinary companies get.
    const QString cdSemPen = QStringLiteral("- Mídia utilizada (%1) não atende as exigências. A "
                                            "Mídia deve ser CD-R,CD-RW, DVD-R ou DVD-RW.");
    const QString acesso = QStringLiteral("- Arquivo de Backup do Banco de Dados (ACESSO) diverge "
                                          "do Banco de Dados necessário (PRINCIPAL).");
    // Each case gives a file name, a drive type, a modification time, the expected lamps and the
    // problems in the order the warning lists them. For ACMELTDA_ACESSO the lamps are "1001": the
    // company reads as ACMELTDA_ACESSO, and ACESSO is the wrong database for the file type item.
    const struct
    {
        const char* nome;
        TipoUnidade tipo;
        QDateTime modificado;
        const char* lampadas;
        QStringList problemas;
    } casos[] = {
        {"ACMELTDA_ACESSO_050324_1407.fbk",
         TipoUnidade::CdRom,
         kModificado,
         "1001",
         {QStringLiteral("- Backup de Dados da Empresa (ACMELTDA_ACESSO) diverge da Empresa Atual "
                         "no sistema (Acme Ltda)."),
          acesso}},
        {"ACMELTDA_050324_1407.zip",
         TipoUnidade::CdRom,
         kModificado,
         "1101",
         {QStringLiteral("- Tipo de Arquivo (ZIP) diverge do Tipo de Arquivo de Backup (FBK).")}},
        {"OUTRA_050324_1407.fbk",
         TipoUnidade::CdRom,
         kModificado,
         "1011",
         {QStringLiteral("- Backup de Dados da Empresa (OUTRA) diverge da Empresa Atual no sistema "
                         "(Acme Ltda).")}},
        {"ACMELTDA_050324_1407.fbk",
         TipoUnidade::Fixo,
         kModificado,
         "0111",
         {cdSemPen.arg(QStringLiteral("Disco Fixo"))}},
        {"ACMELTDA_050324_1407.fbk",
         TipoUnidade::Rede,
         kModificado,
         "0111",
         {cdSemPen.arg(QStringLiteral("Unidade de rede"))}},
        // A pen drive is only for the special companies.
        {"ACMELTDA_050324_1407.fbk",
         TipoUnidade::Removivel,
         kModificado,
         "0111",
         {cdSemPen.arg(QStringLiteral("Disco removível"))}},
        {"ACMELTDA_050324_1407.fbk",
         TipoUnidade::RamDisk,
         kModificado,
         "0111",
         {cdSemPen.arg(QStringLiteral("RAM Disk"))}},
        // Written after the server's present moment.
        {"ACMELTDA_050324_1407.fbk",
         TipoUnidade::CdRom,
         QDateTime(QDate(2024, 3, 5), QTime(15, 0)),
         "1110",
         {QStringLiteral("- A data do Backup Atual (05/03/2024 15:00:00) é SUPERIOR a Data do "
                         "Servidor (05/03/2024 14:07:30).")}},
        // Everything wrong at once, in the order of the items.
        {"OUTRA_ACESSO_050324_1407.fbk",
         TipoUnidade::Rede,
         QDateTime(QDate(2024, 3, 6), QTime(8, 0)),
         "0000",
         {cdSemPen.arg(QStringLiteral("Unidade de rede")),
          QStringLiteral("- Backup de Dados da Empresa (OUTRA_ACESSO) diverge da Empresa Atual no "
                         "sistema (Acme Ltda)."),
          acesso,
          QStringLiteral("- A data do Backup Atual (06/03/2024 08:00:00) é SUPERIOR a Data do "
                         "Servidor (05/03/2024 14:07:30).")}},
    };
    // One window serves every case. m_tipo is changed before each validation and is read again
    // through the callback.
    auto janela = abrir();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        esquecerDialogos();
        m_tipo = caso.tipo;
        // Each case writes its own file, so dates and names never carry over from the previous
        // case.
        validar(*janela, arquivoBackup(QString::fromLatin1(caso.nome), caso.modificado));
        EXPECT_EQ(lampadas(*janela), QString::fromLatin1(caso.lampadas));
        EXPECT_EQ(dialogos(), QStringList{avisoProblemas(caso.problemas)});
    }
    // Every case fails, so no row is ever written.
    EXPECT_TRUE(validacoes().isEmpty());
    // Refreshed, with nothing new to count from.
    EXPECT_EQ(dias(*janela), QStringLiteral("32.396"));
}

TEST_F(ValidacaoTeste, SpecialCompaniesMayUseAPenDrive)
{
    // One of the two names of the test installation's Segredos.ini.
    m_sessao.sistema().NomeEmpresa = QStringLiteral("CLIENTE DOIS");
    auto janela = abrir();

    // Even for a company allowed to use a pen drive, a fixed disk is rejected. The message lists
    // PEN DRIVE among the accepted media.
    m_tipo = TipoUnidade::Fixo;
    validar(*janela, arquivoBackup(QStringLiteral("CLIENTEDOIS_050324_1407.fbk")));
    EXPECT_EQ(lampadas(*janela), QStringLiteral("0111"));
    EXPECT_EQ(dialogos(), QStringList{avisoProblemas(
                              {QStringLiteral("- Mídia utilizada (Disco Fixo) não atende as "
                                              "exigências. A Mídia deve ser PEN DRIVE,CD-R,CD-RW, "
                                              "DVD-R ou DVD-RW.")})});

    esquecerDialogos();
    // The same file on a removable drive passes all four items and is recorded.
    m_tipo = TipoUnidade::Removivel;
    validar(*janela, arquivoBackup(QStringLiteral("CLIENTEDOIS_050324_1407.fbk")));
    EXPECT_EQ(lampadas(*janela), QStringLiteral("1111"));
    EXPECT_EQ(dialogos(), QStringList{kSucesso});
    EXPECT_EQ(validacoes().size(), 1);
}

TEST_F(ValidacaoTeste, AcceptingEveryMediumTakesExactlyS)
{
    TSistema& sistema = m_sessao.sistema();
    auto janela = abrir();
    m_tipo = TipoUnidade::Rede;
    const QString arquivo = arquivoBackup(QStringLiteral("ACMELTDA_050324_1407.fbk"));

    // With "N" the network drive stays rejected: the media lamp is off and nothing is written.
    sistema.GravarParametro(QStringLiteral("VALIDA_BACKUP"), QStringLiteral("ACEITAR_TODAS_MIDIAS"),
                            QStringLiteral("N"));
    validar(*janela, arquivo);
    EXPECT_EQ(lampadas(*janela), QStringLiteral("0111"));
    EXPECT_TRUE(validacoes().isEmpty());

    esquecerDialogos();
    // With "S" the same file on the same network drive passes, without opening a new window.
    sistema.GravarParametro(QStringLiteral("VALIDA_BACKUP"), QStringLiteral("ACEITAR_TODAS_MIDIAS"),
                            QStringLiteral("S"));
    validar(*janela, arquivo);
    EXPECT_EQ(lampadas(*janela), QStringLiteral("1111"));
    EXPECT_EQ(dialogos(), QStringList{kSucesso});
    EXPECT_EQ(validacoes().size(), 1);
}

TEST_F(ValidacaoTeste, CounterIsRefreshedAfterEveryValidation)
{
    // The last validated backup is Friday 18:00 and the window opens on Monday at 09:00, which
    // gives "00".
    ultimoValidado(QDateTime(QDate(2024, 3, 8), QTime(18, 0)));
    m_servidor = QDateTime(QDate(2024, 3, 11), QTime(9, 0));
    auto janela = abrir();
    EXPECT_EQ(dias(*janela), QStringLiteral("00"));

    // A week later a failing validation still shows the count of that moment.
    m_servidor = QDateTime(QDate(2024, 3, 19), QTime(19, 0));
    // A .zip fails the file type item. The counter is recounted anyway: from Friday 18:00 to the
    // following Tuesday 19:00 gives "07" and picture 6.
    validar(*janela, arquivoBackup(QStringLiteral("ACMELTDA_050324_1407.zip")));
    EXPECT_EQ(dias(*janela), QStringLiteral("07"));
    EXPECT_EQ(figuraMostrada(*janela), 6);
    EXPECT_EQ(janela->DataServidorAtual(), *m_servidor);
}

// --- no file, a file that is not there, errors ---

TEST_F(ValidacaoTeste, WithoutAFileNameItAsksForOne)
{
    auto janela = abrir();
    // Clicked with an empty name: one warning, all lamps still hidden and the drive type never
    // asked, so this check comes before every item.
    componente<TNvButton>(*janela, "btnValida")->click();
    EXPECT_EQ(dialogos(),
              QStringList{QStringLiteral("Aviso|Selecione o Arquivo de Backup a ser Validado.")});
    EXPECT_EQ(lampadas(*janela), QStringLiteral("----"));
    EXPECT_TRUE(m_consultasTipo.isEmpty());
}

TEST_F(ValidacaoTeste, AFileThatIsNotThereIsNamedInAWarningAfterTheFirstThreeItems)
{
    auto janela = abrir();
    // A good validation first, so that its freshness lamp is on.
    validar(*janela, arquivoBackup(QStringLiteral("ACMELTDA_050324_1407.fbk")));
    // An ASSERT, so that the "111-" later can only come from the freshness lamp being hidden
    // again.
    ASSERT_EQ(lampadas(*janela), QStringLiteral("1111"));

    const QString ausente = naMidia(QStringLiteral("ACMELTDA_060324_1407.fbk"));
    // A folder with a backup's name counts as not found, just as a missing file does.
    QDir(m_midia.path()).mkdir(QStringLiteral("ACMELTDA_070324_1407.fbk"));
    const QString pasta = naMidia(QStringLiteral("ACMELTDA_070324_1407.fbk"));
    for (const QString& arquivo : {ausente, pasta}) {
        SCOPED_TRACE(arquivo.toStdString());
        esquecerDialogos();
        validar(*janela, arquivo);
        // The undecided item shows no lamp of the earlier file.
        EXPECT_EQ(lampadas(*janela), QStringLiteral("111-"));
        EXPECT_EQ(
            dialogos(),
            QStringList{QStringLiteral("Aviso|Arquivo de Backup não encontrado:\r\r") + arquivo});
    }
    // Neither missing file adds a row; only the first good validation is stored.
    EXPECT_EQ(validacoes().size(), 1);
}

TEST_F(ValidacaoTeste, DatabaseErrorsEndTheValidationInTheErrorReport)
{
    auto janela = abrir();
    const QString arquivo = arquivoBackup(QStringLiteral("ACMELTDA_050324_1407.fbk"));

    // Reading the parameter fails: the PARAM box, then the error report; no lamp for media.
    m_tipo = TipoUnidade::Fixo;
    // Dropped while a fixed drive is chosen, so the media item reaches the parameter read and that
    // read fails.
    conexao().executar(QStringLiteral("drop table PARAM"));
    validar(*janela, arquivo);
    EXPECT_EQ(lampadas(*janela), QStringLiteral("----"));
    // Exactly two dialogs, both errors; only the first one's text is checked.
    ASSERT_EQ(m_dialogos->gravados.size(), 2);
    EXPECT_EQ(m_dialogos->gravados[0].tipo, TipoMensagem::Erro);
    EXPECT_TRUE(
        m_dialogos->gravados[0].texto.startsWith(QStringLiteral("Erro ao abrir a tabela PARAM")));
    EXPECT_EQ(m_dialogos->gravados[1].tipo, TipoMensagem::Erro);

    // The last validated backup cannot be read: three items decided, no result, no row.
    esquecerDialogos();
    m_tipo = TipoUnidade::CdRom;
    // CdRom again, so the first three items pass before the read of the last validated backup
    // fails. The fourth lamp stays hidden and no success or warning follows.
    conexao().executar(QStringLiteral("drop table VALIDACAO_BACKUP"));
    validar(*janela, arquivo);
    EXPECT_EQ(lampadas(*janela), QStringLiteral("111-"));
    ASSERT_EQ(m_dialogos->gravados.size(), 1);
    EXPECT_EQ(m_dialogos->gravados[0].tipo, TipoMensagem::Erro);
    EXPECT_TRUE(m_dialogos->gravados[0].texto.contains(QStringLiteral("VALIDACAO_BACKUP")))
        << m_dialogos->gravados[0].texto.toStdString();
}

// --- picking the file, closing ---

TEST_F(ValidacaoTeste, BrowseButtonPicksTheFile)
{
    auto janela = abrir();
    const QString arquivo = arquivoBackup(QStringLiteral("ACMELTDA_050324_1407.fbk"));

    auto* procurar = componente<QAction>(*janela, "edtArqBotao");
    auto* edicao = componente<QLineEdit>(*janela, "edtArq");
    // The recorded file dialog returns queued answers. With the queue empty, the second pick acts
    // as a cancel.
    m_dialogos->respostasArquivo.enqueue(arquivo);
    procurar->trigger();
    EXPECT_EQ(edicao->text(), arquivo);
    ASSERT_EQ(m_dialogos->gravados.size(), 1);
    EXPECT_EQ(m_dialogos->gravados[0].genero, DialogoGravado::Genero::Arquivo);
    // For file dialogs the recorded text is the folder the dialog starts in.
    EXPECT_EQ(m_dialogos->gravados[0].texto, QDir::rootPath()); // the first pick starts at the root

    // The next one starts in the folder of the file already given; cancelling keeps it.
    procurar->trigger();
    EXPECT_EQ(edicao->text(), arquivo);
    ASSERT_EQ(m_dialogos->gravados.size(), 2);
    // The second pick starts in the folder of the file already in the edit, here the temporary
    // media folder.
    EXPECT_EQ(m_dialogos->gravados[1].texto, m_midia.path());
}

TEST_F(ValidacaoTeste, FecharClosesAndFreesTheMdiChild)
{
    QMdiArea area;
    // Registers the area so that MostrarMdi puts the window into it. It is unregistered at the
    // end, before the area is destroyed.
    definirAreaMdi(&area);
    // Ownership passes to the window's own close handling. The QPointer becomes null once the
    // window is deleted.
    QPointer<TfrmValidaBkp> janela = abrir().release();
    janela->MostrarMdi();
    ASSERT_NE(janela->subJanela(), nullptr);
    componente<TNvButton>(*janela, "btnFechar")->click();
    // No event loop runs in the test, so the pending deferred deletion is processed by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull());
    definirAreaMdi(nullptr);
}

// --- Integridade: the file against its verification record ---

namespace {

// Lowercase hex, because toHex writes lowercase. It is the form written into the record built
// below.
QString sha256Texto(const QByteArray& dados)
{
    return QString::fromLatin1(QCryptographicHash::hash(dados, QCryptographicHash::Sha256).toHex());
}

// Like arquivoBackup, but with chosen bytes and an existing path. Flushing before setting the time
// keeps closing the file from stamping it again.
void regravar(const QString& caminho, const QByteArray& dados, const QDateTime& modificado)
{
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(dados);
    ASSERT_TRUE(arquivo.flush());
    ASSERT_TRUE(arquivo.setFileTime(modificado, QFileDevice::FileModificationTime));
}

} // namespace

TEST_F(ValidacaoTeste, IntegridadeComparesTheFileWithItsVerificationRecord)
{
    // One file serves all cases. Each case deletes its ".verificacao" record and any validation
    // rows, so the cases do not affect each other.
    const QString arquivo = arquivoBackup(QStringLiteral("ACMELTDA_050324_1407.fbk"));
    // Both contents are six bytes long, so a changed file is reported with the same size and told
    // apart only by its hash.
    const QString kProblemaDifere = QStringLiteral("- Integridade: o arquivo (6 bytes, SHA-256 ");
    struct Caso
    {
        const char* nome;
        std::optional<bool> registroVerificado; // none: no record
        QByteArray conteudo;                    // the file now ("backup" when the record was made)
        QString lampadaIntegridade;             // '-' hidden, '1' on, '0' off
        QString texto;                          // in lblIntegridade
        QString problema;                       // start of the fifth problem; empty: validated
    } casos[] = {
        {"no record: the item waits for a restore verification",
         std::nullopt,
         "backup",
         "-",
         "Sem registro de verificação",
         {}},
        {"the file is what was verified", true, "backup", "1", "Confere com o registro", {}},
        {"bytes flipped after the backup", true, "bakcup", "0", "Integridade: o arquivo",
         kProblemaDifere},
        {"a record of a failed verification", false, "backup", "0",
         "a verificação da restauração deste backup falhou",
         QStringLiteral("- Integridade: a verificação da restauração deste backup falhou: ")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        conexao().executar(QStringLiteral("delete from VALIDACAO_BACKUP"));
        esquecerDialogos();
        // The record sits next to the backup as a ".verificacao" file; deleting it gives the case
        // without a record.
        QFile::remove(arquivo + QStringLiteral(".verificacao"));
        regravar(arquivo, "backup", kModificado);
        if (caso.registroVerificado) {
            RegistroVerificacao registro;
            registro.tamanho = 6;
            registro.sha256 = sha256Texto("backup");
            registro.verificado = *caso.registroVerificado;
            registro.motivo = registro.verificado ? QString() : QStringLiteral("gbak: ERROR");
            // The record always describes "backup" and is written before the content is replaced.
            // For "bakcup" the size still matches but the hash does not, so the lamp goes off and
            // the fifth problem appears.
            registro.gravar(arquivo);
        }
        regravar(arquivo, caso.conteudo, kModificado);

        // A new window for each case, so no lamp or label carries over.
        auto janela = abrir();
        validar(*janela, arquivo);
        // The Part's four items are decided as before.
        EXPECT_EQ(lampadas(*janela), QStringLiteral("1111"));
        const auto* lampada = janela->findChild<Lampada*>(QStringLiteral("chkIntegridade"));
        ASSERT_NE(lampada, nullptr);
        // The same '-', '1', '0' encoding that lampadas uses.
        const QString estado = !lampada->isVisibleTo(janela.get()) ? QStringLiteral("-")
                               : lampada->ligada()                 ? QStringLiteral("1")
                                                                   : QStringLiteral("0");
        EXPECT_EQ(estado, caso.lampadaIntegridade);
        EXPECT_TRUE(janela->lblIntegridade->text().contains(caso.texto))
            << janela->lblIntegridade->text().toStdString();
        // An empty problem means the validation passes: the success dialog and one row. Without a
        // record the lamp stays hidden and the validation still passes.
        if (caso.problema.isEmpty()) {
            EXPECT_EQ(dialogos(), QStringList{kSucesso});
            EXPECT_EQ(validacoes().size(), 1);
        } else {
            const QStringList vistos = dialogos();
            ASSERT_EQ(vistos.size(), 1);
            EXPECT_TRUE(vistos[0].startsWith(QStringLiteral("Aviso|") + kCabecalho));
            EXPECT_TRUE(vistos[0].contains(QStringLiteral("\r\r ") + caso.problema))
                << vistos[0].toStdString();
            // Any Integridade problem stops the row from being written, even though the other four
            // items passed.
            EXPECT_TRUE(validacoes().isEmpty());
        }
    }
}

TEST_F(ValidacaoTeste, AFileWithoutARecordCanBeVerifiedByARestore)
{
    BancoTeste bancos;
    // A real main database, backed up with gbak into the media folder, so the restore verification
    // has a genuine file to work with.
    const QString banco = bancos.criarPrincipal(QStringLiteral("ORIGEM.FDB"), true);
    const QString backup = naMidia(QStringLiteral("ACMELTDA_050324_1407.fbk"));
    QProcess gbak;
    gbak.start(QStringLiteral("gbak"), {QStringLiteral("-b"), banco, backup});
    // gbak gets two minutes; a timeout or a nonzero exit ends the test here.
    ASSERT_TRUE(gbak.waitForFinished(120000));
    ASSERT_EQ(gbak.exitCode(), 0);

    auto janela = abrir();
    // Only the name is set; no validation runs before the restore verification.
    janela->edtArq->setText(backup);
    janela->btnVerificarRestauracao->click();
    EXPECT_EQ(dialogos(),
              QStringList{QStringLiteral("Informacao|Backup restaurado e validado com sucesso.")});
    EXPECT_TRUE(janela->chkIntegridade->isVisibleTo(janela.get()));
    EXPECT_TRUE(janela->chkIntegridade->ligada());
    RegistroVerificacao registro;
    // The restore verification leaves a record next to the file, marked verified and with table
    // and row counts above zero.
    ASSERT_TRUE(RegistroVerificacao::ler(backup, registro));
    EXPECT_TRUE(registro.verificado);
    EXPECT_GT(registro.tabelas, 0);
    EXPECT_GT(registro.registros, 0);

    // Damaged afterwards: the Integridade item of the next validation catches it, and so does a
    // new restore verification.
    {
        QFile arquivo(backup);
        ASSERT_TRUE(arquivo.open(QIODevice::ReadWrite));
        ASSERT_TRUE(arquivo.seek(arquivo.size() / 2));
        // 4096 bytes are overwritten from the middle of the file. The scope closes it before the
        // next validation reads it.
        arquivo.write(QByteArray(4096, char(0xFF)));
    }
    esquecerDialogos();
    validar(*janela, backup);
    EXPECT_FALSE(janela->chkIntegridade->ligada());
    ASSERT_EQ(dialogos().size(), 1);
    EXPECT_TRUE(dialogos()[0].contains(QStringLiteral("- Integridade: o arquivo")));
    esquecerDialogos();
    // With the record deleted, the warning that follows comes from the restore itself, and its
    // text names gbak -c.
    QFile::remove(backup + QStringLiteral(".verificacao"));
    janela->btnVerificarRestauracao->click();
    ASSERT_EQ(dialogos().size(), 1);
    EXPECT_TRUE(dialogos()[0].startsWith(
        QStringLiteral("Aviso|A verificação da restauração falhou:\r\rA restauração (gbak -c)")))
        << dialogos()[0].toStdString();
    EXPECT_FALSE(janela->chkIntegridade->ligada());
}
