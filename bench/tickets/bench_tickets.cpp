// Tickets benchmark, run by hand against the private tracker of the tests:
//
//   dir=$(mktemp -d); url=$(tools/redmine-teste.sh start "$dir/redmine")
//   export ZELT_TEST_REDMINE_URL=$url ZELT_TEST_REDMINE_PASTA=$dir/redmine
//   QT_QPA_PLATFORM=offscreen build/bench/tickets/bench_tickets [--rodadas N]
//   tools/redmine-teste.sh stop "$dir/redmine"
//
// It prints, for a search that returns 120 tickets and for a ticket with three 1 MB attachments:
// the requests made, the program's time and the time of the same requests made by curl (one
// curl process, reusing its connection), and the longest stall of the window's thread while the
// windows do the same work.
#include "email/CertificadosTeste.h"
#include "framework/ServicoDialogos.h"
#include "tickets/ApiRedmine.h"
#include "tickets/DocumentoTicket.h"
#include "tickets/JsonTicket.h"
#include "tickets/TfrmCadRedmine.h"
#include "tickets/TfrmPesqRedmine.h"
#include "tickets/TicketRedmine.h"
#include "tickets/TrabalhoFundo.h"
#include "widgets/TNvButton.h"

#include "tickets/RedmineTeste.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace zelt;
using namespace zelt::teste;

