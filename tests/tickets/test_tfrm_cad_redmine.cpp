// The ticket entry window against the real tracker and the maker's services peer: a ticket with
// the window's picture and two files read back through the tracker's interface, a requester
// proven by the mail service's code and created on the tracker, and sends that fail.
#include "tickets/ApiRedmine.h"
#include "tickets/JsonTicket.h"
#include "tickets/TfrmCadRedmine.h"
#include "tickets/TicketRedmine.h"
#include "widgets/TNvButton.h"

#include "JanelasTeste.h"
#include "RedmineTeste.h"
#include "support/GravadorDialogos.h"
#include "support/PastaInstalacaoTeste.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gmock/gmock.h>

using namespace zelt;
using namespace zelt::teste;

namespace {

struct Solicitante
{
    DadosSolicitante dados;
    // Counts every call to gravar, whether or not anything changed.
    int gravacoes = 0;

    FonteSolicitante fonte()
    {
        FonteSolicitante f;
        f.ler = [this](const QString&) { return dados; };
        // Returns true only when the full name or the e-mail differs from what is stored. The new
        // data replaces the old and the call is counted either way.
        f.gravar = [this](const QString&, const DadosSolicitante& d) {
            const bool mudou = d.nomeCompleto != dados.nomeCompleto || d.email != dados.email;
            dados = d;
            ++gravacoes;
            return mudou;
        };
        return f;
    }
};

// The program's window the ticket is opened from.
struct JanelaDona
{
    QWidget janela;
    // The object name is what the ticket later reports as "Formulário: frmBackup". The window is
    // shown so that a picture of it can be taken at this size.
    JanelaDona(int largura, int altura)
    {
        janela.setObjectName(QStringLiteral("frmBackup"));
        janela.resize(largura, altura);
        janela.show();
    }
};

// Writes the bytes to a file of that name inside the temporary folder and returns its full path.
// The QFile closes as the function returns, so the data is on disk before the caller uses the
// path.
QString criarArquivo(const QTemporaryDir& dir, const QString& nome, const QByteArray& bytes)
{
    QFile f(dir.filePath(nome));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

// Gathers the text of every recorded dialog in the order shown, for failure messages and for
// searching.
QStringList textos(const GravadorDialogos& g)
{
    QStringList t;
    for (const DialogoGravado& d : g.gravados)
        t << d.texto;
    return t;
}

} // namespace

TEST(TfrmCadRedmine, ATicketWithThePictureAndTwoFilesReachesTheTracker)
{
    AmbienteTickets amb;
    EXIGIR_AMBIENTE(amb);
    PastaInstalacaoTeste pasta;
    // Recorded dialogs: gravados holds what was shown, last one last. The respostas queues answer
    // the file and message dialogs in the order they are asked.
    DialogosGravados dialogos;
    JanelaDona dona(1200, 800);
    Solicitante s{{QStringLiteral("Fulano de Tal"), QStringLiteral("fulano@acme.com.br")}};
    // The ampersand and the trailing space must come back unchanged in the company field read from
    // the tracker further down.
    const QString empresa = unico(QStringLiteral("ACME & FILHOS "));
    // The screen path is given with ampersand accelerators, which the window strips, as the check
    // on CaminhoTela shows.
    TfrmCadRedmine w(&dona.janela, empresa, QStringLiteral("JOAO"), QStringLiteral("TfrmPrincipal"),
                     QStringLiteral("&Sistema > &Backup"), amb.configuracao(), s.fonte());
    // The picture is of the program's window, at most 900 wide.
    ASSERT_FALSE(w.CaminhoImagem().isEmpty());
    // The picture keeps the window's proportions: 1200 by 800 scaled to a width of 900 gives 800 ×
    // 900 / 1200 = 600. The 800 by 600 owner in the next test is kept as it is.
    EXPECT_EQ(QImage(w.CaminhoImagem()).size(), QSize(900, 600));

    w.show();
    // The send button comes on only after the window's startup work, so the test waits for it
    // instead of acting at once. The requester id found then is the one later checked as the
    // ticket's watcher.
    ASSERT_TRUE(esperarAte([&] { return w.btAddTarefaRedmine->isEnabled(); }));
    EXPECT_EQ(w.edNomeCompleto->text(), QStringLiteral("Fulano de Tal"));
    EXPECT_EQ(w.IdRedmine(), 30);
    EXPECT_EQ(w.CaminhoTela, QStringLiteral("Sistema > Backup"));

    QTemporaryDir dir;
    // 18 bytes, the exact length of the literal, so no terminating zero is sent.
    const QByteArray pdf("%PDF-1.4 relatorio", 18);
    // One MiB is accepted by the tracker. The 2100 KiB file in the third test is refused.
    const QByteArray dados(1024 * 1024, 'd');
    // The file dialog that btAddAnexo opens takes this queued path. The accented name with a space
    // reaches the tracker as "RelatorioMarco.pdf".
    dialogos->respostasArquivo.enqueue(
        criarArquivo(dir, QStringLiteral("Relatório Março.pdf"), pdf));
    w.btAddAnexo->click();
    w.AdicionarAnexo(criarArquivo(dir, QStringLiteral("dados.csv"), dados));
    // The same path added twice leaves a single entry, so the count stays at two.
    w.AdicionarAnexo(dir.filePath(QStringLiteral("dados.csv"))); // once only
    ASSERT_EQ(w.Anexos().size(), 2);
    w.dbTitulo->setText(QStringLiteral("Erro ao gravar backup"));
    w.dbDescricao->setPlainText(QStringLiteral("Linha 1\nLinha 2"));
    // With this box checked, the picture is sent as a third attachment, ImgForm.jpg, and
    // referenced at the end of the description.
    w.cbEnviarImgTela->setChecked(true);
    w.btAddTarefaRedmine->click();
    // The send runs as background work. esperarTrabalho waits for that work to end.
    EXPECT_FALSE(w.btAddTarefaRedmine->isEnabled()); // while it is sent
    ASSERT_TRUE(esperarTrabalho(w.trabalho()));
    // If no ticket was created, the failure message lists every dialog text, separated by bars.
    ASSERT_GT(w.TicketEnviado(), 0) << textos(*dialogos).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialogos->gravados.last().texto,
              QStringLiteral("Chamado #%1 criado com Sucesso.").arg(w.TicketEnviado()));
    // After a successful send, both buttons stay off.
    EXPECT_FALSE(w.btAddTarefaRedmine->isEnabled());
    EXPECT_FALSE(w.btAddAnexo->isEnabled());

