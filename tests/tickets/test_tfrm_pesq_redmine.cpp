// The ticket search window against the real tracker: the installation's tickets found and
// coloured by status, a ticket opened with its notes and attachments, a note and a file added,
// an attachment saved, and the failures said.
#include "tickets/ApiRedmine.h"
#include "tickets/DocumentoTicket.h"
#include "tickets/JsonTicket.h"
#include "tickets/TfrmPesqRedmine.h"
#include "widgets/TNvButton.h"

#include "JanelasTeste.h"
#include "RedmineTeste.h"
#include "support/GravadorDialogos.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gmock/gmock.h>

using namespace zelt;
using namespace zelt::teste;

namespace {

// Creates a ticket straight through the tracker's interface, without any window, and returns the
// id from issue.id in the reply. The description ends with the picture reference the entry window
// writes, so the search window's stripping of it can be checked.
int criar(const ApiRedmine& api, const QString& empresa, const QString& usuario,
          const QString& titulo, const QList<AnexoEnvio>& anexos = {})
{
    DocumentoIssue d;
    d.projeto = kProjetoTickets;
    d.tipo = kTipoTicket;
    d.situacao = kSituacaoNova;
    d.prioridade = kPrioridadeNormal;
    d.titulo = titulo;
    d.descricao = QStringLiteral("Descrição de ") + titulo +
                  QStringLiteral("\r\rImagem da Tela:\r![](ImgForm.jpg)");
    d.anexos = anexos;
    d.camposPersonalizados = {{kCampoEmpresa, empresa},
                              {kCampoUsuario, usuario},
                              {kCampoSistema, QStringLiteral("ZELT")}};
    return int(
        inteiroJson(objetoJson(api.criar(QStringLiteral("/issues.json"), montarDocumentoIssue(d))
                                   .value(QStringLiteral("issue")))
                        .value(QStringLiteral("id"))));
}

} // namespace

TEST(TfrmPesqRedmine, FindsOpensAndAddsToTheInstallationsTickets)
{
    AmbienteTickets amb;
    EXIGIR_AMBIENTE(amb);
    DialogosGravados dialogos;
    const ConfiguracaoTickets c = amb.configuracao();
    const ApiRedmine api(c.urlRedmine, c.chaveApi, c.http);
    // The ampersand and the plus must reach the tracker's filter intact, or the search below would
    // not find the two tickets.
    const QString empresa = unico(QStringLiteral("ACME & FILHOS + "));
    QTemporaryDir dir;
    QFile arquivo(dir.filePath(QStringLiteral("log.txt")));
    arquivo.open(QIODevice::WriteOnly);
    arquivo.write("conteudo do log");
    arquivo.close();
    // The upload returns a token. Creating the first ticket with that token attaches the file to
    // it.
    const QString token = api.enviarArquivo(arquivo.fileName(), QStringLiteral("log.txt"));
    const int primeiro = criar(api, empresa, QStringLiteral("JOAO"), QStringLiteral("Primeiro"),
                               {{arquivo.fileName(), QStringLiteral("log.txt"), token}});
    const int segundo = criar(api, empresa, QStringLiteral("JOAO"), QStringLiteral("Segundo"));
    // Same company but another user: the search leaves it out, so only two rows appear.
    criar(api, empresa, QStringLiteral("OUTRO"), QStringLiteral("De outro usuário"));
    // Sets a status that the grid then shows as "Pendente". The change also makes this ticket the
    // most recently updated.
    api.alterar(QStringLiteral("/issues/%1.json").arg(segundo), R"({"issue":{"status_id":7}})");

    QWidget dona;
    TfrmPesqRedmine w(&dona, empresa, QStringLiteral("JOAO"), c);
    w.show();
    EXPECT_EQ(w.cbSituacoes->currentText(), QStringLiteral("Todas"));
    // A note before any search.
    w.btGravarNota->click();
    EXPECT_EQ(dialogos->gravados.last().texto,
              QStringLiteral("Pesquise o Ticket antes de Adicionar as Notas."));

    w.btPesq->click();
    ASSERT_TRUE(esperarTrabalho(w.trabalho()));
    ASSERT_EQ(w.dbgRedmine->rowCount(), 2);
    // Oldest update first: the status change made the second one the newest.
    EXPECT_EQ(w.dbgRedmine->item(0, 0)->text(), QString::number(primeiro));
    EXPECT_EQ(w.dbgRedmine->item(1, 2)->text(), QStringLiteral("Pendente"));
    // The pending row's cells are coloured by status.
    EXPECT_EQ(w.dbgRedmine->item(1, 1)->background().color(), QColor(255, 255, 196));
    EXPECT_EQ(w.dbgRedmine->item(0, 5)->text(), QStringLiteral("ZELT"));

    w.cbSituacoes->setCurrentIndex(3); // Pendente
    w.btPesq->click();
    ASSERT_TRUE(esperarTrabalho(w.trabalho()));
    ASSERT_EQ(w.Tickets().size(), 1);
    EXPECT_EQ(w.Tickets().at(0).id, segundo);
    w.cbSituacoes->setCurrentIndex(0);
    // An id filter with every status selected finds just that ticket.
    w.ceIdRedmine->setText(QString::number(primeiro));
    w.btPesq->click();
    ASSERT_TRUE(esperarTrabalho(w.trabalho()));
    ASSERT_EQ(w.Tickets().size(), 1);
    EXPECT_FALSE(w.Tickets().at(0).detalhado); // the list alone, until the ticket is opened

    // Open it, add a note, look at the attachments, save one.
    const QString salvo = dir.filePath(QStringLiteral("baixado.txt"));
    // Answers the save dialog that btBaixarAnexo opens further down.
    dialogos->respostasArquivo.enqueue(salvo);
    bool vistoTicket = false, vistaNota = false, vistosAnexos = false;
    // Nested callbacks: btAbrirDadosRedmine, at the end, opens the ticket. Inside it, btAddNotas
    // opens the note panel and btAnexos opens the attachments. Each step that calls the tracker is
    // waited on before the next one.
    quandoVisivel(w.pfDadosRedmine, [&] {
        vistoTicket = w.edAssunto->text() == QStringLiteral("Primeiro") &&
                      w.mmDescricao->toPlainText() == QStringLiteral("Descrição de Primeiro");
        quandoVisivel(w.pfAddNotas, [&] {
            w.mmAddNotas->setPlainText(QStringLiteral("Nota da consulta"));
            w.btGravarNota->click();
        });
        w.btAddNotas->click();
        ASSERT_TRUE(esperarTrabalho(w.trabalho()));
        // After the note is saved, the notes grid holds the new note and its text is shown.
        vistaNota = w.dbgNotas->rowCount() == 1 &&
                    w.mmNota->toPlainText() == QStringLiteral("Nota da consulta");
        quandoVisivel(w.pfAnexos, [&] {
            vistosAnexos = w.dbgAnexos->rowCount() == 1 &&
                           w.dbgAnexos->item(0, 0)->text() == QStringLiteral("log.txt");
            w.btBaixarAnexo->click();
            ASSERT_TRUE(esperarTrabalho(w.trabalho()));
            // The same cleaned name is refused; another file is added.
            dialogos->respostasArquivo.enqueue(arquivo.fileName());
            w.btAddAnexo->click();
            QFile outro(dir.filePath(QStringLiteral("Captura Tela.png")));
            outro.open(QIODevice::WriteOnly);
            outro.write("\x89PNG\r\n\x1a\n");
            outro.close();
            dialogos->respostasArquivo.enqueue(outro.fileName());
            w.btAddAnexo->click();
            // The wait follows only the second pick, since the refused first pick shows its
            // message without any work.
            ASSERT_TRUE(esperarTrabalho(w.trabalho()));
            w.btFecharAnexos->click();
        });
        w.btAnexos->click();
        w.btFecharDadosRedmine->click();
    });
    w.btAbrirDadosRedmine->click();
    ASSERT_TRUE(esperarAte(
        [&] { return !w.pfDadosRedmine->Form()->isVisible() && !w.trabalho()->ocupado(); }));
    EXPECT_TRUE(vistoTicket);
    EXPECT_TRUE(vistaNota);
    EXPECT_TRUE(vistosAnexos);
    QFile baixado(salvo);
    ASSERT_TRUE(baixado.open(QIODevice::ReadOnly));
    EXPECT_EQ(baixado.readAll(), QByteArray("conteudo do log"));
    QStringList textos;
    for (const DialogoGravado& d : dialogos->gravados)
        textos << d.texto;
    EXPECT_TRUE(textos.contains(QStringLiteral("Já existe um Anexo com esse Nome de Arquivo.")));
    ASSERT_EQ(w.Tickets().size(), 1);
    QStringList anexos;
    for (const AnexoTicket& a : w.Tickets().at(0).anexos)
        anexos << a.nome;
    // The window's copy of the ticket gains the new attachment after the existing one.
    EXPECT_EQ(anexos, (QStringList{QStringLiteral("log.txt"), QStringLiteral("CapturaTela.png")}));
}

