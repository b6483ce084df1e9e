#pragma once

// A control for the window's stalls: a bare window in a process of its own, refreshed as the
// backup window refreshes during a run, measured with the same meter at the same time.
//
// On the machines this runs on, ordinary window work now and then takes many times as long as it
// does on a quiet machine, in any process: a bare program adding 25 lines to a plain text log
// took 0.9 ms at the median and up to 151 ms of CPU, on an idle machine. The reference sleepers
// take out what the host holds; the control shows what is left for a window that does only what
// the backup window does at its busiest. Where the control stalls as long, the machine did it.
//
// The control has the backup window's log (VisaoDoLog, its scroll bars in bands), its progress
// bar (in bands) and its time label (RotuloCrescente). Every 100 ms it gives the log
// kLinhasPorRefresco lines of gbak's kind, moves the bar and rewrites the label, as the window
// does in the heaviest stretches of a run (the tool's bursts); the log starts again past 600
// lines, about a run's length.
//
// Parent: JanelaDeControle::iniciar() before the window's meter starts, parar() after it stops.
// Child: rodarJanelaDeControle(), reached through the benchmark's own "--filho-controle".

#include "PausasJanela.h"

#include "widgets/BarraProgresso.h"
#include "widgets/EstiloEmFaixas.h"
#include "widgets/RotuloCrescente.h"
#include "widgets/VisaoDoLog.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <unistd.h>

#include <cstdio>

namespace zelt::bench {

inline constexpr const char* kArgumentoControle = "--filho-controle";
// The tool's lines the control adds at each refresh.
inline constexpr int kLinhasPorRefresco = 10;

// The child: shows the control, prints "pronto" once its meter runs, and on a line on its
// standard input (or its end) prints "own raw cpu sampled queued" of its longest own gap and
// exits.
inline int rodarJanelaDeControle()
{
    QWidget janela;
    janela.resize(720, 480);
    auto* layout = new QVBoxLayout(&janela);
    auto* log = new VisaoDoLog(&janela);
    EstiloEmFaixas::aplicarAsBarras(*log);
    auto* barra = new BarraProgresso(&janela);
    barra->setRange(0, 100);
    EstiloEmFaixas::aplicarABarraDeProgresso(*barra);
    auto* tempo = new RotuloCrescente(
        QStringLiteral("Tempo decorrido 00 s / restante 000 s; 000000 registros"), &janela);
    layout->addWidget(log, 1);
    layout->addWidget(barra);
    layout->addWidget(tempo);
    janela.show();
    QCoreApplication::processEvents();

    int linha = 0;
    QTimer atualizacao;
    QObject::connect(&atualizacao, &QTimer::timeout, [&] {
        if (log->quantidadeLinhas() > 600)
            log->clear();
        QString linhas;
        for (int i = 0; i < kLinhasPorRefresco; ++i, ++linha)
            linhas += (linha % 2 == 0
                           ? QStringLiteral("gbak:writing data for table TABELA_%1").arg(linha)
                           : QStringLiteral("gbak:   %1 records written").arg(linha * 137)) +
                      u'\n';
        log->acrescentarLinhas(linhas);
        barra->definirValor(linha / 10 % 101);
        tempo->definirTexto(QStringLiteral("Tempo decorrido %1 s / restante %2 s; %3 registros")
                                .arg(linha / 250)
                                .arg(600 - linha / 250)
                                .arg(linha * 137));
    });

    PausasJanela medidor(10);
    QSocketNotifier entrada(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&entrada, &QSocketNotifier::activated, [&] {
        entrada.setEnabled(false);
        atualizacao.stop();
        const PausasJanela::Resumo r = medidor.parar();
        std::printf("%.1f %.1f %.1f %.1f %.1f\n", r.maiorPropria, r.maiorBruta, r.cpuDaPropria,
                    r.maiorAmostrada, r.filaDaPropria);
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    medidor.iniciar();
    atualizacao.start(100);
    std::printf("pronto\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// The parent's side: the control running beside one measured stretch of the window.
class JanelaDeControle
{
public:
    struct Resumo
    {
        bool ok = false;
        double propria = 0, bruta = 0, cpu = 0, amostrada = -1, fila = -1;
    };

    bool iniciar()
    {
        processo_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        processo_.start(QCoreApplication::applicationFilePath(),
                        {QString::fromLatin1(kArgumentoControle)});
        return processo_.waitForReadyRead(10000) && processo_.readLine() == "pronto\n";
    }

    Resumo parar()
    {
        Resumo r;
        processo_.write("fim\n");
        processo_.closeWriteChannel();
        if (!processo_.waitForFinished(10000)) {
            processo_.kill();
            processo_.waitForFinished(5000);
            return r;
        }
        const QList<QByteArray> campos = processo_.readAllStandardOutput().trimmed().split(' ');
        if (processo_.exitCode() != 0 || campos.size() != 5)
            return r;
        r.ok = true;
        r.propria = campos[0].toDouble();
        r.bruta = campos[1].toDouble();
        r.cpu = campos[2].toDouble();
        r.amostrada = campos[3].toDouble();
        r.fila = campos[4].toDouble();
        return r;
    }

private:
    QProcess processo_;
};

} // namespace zelt::bench