    const ConfiguracaoTickets c = amb.configuracao();
    // Reads the ticket back with a separate client built from the same settings as the window's.
    const ApiRedmine api(c.urlRedmine, c.chaveApi, c.http);
    const QJsonObject issue =
        objetoJson(api.obter(QStringLiteral("/issues/%1.json").arg(w.TicketEnviado()),
                             {{QStringLiteral("include"), QStringLiteral("attachments,watchers")}},
                             QStringLiteral("t"))
                       .value(QStringLiteral("issue")));
    EXPECT_EQ(textoJson(issue.value(QStringLiteral("subject"))),
              QStringLiteral("Erro ao gravar backup"));
    // The tracker stores line ends as CR LF: the CR the ticket sent are all there.
    const QString descricao =
        textoJson(issue.value(QStringLiteral("description"))).remove(QLatin1Char('\n'));
    // Layout of the description: the requester comes first, then the screen path, then the form,
    // then the typed text, and the picture reference comes last.
    EXPECT_THAT(descricao.toStdString(), ::testing::StartsWith("Solicitante: Fulano de Tal\r"));
    EXPECT_THAT(descricao.toStdString(),
                ::testing::HasSubstr("Caminho da Tela: Sistema > Backup\r"));
    EXPECT_THAT(descricao.toStdString(), ::testing::HasSubstr("Formulário: frmBackup\r"));
    EXPECT_THAT(descricao.toStdString(), ::testing::HasSubstr("Linha 1\rLinha 2\r"));
    EXPECT_THAT(descricao.toStdString(), ::testing::EndsWith("Imagem da Tela:\r![](ImgForm.jpg)"));
    // The first watcher is the requester's tracker account, the same id the window found at
    // startup.
    EXPECT_EQ(inteiroJson(objetoJson(listaJson(issue.value(QStringLiteral("watchers"))).at(0))
                              .value(QStringLiteral("id"))),
              30);
    TicketRedmine t;
    // PreencherTicket maps the custom fields to the cf members. It drops the picture reference
    // from the text and leaves the picture out of anexos: there are three attachments on the
    // tracker but two here.
    PreencherTicket(t, issue);
    EXPECT_EQ(t.cfChaveDesc, empresa);
    EXPECT_EQ(t.cfUsuarioDesc, QStringLiteral("JOAO"));
    EXPECT_EQ(t.cfEmailDesc, QStringLiteral("fulano@acme.com.br"));
    // "ZELT" was never passed to the window, so the window fills in the system field itself.
    EXPECT_EQ(t.cfSistemaDesc, QStringLiteral("ZELT"));
    EXPECT_EQ(t.descricao.right(7), QStringLiteral("Linha 2")); // the picture reference left out
    QStringList nomes;
    for (const QJsonValue& v : listaJson(issue.value(QStringLiteral("attachments"))))
        nomes << textoJson(objetoJson(v).value(QStringLiteral("filename"))) + QLatin1Char(' ') +
                     textoJson(objetoJson(v).value(QStringLiteral("content_type")));
    // The chosen files come in the order they were added and the picture comes last. Each content
    // type follows the file's extension.
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("RelatorioMarco.pdf application/pdf"),
                                  QStringLiteral("dados.csv text/csv"),
                                  QStringLiteral("ImgForm.jpg image/jpeg")}));
    ASSERT_EQ(t.anexos.size(), 2);
    // Downloading by each attachment's URL must give back the exact bytes written.
    EXPECT_EQ(api.baixar(t.anexos.at(0).url, QStringLiteral("a")), pdf);
    EXPECT_EQ(api.baixar(t.anexos.at(1).url, QStringLiteral("a")), dados);
}