namespace {

// Nobody answers dialogs here: each one gets its default button, and an error is printed.
class DialogosAutomaticos : public ServicoDialogos
{
public:
    // Errors and warnings are printed to stderr. Every message, of any type, is answered with its
    // default button, so no window ever waits for a person.
    BotaoMensagem mensagem(const PedidoMensagem& p) override
    {
        if (p.tipo == TipoMensagem::Erro || p.tipo == TipoMensagem::Aviso)
            std::fprintf(stderr, "%s\n", p.texto.toUtf8().constData());
        return p.padrao;
    }
    std::optional<QString> entradaTexto(const QString&, const QString&, const QString&,
                                        bool) override
    {
        // An empty optional, so any text prompt behaves as if it were cancelled. The file and
        // folder choosers likewise return empty strings.
        return {};
    }
    QString escolherArquivo(const PedidoArquivo&) override { return {}; }
    QString escolherPasta(const QString&, const QString&) override { return {}; }
};

// The longest gap between two beats of a 5 ms timer on the window's thread while `acao` runs
// until `feito` holds.
qint64 maiorParada(const std::function<void()>& acao, const std::function<bool()>& feito)
{
    // The timer runs on this thread, so a long gap between its beats means the thread was busy.
    QElapsedTimer relogio;
    relogio.start();
    qint64 ultimo = 0, maior = 0;
    QTimer batida;
    QObject::connect(&batida, &QTimer::timeout, [&] {
        const qint64 agora = relogio.elapsed();
        maior = std::max(maior, agora - ultimo);
        ultimo = agora;
    });
    batida.start(5);
    // acao runs synchronously before polling starts, so if it blocks, the blocked time shows up as
    // the first gap.
    acao();
    while (!feito())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 agora = relogio.elapsed();
    // The stretch from the last beat to completion is counted too, so a stall right at the end is
    // not lost.
    maior = std::max(maior, agora - ultimo);
    return maior;
}

qint64 curl(const QStringList& argumentos, const QString& ca)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    // -sS keeps curl quiet except for errors, and -o /dev/null discards the first body. The
    // returned time includes starting the process and is returned even when curl fails.
    p.start(QStringLiteral("curl"),
            QStringList{QStringLiteral("-sS"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                        QStringLiteral("--cacert"), ca} +
                argumentos);
    p.waitForFinished(120000);
    if (p.exitCode() != 0)
        std::fprintf(stderr, "curl falhou: %s\n", p.readAllStandardError().constData());
    return t.elapsed();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Installed before any window exists, so every dialog the windows raise goes to the automatic
    // answers.
    ServicoDialogos::instalar(std::make_unique<DialogosAutomaticos>());
    int rodadas = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--rodadas")
            rodadas = std::max(1, QByteArray(argv[i + 1]).toInt());
    AmbienteTickets amb;
    if (!amb.redmine.ok || !amb.ok) {
        std::fprintf(stderr,
                     "sem o tracker dos testes (ZELT_TEST_REDMINE_URL, ZELT_TEST_REDMINE_PASTA)\n");
        return 2;
    }
    const ConfiguracaoTickets c = amb.configuracao();
    const ApiRedmine api(c.urlRedmine, c.chaveApi, c.http);
    // Curl sends this header, so its requests authenticate with the same key as the program's.
    const QString chave = QStringLiteral("X-Redmine-API-Key: ") + c.chaveApi;

    // --- search of 120 tickets ---
    const QString empresa = unico(QStringLiteral("BENCH & CIA + "));
    // The 120 tickets are created once, untimed, before the rounds. Every round then searches the
    // same set.
    for (int i = 0; i < 120; ++i) {
        DocumentoIssue d;
        d.projeto = kProjetoTickets;
        d.tipo = kTipoTicket;
        d.situacao = kSituacaoNova;
        d.prioridade = kPrioridadeNormal;
        d.titulo = QStringLiteral("Bench %1").arg(i);
        d.descricao = QStringLiteral("d");
        d.camposPersonalizados = {{kCampoEmpresa, empresa},
                                  {kCampoUsuario, QStringLiteral("BENCH")}};
        api.criar(QStringLiteral("/issues.json"), montarDocumentoIssue(d));
    }
    FiltrosTickets f;
    f.empresa = empresa;
    f.usuario = QStringLiteral("BENCH");
    // With limit 100, the 120 tickets take two pages, at offsets 0 and 100. Curl is given both
    // URLs in a single process.
    ConsultaHttp q1 = consultaPesquisa(f), q2 = q1;
    q1.append({QStringLiteral("limit"), QStringLiteral("100")});
    q1.append({QStringLiteral("offset"), QStringLiteral("0")});
    q2.append({QStringLiteral("limit"), QStringLiteral("100")});
    q2.append({QStringLiteral("offset"), QStringLiteral("100")});
    const QStringList urlsPesquisa{montarUrl(c.urlRedmine, QStringLiteral("/issues.json"), q1),
                                   montarUrl(c.urlRedmine, QStringLiteral("/issues.json"), q2)};
    QList<qint64> nosso, deles;
    int requisicoes = 0, achados = 0;
    for (int r = 0; r < rodadas; ++r) {
        QElapsedTimer t;
        t.start();
        achados = int(PesquisarTickets(api, f, &requisicoes).size());
        nosso << t.elapsed();
        // Curl pairs each -o with the next URL in order. The helper's -o covers the first page,
        // and this one covers the second.
        deles << curl(QStringList{QStringLiteral("-H"), chave} + urlsPesquisa +
                          QStringList{QStringLiteral("-o"), QStringLiteral("/dev/null")},
                      amb.redmine.ca);
    }
    // Sorted so that the element at size / 2 is the median. With 3 rounds that is the second
    // value; with an even count it is the upper middle.
    std::sort(nosso.begin(), nosso.end());
    std::sort(deles.begin(), deles.end());
    std::printf(
        "pesquisa: %d tickets em %d requisicoes; programa %lld ms, curl %lld ms (medianas de %d)\n",
        achados, requisicoes, nosso.at(nosso.size() / 2), deles.at(deles.size() / 2), rodadas);

    // --- a ticket with three 1 MB attachments ---
    QTemporaryDir dir;
    QList<AnexoEnvio> anexos;
    for (int i = 0; i < 3; ++i) {
        QFile a(dir.filePath(QStringLiteral("anexo%1.bin").arg(i)));
        a.open(QIODevice::WriteOnly);
        // Three 1 MB files filled with 'a', 'b' and 'c' in turn.
        a.write(QByteArray(1024 * 1024, char('a' + i)));
        a.close();
        // The token starts empty and is filled by each round's upload.
        anexos.append({a.fileName(), QStringLiteral("anexo%1.bin").arg(i), {}});
    }
    nosso.clear();
    deles.clear();
    for (int r = 0; r < rodadas; ++r) {
        QElapsedTimer t;
        t.start();
        DocumentoIssue d;
        d.projeto = kProjetoTickets;
        d.tipo = kTipoTicket;
        d.situacao = kSituacaoNova;
        d.prioridade = kPrioridadeNormal;
        d.titulo = QStringLiteral("Bench anexos");
        d.descricao = QStringLiteral("d");
        d.anexos = anexos;
        // Uploads run one after another, and each token is stored in the document before the issue
        // that refers to it is created.
        for (AnexoEnvio& a : d.anexos)
            a.token = api.enviarArquivo(a.caminho, a.nome);
        api.criar(QStringLiteral("/issues.json"), montarDocumentoIssue(d));
        nosso << t.elapsed();
        // curl: the same three uploads and the issue, in one process.
        QStringList args;
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                args << QStringLiteral("--next");
            args << QStringLiteral("-sS") << QStringLiteral("-o") << QStringLiteral("/dev/null")
                 << QStringLiteral("--cacert") << amb.redmine.ca << QStringLiteral("-H") << chave
                 << QStringLiteral("-H") << QStringLiteral("Content-Type: application/octet-stream")
                 << QStringLiteral("--data-binary") << QLatin1Char('@') + anexos.at(i).caminho
                 << montarUrl(c.urlRedmine, QStringLiteral("/uploads.json"),
                              {{QStringLiteral("filename"), anexos.at(i).nome}});
        }
        // The final transfer creates the issue with a fixed JSON body, after the three uploads in
        // the same process.
        args << QStringLiteral("--next") << QStringLiteral("-sS") << QStringLiteral("-o")
             << QStringLiteral("/dev/null") << QStringLiteral("--cacert") << amb.redmine.ca
             << QStringLiteral("-H") << chave << QStringLiteral("-H")
             << QStringLiteral("Content-Type: application/json") << QStringLiteral("--data")
             << QStringLiteral(R"({"issue":{"project_id":124,"tracker_id":40,"subject":"curl"}})")
             << c.urlRedmine + QStringLiteral("/issues.json");
        QProcess p;
        QElapsedTimer tc;
        tc.start();
        p.start(QStringLiteral("curl"), args);
        p.waitForFinished(120000);
        deles << tc.elapsed();
    }
    std::sort(nosso.begin(), nosso.end());
    std::sort(deles.begin(), deles.end());
    std::printf(
        "ticket com 3 anexos de 1 MB: programa %lld ms, curl %lld ms (medianas de %d; o curl"
        " nao espera token: as mesmas 4 requisicoes)\n",
        nosso.at(nosso.size() / 2), deles.at(deles.size() / 2), rodadas);

