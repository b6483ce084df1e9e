// The composer window "Enviar Email" on the demo database, sending to the loopback SMTP server.
#include "email/TfrmEnviarEmailPadrao.h"

#include "ServidorSmtpTeste.h"
#include "config/TSistema.h"
#include "data/TCampo.h"
#include "data/TNvClientDataSet.h"
#include "email/EditorHtml.h"
#include "support/GravadorDialogos.h"
#include "support/SessaoTeste.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace zelt;
using namespace zelt::teste;

namespace {

const QByteArray kPng =
    QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489");

// The fixture gives each test a demo session, a recorder for dialogs and a temporary directory.
// Certificates for the loopback SMTP server are made once per suite.
class JanelaEmailTeste : public ::testing::Test
{
protected:
    static inline std::unique_ptr<CertificadosTeste> s_certificados;
    static void SetUpTestSuite() { s_certificados = std::make_unique<CertificadosTeste>(); }
    static void TearDownTestSuite() { s_certificados.reset(); }

    SessaoTeste m_sessao{true};
    DialogosGravados m_dialogos;
    QTemporaryDir m_dir;

    // Shows the window and runs pending events once, so it is visible and laid out before a test
    // clicks anything.
    std::unique_ptr<TfrmEnviarEmailPadrao> abrir()
    {
        auto janela = std::make_unique<TfrmEnviarEmailPadrao>();
        janela->show();
        QCoreApplication::processEvents();
        return janela;
    }

    // Walks the address dataset from First to Eof and returns (address, kind) pairs in the
    // dataset's own order. It leaves the cursor past the last row, so a test that acts on the
    // current row must call First again.
    QList<std::pair<QString, QString>> enderecos(TfrmEnviarEmailPadrao& janela)
    {
        QList<std::pair<QString, QString>> lista;
        TNvClientDataSet* cds = janela.cdsEnderecos();
        cds->First();
        while (!cds->Eof()) {
            lista.append({cds->FieldByName(QStringLiteral("ENDERECO"))->AsString(),
                          cds->FieldByName(QStringLiteral("TIPO"))->AsString()});
            cds->Next();
        }
        return lista;
    }

    // Returns the text of every recorded dialog and clears the record, so each check sees only the
    // dialogs raised by its own step.
    QStringList avisos()
    {
        QStringList lista;
        for (const DialogoGravado& d : m_dialogos->gravados)
            lista << d.texto;
        m_dialogos->gravados.clear();
        return lista;
    }

    QString criar(const QString& nome, const QByteArray& conteudo)
    {
        const QString caminho = QDir(m_dir.path()).filePath(nome);
        QFile arquivo(caminho);
        EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(conteudo);
        return caminho;
    }

    // The SMTP group pointed at the loopback server, trusting the test CA.
    void configurarSmtp(int porta)
    {
        // Writes the SMTP group through TSistema: loopback host, the server's port, authentication
        // on and SSL "N", which suits the STARTTLS-mode server used with it.
        TSistema& s = m_sessao.sistema();
        const QList<std::pair<const char*, QString>> valores{
            {"HOST", QStringLiteral("127.0.0.1")},
            {"PORTA", QString::number(porta)},
            {"USUARIO", QStringLiteral("vendas")},
            {"EMAIL_REMETENTE", QStringLiteral("vendas@acme.example.com")},
            {"NOME_REMETENTE", QStringLiteral("Acme Calçados")},
            {"SSL", QStringLiteral("N")},
            {"AUTENTICAR", QStringLiteral("1")}};
        for (const auto& [nome, valor] : valores)
            s.GravarParametro(QStringLiteral("SMTP"), QString::fromLatin1(nome), valor);
        // The CA path goes into an [EMAIL] section appended to Parametros.ini. The leading newline
        // keeps the section header on its own line even if the file does not end in one.
        QFile ini(m_sessao.instalacao().arquivo(QStringLiteral("Parametros.ini")));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write("\n[EMAIL]\nCERTIFICADOS=" + s_certificados->ca.toUtf8() + "\n");
    }