TEST(TfrmCadRedmine, ANewRequesterIsProvenByCodeAndCreatedOnTheTracker)
{
    AmbienteTickets amb;
    EXIGIR_AMBIENTE(amb);
    PastaInstalacaoTeste pasta;
    DialogosGravados dialogos;
    JanelaDona dona(800, 600);
    // With no e-mail, the requester panel opens during startup before a ticket can be sent.
    Solicitante s{{QStringLiteral("Sem Email"), QString()}};
    TfrmCadRedmine w(&dona.janela, QStringLiteral("ACME"), QStringLiteral("MARIA"),
                     QStringLiteral("TfrmPrincipal"), QString(), amb.configuracao(), s.fonte());
    // No screen path is given here.
    EXPECT_EQ(QImage(w.CaminhoImagem()).size(), QSize(800, 600));
    const QString email = unico(QStringLiteral("maria")) + QStringLiteral("@acme.com.br");
    bool vistoNome = false;
    // quandoVisivel runs its callback when the panel appears. The callbacks are set up before
    // show(), whose startup opens the panels.
    quandoVisivel(w.pfDadosUsuario, [&] {
        // The stored full name is split at its first space into name and surname. The saved
        // result, "Maria da Silva Souza", shows that a surname may hold several words.
        vistoNome = w.edNomeSolicitante->text() == QStringLiteral("Sem") &&
                    w.edSobrenomeSolicitante->text() == QStringLiteral("Email");
        w.edNomeSolicitante->setText(QStringLiteral("Maria"));
        w.edSobrenomeSolicitante->setText(QStringLiteral("da Silva Souza"));
        w.edEmailSolicitante->setText(email);
        // Saving a new address opens the code check before anything is stored.
        quandoVisivel(w.pfValidarEmail, [&] {
            EXPECT_EQ(w.lbEmailValidar->text(), email);
            w.edCodValidacaoEmail->setText(QStringLiteral("111111"));
            w.btValidarEmail->click();
            // Checking the code is background work. The wrong code leaves the panel open and shows
            // "Código inválido.".
            ASSERT_TRUE(esperarTrabalho(w.trabalho()));
            EXPECT_TRUE(w.pfValidarEmail->Form()->isVisible()); // a wrong code keeps it open
            w.edCodValidacaoEmail->setText(QStringLiteral("482913"));
            w.btValidarEmail->click();
        });
        // This save is what opens the code check set up above.
        w.btGravarDadosSolicitante->click();
    });
    w.show();
    ASSERT_TRUE(esperarAte([&] { return w.btAddTarefaRedmine->isEnabled(); }));
    EXPECT_TRUE(vistoNome);
    // The store received the name and surname joined with a space, together with the proven
    // address.
    EXPECT_EQ(s.dados.nomeCompleto, QStringLiteral("Maria da Silva Souza"));
    EXPECT_EQ(s.dados.email, email);
    EXPECT_TRUE(w.EmailValidado());
    EXPECT_GT(w.IdRedmine(), 0) << "the account was not created on the tracker";
    EXPECT_TRUE(textos(*dialogos).contains(QStringLiteral("Código inválido.")));

    // Saving again with the proven address asks the mail service nothing.
    const int codigosAntes =
        QFile(QDir(amb.ponta->pasta()).filePath(QStringLiteral("codigos.log"))).size();
    quandoVisivel(w.pfDadosUsuario, [&] { w.btGravarDadosSolicitante->click(); });
    // This button reopens the requester panel, whose callback saves the same proven address again.
    w.btAtuCadSolicitante->click();
    EXPECT_EQ(QFile(QDir(amb.ponta->pasta()).filePath(QStringLiteral("codigos.log"))).size(),
              codigosAntes);
}

