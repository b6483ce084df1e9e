// What the backup log costs the window's thread: the CPU time the thread spends from adding a
// burst of the tool's lines until the log shows them on screen, for the log as the backup window
// had it (a QPlainTextEdit, one edit a line and one scroll a burst) and for VisaoDoLog (laid out
// on a thread of its own). CPU time of the thread, not wall time: it does not count what the
// machine's other work or the host take, so the figures hold on a busy machine too.
//
// bench_log [--rodadas N] [--rajadas N] [--linhas-por-rajada N] [--palavras N] [--so-visao 1]
//   --palavras 0 (the default): gbak's own lines; N: lines of N words each.
//   --so-visao 1: VisaoDoLog alone (for a profiler).

#include "Mediana.h"
#include "widgets/EstiloEmFaixas.h"
#include "widgets/VisaoDoLog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace zelt;
using namespace zelt::bench;

namespace {

double cpuDaThreadUs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

QString rajada(int numero, int linhas, int palavras)
{
    QString texto;
    for (int i = 0; i < linhas; ++i) {
        const int n = numero * linhas + i;
        if (palavras > 0) {
            texto += QStringLiteral("gbak:    linha %1").arg(n);
            for (int p = 0; p < palavras; ++p)
                texto += QStringLiteral(" palavra%1").arg(p);
        } else {
            texto += n % 2 == 0 ? QStringLiteral("gbak:writing data for table TABELA_%1").arg(n)
                                : QStringLiteral("gbak:   %1 records written").arg(n * 137);
        }
        texto += u'\n';
    }
    return texto;
}

struct Medida
{
    std::vector<double> porRajadaUs;  // the window thread's CPU time for each burst
    std::vector<double> ateMostrarMs; // the wall time until each burst was on screen
};

// The log as the backup window had it: one edit a line, one scroll a burst.
void acrescentarComoAntes(QPlainTextEdit& log, const QString& texto)
{
    QScrollBar* barra = log.verticalScrollBar();
    const bool noFim = barra->value() == barra->maximum();
    QTextCursor cursor(log.document());
    for (const QString& linha : texto.split(u'\n', Qt::SkipEmptyParts)) {
        cursor.beginEditBlock();
        cursor.movePosition(QTextCursor::End);
        if (!log.document()->isEmpty())
            cursor.insertBlock();
        cursor.insertText(linha);
        cursor.endEditBlock();
    }
    if (noFim)
        barra->setValue(barra->maximum());
}

// One round: a window of the backup window's size with the log (its scroll bars in bands, as the
// window's), the bursts added one at a time,
// each waited for until it is on screen.
Medida rodada(bool visao, int rajadas, int linhas, int palavras)
{
    QWidget janela;
    janela.resize(720, 480);
    auto* layout = new QVBoxLayout(&janela);
    QPlainTextEdit* antigo = nullptr;
    VisaoDoLog* novo = nullptr;
    if (visao) {
        novo = new VisaoDoLog(&janela);
        layout->addWidget(novo);
    } else {
        antigo = new QPlainTextEdit(&janela);
        antigo->setReadOnly(true);
        antigo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        layout->addWidget(antigo);
    }
    // The scroll bars in bands, as the window has them.
    if (visao)
        EstiloEmFaixas::aplicarAsBarras(*novo);
    else
        EstiloEmFaixas::aplicarAsBarras(*antigo);
    janela.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();

    Medida m;
    for (int r = 0; r < rajadas; ++r) {
        const QString texto = rajada(r, linhas, palavras);
        QElapsedTimer relogio;
        relogio.start();
        const double antes = cpuDaThreadUs();
        if (visao) {
            novo->acrescentarLinhas(texto);
            QEventLoop laco;
            const auto conexao = QObject::connect(novo, &VisaoDoLog::linhasDispostas, [&] {
                if (novo->emDia())
                    laco.quit();
            });
            if (!novo->emDia())
                laco.exec();
            QObject::disconnect(conexao);
        } else {
            acrescentarComoAntes(*antigo, texto);
        }
        // The paint the change asked for.
        QApplication::processEvents();
        m.porRajadaUs.push_back(cpuDaThreadUs() - antes);
        m.ateMostrarMs.push_back(double(relogio.nsecsElapsed()) / 1e6);
    }
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int rodadas = 5, rajadas = 60, linhas = 10, palavras = 0, soVisao = 0;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const int valor = args[i + 1].toInt();
        if (args[i] == QLatin1String("--rodadas"))
            rodadas = valor;
        else if (args[i] == QLatin1String("--rajadas"))
            rajadas = valor;
        else if (args[i] == QLatin1String("--linhas-por-rajada"))
            linhas = valor;
        else if (args[i] == QLatin1String("--palavras"))
            palavras = valor;
        else if (args[i] == QLatin1String("--so-visao"))
            soVisao = valor;
    }
    std::printf(
        "%d rounds of %d bursts of %d lines (%s), a 720 x 480 window\n", rodadas, rajadas, linhas,
        palavras > 0 ? qPrintable(QStringLiteral("%1 words each").arg(palavras)) : "gbak's lines");
    for (const bool visao : {false, true}) {
        if (soVisao && !visao)
            continue;
        std::vector<double> medianas, maiores, totais, mostrar;
        for (int r = 0; r < rodadas; ++r) {
            const Medida m = rodada(visao, rajadas, linhas, palavras);
            medianas.push_back(mediana(m.porRajadaUs));
            maiores.push_back(*std::max_element(m.porRajadaUs.begin(), m.porRajadaUs.end()));
            double total = 0;
            for (double v : m.porRajadaUs)
                total += v;
            totais.push_back(total / 1000.0);
            mostrar.push_back(mediana(m.ateMostrarMs));
        }
        std::printf("%-60s burst: median %7.0f us, longest %7.0f us; all bursts %6.1f ms; on "
                    "screen after %6.2f ms (medians of the rounds)\n",
                    visao ? "VisaoDoLog (laid out off the window's thread):"
                          : "QPlainTextEdit (one edit a line, one scroll a burst):",
                    mediana(medianas), mediana(maiores), mediana(totais), mediana(mostrar));
    }
    return 0;
}