    // --- the window's thread while the windows work ---
    QWidget dona;
    dona.resize(1000, 700);
    dona.show();
    TfrmPesqRedmine pesquisa(&dona, empresa, QStringLiteral("BENCH"), c);
    pesquisa.show();
    // Its first layout and paint are not the search's.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The search counts as done when the window's background work is no longer busy.
    const qint64 paradaPesquisa = maiorParada([&] { pesquisa.btPesq->click(); },
                                              [&] { return !pesquisa.trabalho()->ocupado(); });
    FonteSolicitante fonte;
    // The requester lookup returns fixed data, so opening the window needs no external source.
    fonte.ler = [](const QString&) {
        return DadosSolicitante{QStringLiteral("Fulano de Tal"),
                                QStringLiteral("fulano@acme.com.br")};
    };
    TfrmCadRedmine entrada(&dona, empresa, QStringLiteral("BENCH"), QStringLiteral("TfrmPrincipal"),
                           QString(), c, fonte);
    // Opening the window (its first layout and paint, then the requester's lookup) apart from
    // the send.
    const qint64 paradaAbertura = maiorParada(
        [&] { entrada.show(); }, [&] { return entrada.btAddTarefaRedmine->isEnabled(); });
    // The same three 1 MB files used by the API measurement.
    for (const AnexoEnvio& a : anexos)
        entrada.AdicionarAnexo(a.caminho);
    entrada.dbTitulo->setText(QStringLiteral("Bench janela"));
    entrada.dbDescricao->setPlainText(QStringLiteral("d"));
    const qint64 paradaEnvio = maiorParada([&] { entrada.btAddTarefaRedmine->click(); },
                                           [&] { return !entrada.trabalho()->ocupado(); });
    // The id of the ticket the window sent is printed alongside the three stalls.
    std::printf("maior parada da janela: pesquisa %lld ms, abertura da janela de ticket %lld ms, "
                "envio com 3"
                " anexos %lld ms (ticket %d)\n",
                paradaPesquisa, paradaAbertura, paradaEnvio, entrada.TicketEnviado());
    return 0;
}