TEST(TfrmCadRedmine, ChecksAndFailedSendsLeaveTheTicketToSendAgain)
{
    AmbienteTickets amb;
    EXIGIR_AMBIENTE(amb);
    PastaInstalacaoTeste pasta;
    DialogosGravados dialogos;
    JanelaDona dona(640, 480);
    Solicitante s{{QStringLiteral("Fulano de Tal"), QStringLiteral("fulano@acme.com.br")}};
    ConfiguracaoTickets c = amb.configuracao();
    TfrmCadRedmine w(&dona.janela, QStringLiteral("ACME"), QStringLiteral("JOAO"),
                     QStringLiteral("TfrmPrincipal"), QString(), c, s.fonte());
    w.show();
    ASSERT_TRUE(esperarAte([&] { return w.btAddTarefaRedmine->isEnabled(); }));
    // The title is checked before the description, and both checks come before any request: each
    // click shows only the first missing field.
    w.btAddTarefaRedmine->click();
    EXPECT_EQ(dialogos->gravados.last().texto, QStringLiteral("Informe o Título da Tarefa"));
    w.dbTitulo->setText(QStringLiteral("T"));
    w.btAddTarefaRedmine->click();
    EXPECT_EQ(dialogos->gravados.last().texto, QStringLiteral("Informe a Descrição da Tarefa"));
    w.dbDescricao->setPlainText(QStringLiteral("D"));

    // The second file is over the tracker's limit: the first keeps its token, nothing is sent.
    QTemporaryDir dir;
    w.AdicionarAnexo(criarArquivo(dir, QStringLiteral("a.txt"), "a"));
    // The files are uploaded in list order. The first gets its token and the second is refused
    // with HTTP 422, so the ticket is never created.
    w.AdicionarAnexo(criarArquivo(dir, QStringLiteral("grande.bin"), QByteArray(2100 * 1024, 'g')));
    w.btAddTarefaRedmine->click();
    ASSERT_TRUE(esperarTrabalho(w.trabalho()));
    EXPECT_EQ(w.TicketEnviado(), 0);
    EXPECT_THAT(dialogos->gravados.last().texto.toStdString(),
                ::testing::HasSubstr("Erro ao gerar Token do arquivo grande.bin\rHTTP 422"));
    EXPECT_FALSE(w.Anexos().at(0).token.isEmpty());
    EXPECT_TRUE(w.Anexos().at(1).token.isEmpty());
    // After a failed send the button comes back on, so the same ticket can be sent again.
    EXPECT_TRUE(w.btAddTarefaRedmine->isEnabled());

    // The "Sim" answer confirms the removal that btExcluirAnexo asks about. Row 1 is the oversized
    // file.
    dialogos->respostasMensagem.enqueue(BotaoMensagem::Sim);
    w.dbgAnexo->selectRow(1);
    w.btExcluirAnexo->click();
    ASSERT_EQ(w.Anexos().size(), 1);
    const QString tokenAntes = w.Anexos().at(0).token;
    w.btAddTarefaRedmine->click();
    ASSERT_TRUE(esperarTrabalho(w.trabalho()));
    EXPECT_GT(w.TicketEnviado(), 0) << dialogos->gravados.last().texto.toStdString();
    // A file that already holds a token is not uploaded again on the second send.
    EXPECT_EQ(w.Anexos().at(0).token, tokenAntes); // not uploaded twice
}

TEST(TfrmCadRedmine, ATrackerThatIsDownReportsAndSendsNothing)
{
    AmbienteTickets amb;
    EXIGIR_AMBIENTE(amb);
    PastaInstalacaoTeste pasta;
    DialogosGravados dialogos;
    JanelaDona dona(640, 480);
    Solicitante s{{QStringLiteral("Fulano de Tal"), QStringLiteral("fulano@acme.com.br")}};
    ConfiguracaoTickets c = amb.configuracao();
    QTcpServer fechado;
    // Listening on port zero lets the system pick a free port. Closing it at once leaves nothing
    // there, so every request to that address fails to connect.
    fechado.listen(QHostAddress::LocalHost);
    c.urlRedmine = QStringLiteral("https://127.0.0.1:%1").arg(fechado.serverPort());
    fechado.close();
    TfrmCadRedmine w(&dona.janela, QStringLiteral("ACME"), QStringLiteral("JOAO"),
                     QStringLiteral("TfrmPrincipal"), QString(), c, s.fonte());
    w.show();
    // The send button still comes on while the tracker cannot be reached.
    ASSERT_TRUE(esperarAte([&] { return w.btAddTarefaRedmine->isEnabled(); }));
    w.dbTitulo->setText(QStringLiteral("T"));
    w.dbDescricao->setPlainText(QStringLiteral("D"));
    w.btAddTarefaRedmine->click();
    ASSERT_TRUE(esperarTrabalho(w.trabalho()));
    EXPECT_EQ(w.TicketEnviado(), 0);
    EXPECT_THAT(dialogos->gravados.last().texto.toStdString(),
                ::testing::StartsWith("Erro na Requisição.\rFalha de comunicação:"));
    // The failure leaves the ticket ready to send again.
    EXPECT_TRUE(w.btAddTarefaRedmine->isEnabled());
}