    // Returns at once when no send is running, and otherwise waits up to 30 seconds for
    // envioTerminado. Checking enviando first matters: a send that already finished emitted the
    // signal before the spy existed, and waiting for it would time out.
    static bool esperarFim(TfrmEnviarEmailPadrao& janela)
    {
        if (!janela.enviando())
            return true;
        QSignalSpy fim(&janela, &TfrmEnviarEmailPadrao::envioTerminado);
        return fim.wait(30000);
    }
};

} // namespace

TEST_F(JanelaEmailTeste, TheWindowAsTheSuiteNamesIt)
{
    // Checked right after opening, before any interaction: the first tab is current and SMTP is
    // already selected.
    auto janela = abrir();
    EXPECT_EQ(janela->objectName(), QStringLiteral("frmEnviarEmailPadrao"));
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Enviar Email"));
    EXPECT_EQ(janela->pcPrincipal->tabText(0), QStringLiteral("Enviar Para"));
    EXPECT_EQ(janela->pcPrincipal->tabText(1), QStringLiteral("Email"));
    EXPECT_EQ(janela->pcPrincipal->currentIndex(), 0);
    EXPECT_EQ(janela->DBGrid1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Endereço"));
    EXPECT_EQ(janela->DBGrid1->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Tipo"));
    EXPECT_EQ(janela->DBGrid1->columnWidth(0), 479);
    EXPECT_EQ(janela->cbSomenteComEmail->text(), QStringLiteral("Selecionar Todos com Endereço de Email"));
    EXPECT_EQ(janela->btnEnviar->text(), QStringLiteral("Enviar Emails"));
    EXPECT_TRUE(janela->rbSmtp->isChecked());
    EXPECT_EQ(janela->edSenha->echoMode(), QLineEdit::Password);
}

TEST_F(JanelaEmailTeste, TheAddressListKeepsEachAddressOnceInLowerCase)
{
    auto janela = abrir();
    // Addresses are stored in lower case, so the same address in another case is a duplicate and
    // is refused, even with another kind. An empty address is refused too, and none of these three
    // raise a dialog.
    EXPECT_TRUE(janela->AdicionarEndereco(QStringLiteral("Fulano@Acme.COM"), QStringLiteral("Manual")));
    EXPECT_FALSE(janela->AdicionarEndereco(QStringLiteral("fulano@acme.com"), QStringLiteral("Cliente")));
    EXPECT_FALSE(janela->AdicionarEndereco(QString(), QStringLiteral("Manual")));
    EXPECT_TRUE(avisos().isEmpty());

    // A second header riding on a line break is refused with the reason, nothing added.
    EXPECT_FALSE(janela->AdicionarEndereco(QStringLiteral("a@b.com\r\nBcc: todos@acme.com"),
                                           QStringLiteral("Manual")));
    // The line-break refusal is the one case here that explains itself in a dialog.
    const QStringList recusas = avisos();
    ASSERT_EQ(recusas.size(), 1);
    EXPECT_TRUE(recusas.first().contains(QStringLiteral("quebra de linha")));

    // "Manual" asks for the address.
    m_dialogos->respostasTexto.enqueue(QStringLiteral("  Beltrano@Acme.com "));
    janela->btManual->click();
    // One recorded dialog: the input prompt itself, titled "Digite o Email".
    ASSERT_EQ(m_dialogos->gravados.size(), 1);
    EXPECT_EQ(m_dialogos->gravados.first().titulo, QStringLiteral("Digite o Email"));
    // Clears that record, so the later empty check sees only new dialogs.
    avisos();

    // Every customer with an address, once, in lower case; empty and null addresses add nothing.
    janela->cbSomenteComEmail->setChecked(true);
    // With the box ticked, the customer button adds every customer that has an address and then
    // unticks the box. The expected list shows two customers from the demo data.
    janela->btCliente->click();
    EXPECT_FALSE(janela->cbSomenteComEmail->isChecked());
    // The searches of the other buttons: the chosen row's address, with the button's kind.
    QStringList titulos;
    // Takes the place of the search dialog. It records each title, answers the representative
    // search with a mixed-case address and cancels any other search.
    janela->pesquisar = [&](const DefinicaoPesquisa& d) -> std::optional<QString> {
        titulos << d.titulo;
        if (d.titulo == QStringLiteral("Pesquisa por Representante"))
            return QStringLiteral("Ana@APS.example.com");
        return std::nullopt; // cancelled
    };
    janela->btRepresentante->click();
    // The supplier search is cancelled, so it adds nothing.
    janela->btFornecedor->click();
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("Pesquisa por Representante"),
                                    QStringLiteral("Procura por Fornecedor")}));
    // The list comes back sorted by address, not in insertion order. Each kind is the one of the
    // button or call that added the address.
    const QList<std::pair<QString, QString>> esperado{
        {QStringLiteral("ana@aps.example.com"), QStringLiteral("Representante")},
        {QStringLiteral("beltrano@acme.com"), QStringLiteral("Manual")},
        {QStringLiteral("compras@aurora.example.com"), QStringLiteral("Cliente")},
        {QStringLiteral("contato@saojoao.example.com"), QStringLiteral("Cliente")},
        {QStringLiteral("fulano@acme.com"), QStringLiteral("Manual")}};
    EXPECT_EQ(enderecos(*janela), esperado);

    // Every supplier at once; then the current row removed.
    janela->cbSomenteComEmail->setChecked(true);
    // Ticked again, the supplier button adds suppliers in bulk, and the list grows from five to
    // seven.
    janela->btFornecedor->click();
    EXPECT_EQ(enderecos(*janela).size(), 7);
    janela->cdsEnderecos()->First();
    janela->btExcluirEndereco->click();
    EXPECT_EQ(enderecos(*janela).first().first, QStringLiteral("beltrano@acme.com"));
    EXPECT_TRUE(avisos().isEmpty());
}

