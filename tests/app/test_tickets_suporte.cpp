// The support user of a demo installation opens "Ticket" > "Criar" on the backup window, proves
// an e-mail address, sends a ticket with the picture of the program's window to the test
// command's tracker, finds it in "Ticket" > "Consultar" and adds a note: the program's own
// popup, windows, access database and settings files, the real tracker.
#include "access/login/RegistroAcesso.h"
#include "app/InstalacaoDemo.h"
#include "app/RegistroJanelas.h"
#include "app/TfrmPrincipal.h"
#include "config/ArquivoIni.h"
#include "config/TSistema.h"
#include "mdi/TfMdiChild.h"
#include "tickets/ApiRedmine.h"
#include "tickets/TfrmCadRedmine.h"
#include "tickets/TfrmPesqRedmine.h"
#include "tickets/TicketRedmine.h"
#include "tickets/TrabalhoFundo.h"
#include "widgets/TNvButton.h"

#include "support/GravadorDialogos.h"
#include "tickets/JanelasTeste.h"
#include "tickets/RedmineTeste.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace zelt;
using namespace zelt::teste;

namespace {

// Runs `acao` once a window of that type, child of `dono`, is on screen.
template <typename Janela> void quandoAberta(QWidget* dono, std::function<void(Janela*)> acao)
{
    // The timer has no parent and lives until deleteLater. It polls every 20 ms in whatever event
    // loop is running, which includes the one of a modal showing. It is stopped before `acao`
    // runs, so if `acao` spins loops of its own the timer cannot fire again and run `acao` a
    // second time.
    auto* relogio = new QTimer;
    QObject::connect(relogio, &QTimer::timeout, relogio, [dono, relogio, acao] {
        // findChild searches every descendant of `dono`, not only direct children, and takes the
        // first match. A window that exists but is not shown yet is skipped until a later tick.
        Janela* janela = dono->findChild<Janela*>();
        if (janela && janela->isVisible()) {
            relogio->stop();
            relogio->deleteLater();
            acao(janela);
        }
    });
    relogio->start(20);
}

} // namespace

