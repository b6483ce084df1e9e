// Renders the three ticket windows, filled from the private tracker of the tests, to PNG files:
//
//   dir=$(mktemp -d); url=$(tools/redmine-teste.sh start "$dir/redmine")
//   export ZELT_TEST_REDMINE_URL=$url ZELT_TEST_REDMINE_PASTA=$dir/redmine
//   build/tools/capturas/zelt_capturas_tickets capturas
//   tools/redmine-teste.sh stop "$dir/redmine"

#include "framework/FormatosRegionais.h"
#include "framework/ServicoDialogos.h"
#include "tickets/ApiRedmine.h"
#include "tickets/DocumentoTicket.h"
#include "tickets/TfrmCadRedmine.h"
#include "tickets/TfrmPesqRedmine.h"
#include "tickets/TfrmRedmineInterno.h"
#include "tickets/TrabalhoFundo.h"
#include "widgets/AplicacaoZelt.h"
#include "widgets/TNvButton.h"

#include "tickets/RedmineTeste.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThreadPool>
#include <cstdio>

using namespace zelt;
using namespace zelt::teste;

namespace {

// Installed for the whole run: message text is printed to stderr and the default button is
// returned, while text, file and folder requests come back empty.
class SemDialogos : public ServicoDialogos
{
public:
    BotaoMensagem mensagem(const PedidoMensagem& p) override
    {
        std::fprintf(stderr, "%s\n", p.texto.toUtf8().constData());
        return p.padrao;
    }
    std::optional<QString> entradaTexto(const QString&, const QString&, const QString&,
                                        bool) override
    {
        return {};
    }
    QString escolherArquivo(const PedidoArquivo&) override { return {}; }
    QString escolherPasta(const QString&, const QString&) override { return {}; }
};

// Pumps events in 20 ms slices until the job is no longer busy, for at most 60 s. The do-while
// runs at least one slice even if the job is already idle. The last processEvents delivers
// whatever the job posted as it ended. A timeout is not reported.
void esperar(const TrabalhoFundo* t)
{
    QDeadlineTimer prazo(60000);
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    while (t->ocupado() && !prazo.hasExpired());
    QCoreApplication::processEvents();
}

// Unlike the other tool's salvar, this one does not wait for log views before grabbing.
void salvar(QWidget* janela, const QString& arquivo)
{
    QApplication::processEvents();
    if (!janela->grab().save(arquivo))
        std::fprintf(stderr, "não foi possível gravar %s\n", qPrintable(arquivo));
    else
        std::printf("%s\n", qPrintable(arquivo));
}

} // namespace