TEST_F(JanelaEmailTeste, TheSearchWindowGivesTheChosenRowsAddress)
{
    // Built directly from the supplier definition on the session's main connection; the demo holds
    // three suppliers.
    PesquisaEmail pesquisa(DefinicaoPesquisa::fornecedores(), m_sessao.sistema().ConexaoPrincipal);
    EXPECT_EQ(pesquisa.windowTitle(), QStringLiteral("Procura por Fornecedor"));
    EXPECT_EQ(pesquisa.grade()->model()->rowCount(), 3);
    EXPECT_EQ(pesquisa.grade()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Fornecedor"));
    // The filter narrows the grid to one row, and emailAtual reads that row's address.
    pesquisa.filtro()->setText(QStringLiteral("SOLADOS"));
    EXPECT_EQ(pesquisa.grade()->model()->rowCount(), 1);
    EXPECT_EQ(pesquisa.emailAtual(), QStringLiteral("pedidos@solados.example.com"));
    // escolher blocks in the dialog's own loop, so the accept is queued on a zero timer and runs
    // from inside that loop. Accepting gives the address; rejecting gives nullopt.
    QTimer::singleShot(0, &pesquisa, [&] { pesquisa.accept(); });
    EXPECT_EQ(pesquisa.escolher(), std::optional<QString>(QStringLiteral("pedidos@solados.example.com")));
    QTimer::singleShot(0, &pesquisa, [&] { pesquisa.reject(); });
    EXPECT_EQ(pesquisa.escolher(), std::nullopt);
}

TEST_F(JanelaEmailTeste, TheChecksComeInOrderAndEachStopsTheSend)
{
    auto janela = abrir();
    // Each attempt must leave the window idle, with the button enabled and showing its usual text.
    // It returns the dialogs the attempt raised.
    const auto tentar = [&] {
        janela->btnEnviar->click();
        EXPECT_FALSE(janela->enviando());
        EXPECT_TRUE(janela->btnEnviar->isEnabled());
        EXPECT_EQ(janela->btnEnviar->text(), QStringLiteral("Enviar Emails"));
        return avisos();
    };
    // A password of spaces only counts as no password.
    janela->edSenha->setText(QStringLiteral("   "));
    // The checks run in this order: password, recipients, subject, line breaks in the subject, the
    // attachment file, then the port. Each one stops the send after a single dialog.
    EXPECT_EQ(tentar(), QStringList{QStringLiteral("Informe a Senha do SMTP.")});
    janela->edSenha->setText(QStringLiteral("s3nha-do-smtp"));
    EXPECT_EQ(tentar(), QStringList{QStringLiteral("O campo Enviar Para deve ser preenchido!")});
    janela->AdicionarEndereco(QStringLiteral("a@exemplo.com"), QStringLiteral("Manual"));
    EXPECT_EQ(tentar(), QStringList{QStringLiteral("O campo Assunto deve ser preenchido!")});
    janela->edAssunto->setText(QStringLiteral("Oi\r\nBcc: todos@acme.com"));
    const QStringList injecao = tentar();
    ASSERT_EQ(injecao.size(), 1);
    EXPECT_TRUE(injecao.first().contains(QStringLiteral("Assunto")));
    janela->edAssunto->setText(QStringLiteral("Relatório"));
    // A quoted path to a missing file; the dialog must name the path.
    janela->feArquivo->setText(QStringLiteral("\"/nao/existe/export.pdf\""));
    const QStringList semAnexo = tentar();
    ASSERT_EQ(semAnexo.size(), 1);
    EXPECT_TRUE(semAnexo.first().contains(QStringLiteral("/nao/existe/export.pdf")));
    janela->feArquivo->clear();
    // A port that is not a whole number stops the send with the reason.
    m_sessao.sistema().GravarParametro(QStringLiteral("SMTP"), QStringLiteral("PORTA"),
                                       QStringLiteral("vinte e cinco"));
    m_sessao.sistema().GravarParametro(QStringLiteral("SMTP"), QStringLiteral("AUTENTICAR"),
                                       QStringLiteral("1"));
    // The message names the PORTA parameter, so the setting at fault can be found.
    const QStringList porta = tentar();
    ASSERT_EQ(porta.size(), 1);
    EXPECT_TRUE(porta.first().contains(QStringLiteral("PORTA"))) << porta.first().toStdString();

    // With a Gmail API refresh token the password is not asked for.
    m_sessao.instalacao().escreverSegredos("[Gmail]\nREFRESH_TOKEN=1//token\n");
    janela->edSenha->clear();
    // A second window is opened after the secrets hold a refresh token, and its password is
    // cleared. Its first refusal is still the missing recipients, so the password check was
    // skipped. Its address list also starts empty, apart from the first window's.
    auto outra = abrir();
    outra->edSenha->clear();
    // value(0) gives an empty string when no dialog was raised, so a missing dialog fails the
    // comparison instead of crashing.
    EXPECT_EQ(QStringList{[&] {
                  outra->btnEnviar->click();
                  return avisos().value(0);
              }()},
              QStringList{QStringLiteral("O campo Enviar Para deve ser preenchido!")});
}

TEST_F(JanelaEmailTeste, ASendThroughSmtpLogsEachRecipientAndTheMessagesArriveWhole)
{
    ASSERT_TRUE(s_certificados->ok);
    // The third argument is a recipient that this test expects the server to refuse, while a and c
    // get through.
    ServidorSmtp servidor(*s_certificados, QStringLiteral("starttls"), QStringLiteral("b@exemplo.com"));
    ASSERT_GT(servidor.porta, 0);
    configurarSmtp(servidor.porta);
    // The SMTP password comes from the secrets file, and the window shows it when opened, as the
    // next check confirms.
    m_sessao.instalacao().escreverSegredos("[Email]\nSENHA_SMTP=s3nha-do-smtp\n");
    auto janela = abrir();
    EXPECT_EQ(janela->edSenha->text(), QStringLiteral("s3nha-do-smtp")) << "the stored password, masked";
    for (const char* e : {"a@exemplo.com", "b@exemplo.com", "c@exemplo.com"})
        janela->AdicionarEndereco(QString::fromLatin1(e), QStringLiteral("Manual"));
    janela->edAssunto->setText(QStringLiteral("Enviar Relatório"));
    // The picture is a local file, so it is expected to travel as an embedded image part.
    janela->DefinirCorpoHtml(QStringLiteral("<p>Relatório em Anexo...</p><p><img src=\"%1\"></p>")
                                 .arg(criar(QStringLiteral("logo.png"), kPng)));
    EXPECT_TRUE(janela->ObterCorpoHtml().contains(QStringLiteral("Relatório em Anexo...")));
    // ObterCorpoHtml returns the body's content without a body element.
    EXPECT_FALSE(janela->ObterCorpoHtml().contains(QStringLiteral("<body")));
    janela->feArquivo->setText(criar(QStringLiteral("export.pdf"), "%PDF-1.4 relatorio"));

    // The send runs in the background. Right after the click, the window reports enviando, the
    // button is disabled and it reads "Aguarde...".
    janela->btnEnviar->click();
    EXPECT_TRUE(janela->enviando());
    EXPECT_FALSE(janela->btnEnviar->isEnabled());
    EXPECT_EQ(janela->btnEnviar->text(), QStringLiteral("Aguarde..."));
    ASSERT_TRUE(esperarFim(*janela));
    EXPECT_TRUE(janela->btnEnviar->isEnabled());
    EXPECT_EQ(janela->btnEnviar->text(), QStringLiteral("Enviar Emails"));
    // Three recipients with one refused gives two sent.
    EXPECT_EQ(janela->ultimoResultado().enviados, 2);

    // Each recipient gets its own indented log line, whether the send succeeded or failed.
    const QStringList log = janela->mmLog->toPlainText().split(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("   Email enviado com sucesso para a@exemplo.com")));
    EXPECT_TRUE(log.contains(QStringLiteral("   Falha no envio para b@exemplo.com")));
    EXPECT_TRUE(log.contains(QStringLiteral("   Email enviado com sucesso para c@exemplo.com")));
    EXPECT_TRUE(avisos().isEmpty()) << "a failure of one recipient is in the log, not a dialog";

    ASSERT_EQ(servidor.mensagens().size(), 2);
    // The first stored file is a's message. Parsing it checks the subject, the sender name from
    // NOME_REMETENTE, the single To, and the picture and PDF parts.
    const QJsonObject lida = lerMensagemComPython(servidor.conteudo(QStringLiteral("001.eml")));
    EXPECT_EQ(lida[QStringLiteral("assunto")].toString(), QStringLiteral("Enviar Relatório"));
    EXPECT_EQ(lida[QStringLiteral("de_nome")].toString(), QStringLiteral("Acme Calçados"));
    EXPECT_EQ(lida[QStringLiteral("para")].toString(), QStringLiteral("a@exemplo.com"));
    QStringList tipos;
    for (const QJsonValue& v : lida[QStringLiteral("partes")].toArray())
        tipos << v.toObject()[QStringLiteral("tipo")].toString();
    EXPECT_TRUE(tipos.contains(QStringLiteral("image/png")));
    EXPECT_TRUE(tipos.contains(QStringLiteral("application/pdf")));
}