TEST(TicketsSuporte, TheSupportUserSendsFindsAndAnswersATicketFromTheBackupWindow)
{
    AmbienteTickets amb;
    EXIGIR_AMBIENTE(amb);
    // Records the texts of the program's popups. `ditos` joins them into the failure messages, so
    // an unexpected dialog shows up in the test output.
    DialogosGravados dialogos;
    QTemporaryDir pasta;
    // The old value is kept so the end of the test can restore it. An empty value there means the
    // variable is unset again rather than set to empty.
    const QByteArray homeAnterior = qgetenv("ZELT_HOME");
    qputenv("ZELT_HOME", pasta.path().toLocal8Bit());
    // Drops any current system object, so that the session used below is built after ZELT_HOME
    // points at the new folder.
    TSistema::descartarAtual();
    OpcoesInstalacao opcoes;
    opcoes.pasta = pasta.path();
    opcoes.pastaScripts = QStringLiteral(ZELT_DB_DIR);
    opcoes.usuario = QStringLiteral("NORVIK");
    // The company of the installation's CONFIG row, one per run of the shared tracker.
    opcoes.empresa = unico(QStringLiteral("ACME & FILHOS "));
    criarInstalacao(opcoes);
    const ConfiguracaoTickets c = amb.configuracao();
    {
        // The tracker's addresses go into Parametros.ini and its keys into Segredos.ini, under
        // their own sections. The block ends both file objects before any window of the program is
        // opened.
        ArquivoIni parametros(QDir(pasta.path()).filePath(QStringLiteral("Parametros.ini")));
        parametros.gravarTexto(QStringLiteral("REDMINE"), QStringLiteral("URL"), c.urlRedmine);
        parametros.gravarTexto(QStringLiteral("REDMINE"), QStringLiteral("URL_API"),
                               c.urlApiNorvik);
        parametros.gravarTexto(QStringLiteral("REDMINE"), QStringLiteral("URL_EMAIL"), c.urlEmail);
        parametros.gravarTexto(QStringLiteral("REDMINE"), QStringLiteral("CERTIFICADOS"),
                               c.http.certificadosConfiaveis);
        ArquivoIni segredos(QDir(pasta.path()).filePath(QStringLiteral("Segredos.ini")));
        segredos.gravarTexto(QStringLiteral("Redmine"), QStringLiteral("CHAVE_API"), c.chaveApi);
        // The first pair fixes the element type for the whole braced list, so every key is a
        // `const char*` and every value is a QString.
        for (const auto& [chave, valor] : {std::pair{"CLIENTE_ID", c.clienteId},
                                           {"SEGREDO_CLIENTE", c.segredoCliente},
                                           {"SENHA_INICIAL", c.senhaInicial},
                                           {"PALAVRA_CONTA", c.palavraConta},
                                           {"PALAVRA_SERVICO", c.palavraServico}})
            segredos.gravarTexto(QStringLiteral("ApiNorvik"), QLatin1String(chave), valor);
    }
    registrarAcessoNaSessao();
    registrarJanelasDoPrograma();
    TSistema& sistema = SistemaAtual();
    // These session fields decide what the tickets carry. NomeEmpresa is later compared with the
    // ticket's cfChaveDesc, and the user with cfUsuarioDesc.
    sistema.Usuario = QStringLiteral("NORVIK");
    sistema.Grupos = QStringLiteral("MASTER");
    sistema.NomeEmpresa = opcoes.empresa;
    // Made unique per run, because the tracker is shared and a reused address could match a
    // requester from another run.
    const QString email = unico(QStringLiteral("suporte")) + QStringLiteral("@acme.com.br");
    // Both are filled inside the window callbacks and read only after the windows are gone.
    int ticket = 0;
    int requerente = 0;
    {
        // The main window lives only in this block, so every window is destroyed before the
        // tracker is checked directly.
        TfrmPrincipal principal;
        principal.show();
        principal.CpiadeSegurana1Click();
        TfMdiChild* backup = principal.janelaBackup();
        ASSERT_NE(backup, nullptr);
        // The popup's item visibility is only up to date after this call, so the check of mmTicket
        // must come after it.
        backup->atualizarVisibilidadePopup();
        ASSERT_TRUE(backup->pmMenu()->findChild<QAction*>(QStringLiteral("mmTicket"))->isVisible());

        auto ditos = [&] {
            QStringList t;
            for (const DialogoGravado& d : dialogos->gravados)
                t << d.texto;
            return t.join(QStringLiteral(" | ")).toStdString();
        };
        // The callback must be registered before Criar1 is triggered. The window is shown modally
        // and trigger does not return until it closes.
        quandoAberta<TfrmCadRedmine>(backup, [&](TfrmCadRedmine* w) {
            // Whatever happens here, the window closes so that its modal showing ends.
            const auto fechar = qScopeGuard([w] { w->close(); });
            // The demo's support user has a name but no e-mail: the requester dialog first.
            quandoVisivel(w->pfDadosUsuario, [&, w] {
                w->edNomeSolicitante->setText(QStringLiteral("Suporte"));
                w->edSobrenomeSolicitante->setText(QStringLiteral("da Norvik"));
                w->edEmailSolicitante->setText(email);
                quandoVisivel(w->pfValidarEmail, [w] {
                    w->edCodValidacaoEmail->setText(QStringLiteral("482913"));
                    w->btValidarEmail->click();
                });
                w->btGravarDadosSolicitante->click();
            });
            // On failure the message prints the popups, the requester's name and e-mail, which
            // panels are still visible and whether background work is pending.
            ASSERT_TRUE(esperarAte([w] { return w->btAddTarefaRedmine->isEnabled(); }))
                << ditos() << " nome=" << w->NomeCompleto().toStdString()
                << " email=" << w->Email().toStdString()
                << " dados=" << w->pfDadosUsuario->Form()->isVisible()
                << " validar=" << w->pfValidarEmail->Form()->isVisible()
                << " ocupado=" << w->trabalho()->ocupado();
            w->dbTitulo->setText(QStringLiteral("Backup lento no servidor"));
            w->dbDescricao->setPlainText(QStringLiteral("Demora mais de uma hora."));
            // With this box checked the ticket carries the window's picture, which is checked
            // below as the attachment ImgForm.jpg.
            w->cbEnviarImgTela->setChecked(true);
            w->btAddTarefaRedmine->click();
            // Waits for the background send. Only then do TicketEnviado and IdRedmine hold the new
            // ticket and the requester's tracker account.
            ASSERT_TRUE(esperarTrabalho(w->trabalho()));
            ticket = w->TicketEnviado();
            requerente = w->IdRedmine();
        });
        // Returns only after the ticket window has closed, so `ticket` is final at the next line.
        backup->pmMenu()->findChild<QAction*>(QStringLiteral("Criar1"))->trigger();
        ASSERT_GT(ticket, 0) << ditos();

        // An ASSERT inside a lambda only returns from that lambda. The result is therefore carried
        // out in `achado` and checked again by the test itself after the window closes.
        bool achado = false;
        quandoAberta<TfrmPesqRedmine>(backup, [&](TfrmPesqRedmine* w) {
            const auto fechar = qScopeGuard([w] { w->close(); });
            w->btPesq->click();
            ASSERT_TRUE(esperarTrabalho(w->trabalho()));
            // Exactly one ticket is expected because the company is unique per run. The filters
            // used are printed on failure.
            achado = w->Tickets().size() == 1 && w->Tickets().at(0).id == ticket;
            ASSERT_TRUE(achado) << w->Tickets().size() << " " << w->Filtros().empresa.toStdString()
                                << " " << w->Filtros().usuario.toStdString() << " "
                                << w->Filtros().situacao.toStdString();
            // btAbrirDadosRedmine below opens pfDadosRedmine. Inside it, the notes handler is
            // armed before btAddNotas opens pfAddNotas, and the data panel is closed only after
            // the note's work has finished.
            quandoVisivel(w->pfDadosRedmine, [w] {
                quandoVisivel(w->pfAddNotas, [w] {
                    w->mmAddNotas->setPlainText(QStringLiteral("Resolvido com o novo disco."));
                    w->btGravarNota->click();
                });
                w->btAddNotas->click();
                ASSERT_TRUE(esperarTrabalho(w->trabalho()));
                w->btFecharDadosRedmine->click();
            });
            w->btAbrirDadosRedmine->click();
            // The window is closed by the scope guard only once the data panel is shut and no work
            // is pending, so the note is not cut off.
            ASSERT_TRUE(esperarAte([w] {
                return !w->pfDadosRedmine->Form()->isVisible() && !w->trabalho()->ocupado();
            }));
        });
        backup->pmMenu()->findChild<QAction*>(QStringLiteral("Consultar1"))->trigger();
        EXPECT_TRUE(achado) << ditos();
        backup->close();
    }

    // On the tracker: the requester's account, the picture, the note.
    const ApiRedmine api(c.urlRedmine, c.chaveApi, c.http);
    const TicketRedmine lido = LerTicket(api, ticket);
    EXPECT_EQ(lido.cfChaveDesc, sistema.NomeEmpresa);
    EXPECT_EQ(lido.cfUsuarioDesc, QStringLiteral("NORVIK"));
    EXPECT_EQ(lido.cfEmailDesc, email);
    // Exactly one note, the one added in the search window.
    ASSERT_EQ(lido.notas.size(), 1);
    EXPECT_EQ(lido.notas.at(0).descricao, QStringLiteral("Resolvido com o novo disco."));
    const QJsonObject issue =
        api.obter(QStringLiteral("/issues/%1.json").arg(ticket),
                  {{QStringLiteral("include"), QStringLiteral("attachments,watchers")}},
                  QStringLiteral("t"))
            .value(QStringLiteral("issue"))
            .toObject();
    // Only the first attachment is checked. The ticket was sent with just the window's picture.
    EXPECT_EQ(issue.value(QStringLiteral("attachments"))
                  .toArray()
                  .at(0)
                  .toObject()
                  .value(QStringLiteral("filename"))
                  .toString(),
              QStringLiteral("ImgForm.jpg"));
    // The requester's new tracker account watches it (the tracker adds the key's owner too).
    EXPECT_GT(requerente, 0);
    QList<int> observadores;
    // Collects the watchers' account ids. The key's owner may also be among them, so only
    // containment is checked.
    for (const QJsonValue& v : issue.value(QStringLiteral("watchers")).toArray())
        observadores << v.toObject().value(QStringLiteral("id")).toInt();
    EXPECT_TRUE(observadores.contains(requerente));
    // The access database keeps the proven address.
    EXPECT_EQ(FonteSolicitante::bancoAcesso().ler(QStringLiteral("NORVIK")).email, email);

    // Connections are closed before the system object is dropped, and ZELT_HOME is restored last.
    SistemaAtual().FecharConexoes();
    TSistema::descartarAtual();
    if (homeAnterior.isEmpty())
        qunsetenv("ZELT_HOME");
    else
        qputenv("ZELT_HOME", homeAnterior);
}
