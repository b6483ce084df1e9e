// 50 recipients, a 1 MB attachment each, over STARTTLS with authentication to a real SMTP server
// on loopback (aiosmtpd, as in the tests):
//   (a) the send worker's time against curl sending the same 50 composed messages over one
//       connection (the floor), both measured in this run;
//   (b) the longest gap between 5 ms ticks of the window's thread while the worker sends, raw
//       and less what an independent reference process was made to wait at the same time
//       (PausasJanela.h).
//   bench_email [--rodadas N] [--pausa-de-prova MS]
// --pausa-de-prova blocks the window's thread once for MS ms during each send, to show that the
// meter sees a stall of the program's own.
#include "email/EnvioEmails.h"
#include "email/MensagemMime.h"

#include "PausasJanela.h"
#include "Mediana.h"
#include "ServidorSmtpTeste.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace zelt;
using zelt::bench::mediana;
using namespace zelt::teste;

namespace {

// Used three ways: to build the request's recipients, to write one curl message per recipient, and
// as the count a round must reach in resultado.enviados before it counts.
constexpr int kDestinatarios = 50;

} // namespace

int main(int argc, char** argv)
{
    // Set unconditionally and before QApplication exists, so the platform plugin is always the
    // offscreen one, even on a machine with a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rodadas = 3;
    int pausaDeProva = 0;
    // Each flag reads its value from the next argument, so a flag given as the last argument is
    // ignored. A value toInt cannot parse becomes 0, and a zero --pausa-de-prova disables the
    // proof pause.
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--rodadas")
            rodadas = QByteArray(argv[i + 1]).toInt();
        else if (QByteArray(argv[i]) == "--pausa-de-prova")
            pausaDeProva = QByteArray(argv[i + 1]).toInt();
    }

    // Only ok and ca are used here: ca becomes the worker's trusted certificates and curl's
    // --cacert, so both clients verify the same server certificate.
    CertificadosTeste certificados;
    if (!certificados.ok) {
        std::fprintf(stderr, "openssl could not make the certificates\n");
        return 1;
    }
    QTemporaryDir pasta;
    // 1048576 bytes, filled as 262144 quint32 words from a generator seeded with 42, so every run
    // and every round attaches identical content.
    QByteArray dados(1024 * 1024, Qt::Uninitialized);
    QRandomGenerator(42).generate(reinterpret_cast<quint32*>(dados.data()),
                                  reinterpret_cast<quint32*>(dados.data() + dados.size()));
    // The name ends in .pdf, but the file only ever holds the random bytes above.
    const QString anexo = QDir(pasta.path()).filePath(QStringLiteral("relatorio.pdf"));
    {
        QFile f(anexo);
        f.open(QIODevice::WriteOnly);
        f.write(dados);
    }

    PedidoEnvioEmails pedido;
    pedido.transporte = TransporteEmail::Smtp;
    pedido.assunto = QStringLiteral("Enviar Relatório");
    pedido.nomeRemetente = QStringLiteral("Acme Calçados");
    pedido.emailRemetente = QStringLiteral("vendas@acme.example.com");
    pedido.html = QStringLiteral("<p>Relatório em Anexo...</p>");
    pedido.anexo = anexo;
    // Recipients run cliente1 to cliente50, because the argument is i + 1.
    for (int i = 0; i < kDestinatarios; ++i)
        pedido.destinatarios << QStringLiteral("cliente%1@exemplo.com").arg(i + 1);
    pedido.smtp.host = QStringLiteral("127.0.0.1");
    pedido.smtp.usuario = QStringLiteral("vendas");
    pedido.smtp.senha = QStringLiteral("s3nha-do-smtp");
    pedido.smtp.autenticar = true;
    pedido.smtp.certificadosConfiaveis = certificados.ca;

    // curl's messages: the same composition, written once per recipient.
    QStringList argumentosCurl;
    // One file per recipient because each message carries its own para. They are written once,
    // outside the rounds, so composing them is never part of curl's time.
    for (int i = 0; i < kDestinatarios; ++i) {
        MensagemEmail m;
        m.nomeRemetente = pedido.nomeRemetente;
        m.emailRemetente = pedido.emailRemetente;
        m.para = pedido.destinatarios.at(i);
        m.assunto = pedido.assunto;
        m.html = pedido.html;
        m.anexos = {anexo};
        const QString arquivo = QDir(pasta.path()).filePath(QStringLiteral("m%1.eml").arg(i));
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        f.write(MontarMensagemMime(m));
        // --next starts a new transfer in the same curl process, which is what lets curl keep one
        // connection for all 50 messages. The first transfer needs none.
        if (i > 0)
            argumentosCurl << QStringLiteral("--next");
        argumentosCurl << QStringLiteral("--silent") << QStringLiteral("--show-error")
                       << QStringLiteral("--ssl-reqd") << QStringLiteral("--cacert") << certificados.ca
                       << QStringLiteral("--netrc-file") << QDir(pasta.path()).filePath(QStringLiteral("netrc"))
                       << QStringLiteral("--mail-from") << pedido.emailRemetente
                       << QStringLiteral("--mail-rcpt") << m.para << QStringLiteral("--upload-file")
                       << arquivo << QStringLiteral("URL");
    }
    {
        // The credentials live in a netrc file that every transfer names, so they never appear
        // among the arguments. The file only has to exist before the first curl starts.
        QFile netrc(QDir(pasta.path()).filePath(QStringLiteral("netrc")));
        netrc.open(QIODevice::WriteOnly);
        netrc.write("machine 127.0.0.1 login vendas password s3nha-do-smtp\n");
    }

    // Each list gets one value per round. Times are summarised by median and pauses by maximum.
    QList<double> nossos, pisos, pausas, pausasBrutas, pausasReferencia, ocupadas;
    for (int r = 0; r < rodadas; ++r) {
        // A new server each round, so its connection count starts fresh. A port of zero or less
        // means it did not start.
        ServidorSmtp servidor(certificados, QStringLiteral("starttls"));
        if (servidor.porta <= 0) {
            std::fprintf(stderr, "the SMTP server did not start\n");
            return 1;
        }
        const QString url = QStringLiteral("smtp://127.0.0.1:%1").arg(servidor.porta);
        QStringList argumentos = argumentosCurl;
        // Every transfer ends in the literal token URL, and this round's port is only known now,
        // so all 50 occurrences are replaced.
        std::replace(argumentos.begin(), argumentos.end(), QStringLiteral("URL"), url);

        QElapsedTimer relogio;
        relogio.start();
        QProcess curl;
        curl.start(QStringLiteral("curl"), argumentos);
        // Waits up to 600000 ms, that is ten minutes. The measured time includes starting the curl
        // process.
        curl.waitForFinished(600000);
        const double piso = relogio.elapsed() / 1000.0;
        if (curl.exitCode() != 0) {
            std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
            return 1;
        }
        // Read between the two clients, so the worker's connections come out later as the server's
        // final count minus this one.
        const int conexoesCurl = servidor.conexoes();

        // Ours, on the worker the window uses, with the window's thread ticking every 5 ms.
        pedido.smtp.porta = servidor.porta;
        EnvioEmails envio;
        QEventLoop laco;
        ResultadoEnvioEmails resultado;
        // The slot stores the result and leaves the loop, so exec returns only after the worker
        // reports it has finished.
        QObject::connect(&envio, &EnvioEmails::terminado, &laco,
                         [&](const ResultadoEnvioEmails& fim) {
                             resultado = fim;
                             laco.quit();
                         });
        bench::PausasJanela pausasJanela;
        pausasJanela.iniciar();
        // Restarted after the meter has begun, so the meter's own start-up is not in the worker's
        // time.
        relogio.restart();
        if (pausaDeProva > 0)
            QTimer::singleShot(500, [pausaDeProva] {
                QElapsedTimer ocupado;
                ocupado.start();
                while (ocupado.elapsed() < pausaDeProva) {
                }
            });
        envio.iniciar(pedido);
        // The window's thread spends the whole send inside this loop, so its timers keep firing
        // unless something blocks it.
        laco.exec();
        const double nosso = relogio.elapsed() / 1000.0;
        const bench::PausasJanela::Resumo pausa = pausasJanela.parar();
        // Any round with fewer than 50 sent ends the benchmark with status 1, and no summary is
        // printed.
        if (resultado.enviados != kDestinatarios) {
            std::fprintf(stderr, "sent %d of %d: %s\n", resultado.enviados, kDestinatarios,
                         qPrintable(resultado.erro));
            return 1;
        }
        std::printf("rodada %d: nosso %.2f s, curl %.2f s (%d conexão/ões), razão %.2f, conexões "
                    "nossas %d; pausas: a maior da janela %.0f ms, da referência %.0f ms, a maior "
                    "própria da janela %.0f ms (de uma de %.0f ms), a maior CPU da janela numa "
                    "lacuna %.0f ms, o máximo que o código da janela rodou numa lacuna "
                    "(amostrado) %.0f ms%s\n",
                    r + 1, nosso, piso, conexoesCurl, nosso / piso,
                    servidor.conexoes() - conexoesCurl, pausa.maiorBruta, pausa.maiorReferencia,
                    pausa.maiorPropria, pausa.brutaDaPropria, pausa.maiorOcupada,
                    pausa.maiorAmostrada, pausa.referenciaOk ? "" : " (sem referência)");
        std::fflush(stdout);
        nossos << nosso;
        pisos << piso;
        pausas << pausa.maiorPropria;
        pausasBrutas << pausa.maiorBruta;
        pausasReferencia << pausa.maiorReferencia;
        ocupadas << pausa.maiorOcupada;
    }
    // Used for pauses, where the worst round matters rather than the typical one.
    const auto maior = [](const QList<double>& v) { return *std::max_element(v.begin(), v.end()); };
    // The ratio divides the two medians and is not the median of the per-round ratios. Medians of
    // 6.0 s and 4.0 s give 1.5, exactly the target.
    std::printf("mediana: nosso %.2f s, curl %.2f s, razão %.2f (alvo <= 1.5); maior pausa própria "
                "da janela %.0f ms (alvo <= 50); maior bruta %.0f ms, maior da referência %.0f ms, "
                "maior CPU da janela numa lacuna %.0f ms\n",
                mediana(nossos), mediana(pisos), mediana(nossos) / mediana(pisos), maior(pausas),
                maior(pausasBrutas), maior(pausasReferencia), maior(ocupadas));
    return 0;
}