TEST_F(JanelaEmailTeste, TheDesktopMailCountsOnlyWhatWentAndListsTheRestInErrosEmail)
{
    ASSERT_TRUE(s_certificados->ok);
    ServidorSmtp servidor(*s_certificados, QStringLiteral("starttls"), QStringLiteral("b@exemplo.com"));
    ASSERT_GT(servidor.porta, 0);
    configurarSmtp(servidor.porta);
    // The path returned by sendmailDeTeste is appended as SENDMAIL and lands in the [EMAIL]
    // section that configurarSmtp appended last.
    const QString programa = sendmailDeTeste(m_dir.path(), *s_certificados, servidor.porta);
    QFile ini(m_sessao.instalacao().arquivo(QStringLiteral("Parametros.ini")));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write("SENDMAIL=" + programa.toUtf8() + "\n");
    ini.close();

    auto janela = abrir();
    janela->rbOutlook->setChecked(true);
    janela->edSenha->setText(QStringLiteral("x")); // asked for whatever the transport
    for (const char* e : {"a@exemplo.com", "b@exemplo.com"})
        janela->AdicionarEndereco(QString::fromLatin1(e), QStringLiteral("Manual"));
    janela->edAssunto->setText(QStringLiteral("Enviar Relatório"));
    janela->DefinirCorpoHtml(QStringLiteral("<p>Relatório em Anexo...</p>"));
    janela->btnEnviar->click();
    ASSERT_TRUE(esperarFim(*janela));
    // One dialog reports the count of messages that went out: one of the two.
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("1 E-mails enviados.")});
    // cdsOutlook still holds both recipients, so its record count is not the sent count.
    EXPECT_EQ(janela->cdsOutlook()->RecordCount(), 2);
    QFile erros(m_sessao.instalacao().arquivo(QStringLiteral("ErrosEmail.txt")));
    ASSERT_TRUE(erros.open(QIODevice::ReadOnly));
    // The refused address is listed in ErrosEmail.txt, one address per line.
    EXPECT_EQ(erros.readAll(), QByteArray("b@exemplo.com\n"));
    ASSERT_EQ(servidor.mensagens().size(), 1);
}