int main(int argc, char** argv)
{
    // Without DISPLAY, the offscreen platform is chosen before AplicacaoZelt is built.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    aplicarFormatosRegionais();
    AplicacaoZelt aplicacao(argc, argv);
    // The dialog service is installed before any window exists.
    ServicoDialogos::instalar(std::make_unique<SemDialogos>());
    const QString saida = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("capturas");
    QDir().mkpath(saida);
    QTemporaryDir pasta;
    qputenv("ZELT_HOME", pasta.path().toLocal8Bit());
    AmbienteTickets amb;
    // Exit code 2 marks a missing test tracker, apart from the 0 of a normal run.
    if (!amb.redmine.ok || !amb.ok) {
        std::fprintf(stderr,
                     "sem o tracker dos testes (ZELT_TEST_REDMINE_URL, ZELT_TEST_REDMINE_PASTA)\n");
        return 2;
    }
    const ConfiguracaoTickets c = amb.configuracao();
    const ApiRedmine api(c.urlRedmine, c.chaveApi, c.http);
    // One company per run: the tracker may hold an earlier run's tickets.
    const QString empresa = unico(QStringLiteral("ACME & FILHOS "));
    const QStringList titulos{QStringLiteral("Backup não conclui no servidor novo"),
                              QStringLiteral("Validação acusa data no futuro"),
                              QStringLiteral("Relatório de vendas sem totais"),
                              QStringLiteral("Erro ao gravar nota fiscal")};
    // Each entry pairs by index with titulos.
    const int situacoes[] = {1, 7, 3, 6};
    for (int i = 0; i < titulos.size(); ++i) {
        // Each ticket is created with the same initial values, and its status is changed only
        // afterwards, by a second request.
        DocumentoIssue d;
        d.projeto = kProjetoTickets;
        d.tipo = kTipoTicket;
        d.situacao = kSituacaoNova;
        d.prioridade = kPrioridadeNormal;
        d.titulo = titulos.at(i);
        d.descricao = QStringLiteral("Descrição do problema");
        d.camposPersonalizados = {{kCampoEmpresa, empresa},
                                  {kCampoUsuario, QStringLiteral("JOAO")},
                                  {kCampoSistema, QStringLiteral("ZELT")}};
        // The id is read from issue.id in the create response; it is 0 when that field is absent.
        const int id = int(api.criar(QStringLiteral("/issues.json"), montarDocumentoIssue(d))
                               .value(QStringLiteral("issue"))
                               .toObject()
                               .value(QStringLiteral("id"))
                               .toInt());
        api.alterar(QStringLiteral("/issues/%1.json").arg(id),
                    QStringLiteral(R"({"issue":{"status_id":%1}})").arg(situacoes[i]).toUtf8());
    }

    // This plain parent window, named frmBackup, owns the three ticket windows.
    QWidget principal;
    principal.setObjectName(QStringLiteral("frmBackup"));
    principal.resize(1024, 700);
    principal.show();
    FonteSolicitante fonte;
    // Every requester lookup ignores its argument and returns the same name and address.
    fonte.ler = [](const QString&) {
        return DadosSolicitante{QStringLiteral("Fulano de Tal"),
                                QStringLiteral("fulano@acme.com.br")};
    };
    TfrmCadRedmine entrada(&principal, empresa, QStringLiteral("JOAO"),
                           QStringLiteral("TfrmPrincipal"),
                           QStringLiteral("Sistema > Cópia de Segurança (Backup)"), c, fonte);
    entrada.show();
    // The fields are filled only after the window's background job is no longer busy.
    esperar(entrada.trabalho());
    entrada.dbTitulo->setText(QStringLiteral("Backup não conclui no servidor novo"));
    entrada.dbDescricao->setPlainText(QStringLiteral(
        "Ao iniciar o backup do banco Principal a janela mostra \"gbak: ERROR\" no fim."));
    entrada.AdicionarAnexo(QStringLiteral("/home/joao/Documentos/log-backup.txt"));
    salvar(&entrada, QDir(saida).filePath(QStringLiteral("ticket_criar.png")));
    entrada.close();

    TfrmPesqRedmine pesquisa(&principal, empresa, QStringLiteral("JOAO"), c);
    pesquisa.show();
    // Clicking the search button starts the query, and the grab waits until its job is idle.
    pesquisa.btPesq->click();
    esperar(pesquisa.trabalho());
    salvar(&pesquisa, QDir(saida).filePath(QStringLiteral("ticket_consultar.png")));
    pesquisa.close();

    // Each call returns the same fixed database context for the internal task window.
    auto contexto = [] {
        return ContextoBancoTarefa{QStringLiteral("srv-erp:/dados/EMPRESA.FDB"),
                                   QStringLiteral("2"), QStringLiteral("3.0.11"),
                                   QStringLiteral("192.168.0.10")};
    };
    TfrmRedmineInterno tarefa(&principal, QStringLiteral("TfrmPrincipal"),
                              QStringLiteral("Sistema > Cópia de Segurança (Backup)"), c,
                              amb.redmine.chaveAnalista, contexto);
    tarefa.show();
    esperar(tarefa.trabalho());
    // The second wait covers a job that is busy again once the first ends; if it is idle, the wait
    // returns after one slice.
    esperar(tarefa.trabalho());
    // findData returns -1 when no item holds that data, which leaves the combo box with no
    // selection.
    tarefa.cbAtribuido->setCurrentIndex(tarefa.cbAtribuido->findData(21));
    tarefa.dbTitulo->setText(QStringLiteral("Cliente sem backup validado há 12 dias úteis"));
    tarefa.dbDescricao->setPlainText(
        QStringLiteral("Verificar o agendamento do backup no servidor do cliente."));
    salvar(&tarefa, QDir(saida).filePath(QStringLiteral("tarefa_interna.png")));
    tarefa.close();
    // The pool's threads end here, not after OpenSSL's exit handler (see the program's main).
    QThreadPool::globalInstance()->waitForDone(30000);
    // Reached only after the pool has finished or its 30000 ms wait has run out.
    return 0;
}