TEST(TfrmPesqRedmine, AFailedNoteIsSaidAndKeepsItsText)
{
    AmbienteTickets amb;
    EXIGIR_AMBIENTE(amb);
    DialogosGravados dialogos;
    const ConfiguracaoTickets c = amb.configuracao();
    const ApiRedmine api(c.urlRedmine, c.chaveApi, c.http);
    const QString empresa = unico(QStringLiteral("NOTA "));
    // A ticket that the search finds and that the test then deletes.
    const int id = criar(api, empresa, QStringLiteral("JOAO"), QStringLiteral("Some"));
    QWidget dona;
    TfrmPesqRedmine w(&dona, empresa, QStringLiteral("JOAO"), c);
    w.show();
    w.btPesq->click();
    ASSERT_TRUE(esperarTrabalho(w.trabalho()));
    ASSERT_EQ(w.Tickets().size(), 1);
    // The ticket goes away on the tracker.
    PedidoHttp apagar;
    apagar.metodo = "DELETE";
    apagar.url = c.urlRedmine + QStringLiteral("/issues/%1.json").arg(id);
    // A raw request carrying the API key in its header, so that the deletion happens behind the
    // window's back.
    apagar.cabecalhos = {{"X-Redmine-API-Key", c.chaveApi.toUtf8()}};
    ASSERT_TRUE(executarHttp(apagar, c.http).sucesso());
    bool aberto = false;
    quandoVisivel(w.pfAddNotas, [&] {
        w.btGravarNota->click();
        // An empty note is refused before any request is made.
        EXPECT_EQ(dialogos->gravados.last().texto, QStringLiteral("Informe a Descrição da Nota."));
        w.mmAddNotas->setPlainText(QStringLiteral("Não se perde"));
        w.btGravarNota->click();
        ASSERT_TRUE(esperarTrabalho(w.trabalho()));
        // After the failed save, the note panel stays open and keeps the typed text.
        aberto = w.pfAddNotas->Form()->isVisible() &&
                 w.mmAddNotas->toPlainText() == QStringLiteral("Não se perde");
        w.btFecharAddNotas->click();
    });
    w.btAddNotas->click();
    EXPECT_TRUE(aberto);
    // The tracker's 404 for the deleted ticket follows the generic error line.
    EXPECT_THAT(dialogos->gravados.last().texto.toStdString(),
                ::testing::StartsWith("Erro na Requisição.\rHTTP 404"));
}