TEST_F(JanelaEmailTeste, TheEditorCommandsChangeTheDocument)
{
    auto janela = abrir();
    EditorHtml* e = janela->editor;
    e->DefinirHtml(QStringLiteral("<p>texto</p>"));
    // Selecting the whole document makes every command below apply to all of the text.
    QTextCursor cursor = e->editor()->textCursor();
    cursor.select(QTextCursor::Document);
    e->editor()->setTextCursor(cursor);
    e->Negrito();
    e->Italico();
    e->Sublinhado();
    // escolherCor takes the place of the colour dialog; answering red applies red.
    e->escolherCor = [] { return std::optional<QColor>(QColor(255, 0, 0)); };
    e->CorDoTexto();
    // Size 5 comes out as 18pt in the HTML, and the combo's fourth entry, "Maior", carries the
    // value 5.
    e->Tamanho(5);
    e->Alinhar(Qt::AlignHCenter);
    e->ListaNumerada();
    const QString html = janela->ObterCorpoHtml();
    EXPECT_TRUE(html.contains(QStringLiteral("font-weight:700"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("font-style:italic")));
    EXPECT_TRUE(html.contains(QStringLiteral("text-decoration: underline")));
    EXPECT_TRUE(html.contains(QStringLiteral("color:#ff0000")));
    EXPECT_TRUE(html.contains(QStringLiteral("font-size:18pt"))) << "\"Maior\" is HTML size 5";
    EXPECT_TRUE(html.contains(QStringLiteral("<ol")));
    EXPECT_EQ(e->ComboSize()->itemText(3), QStringLiteral("Maior"));
    EXPECT_EQ(e->ComboSize()->itemData(3).toInt(), 5);
    // A cancelled colour dialog changes nothing.
    e->escolherCor = [] { return std::optional<QColor>(); };
    e->CorDoTexto();
    EXPECT_EQ(janela->ObterCorpoHtml(), html);
    // A second call removes the numbered list, so the command toggles.
    e->ListaNumerada();
    EXPECT_FALSE(janela->ObterCorpoHtml().contains(QStringLiteral("<ol")));
}
