/*
 * Tests FilaDoLog, a queue that holds text meant for a QPlainTextEdit and lays its lines into it a
 * part at a time, and RotuloCrescente, a label whose width grows to fit its text. The queue is
 * built with the log, a most lines per part and a time allowance; acrescentar queues text,
 * descarregarParte lays in one part and returns whether anything still waits, descarregar lays in
 * one part and leaves the rest to later event-loop turns, and descarregarTudo empties the queue at
 * once. The label tests rest on every digit having one width in the label's font.
 */
#include "widgets/FilaDoLog.h"
#include "widgets/RotuloCrescente.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QPlainTextEdit>
#include <QScrollBar>

using namespace zelt;

namespace {

// Everything waiting, a part at a time; the size of each part.
QList<int> partes(QPlainTextEdit& log, FilaDoLog& fila)
{
    // The block count before and after each part gives the number of lines that part added; the
    // loop stops once descarregarParte reports nothing left, and that last part is counted too.
    QList<int> tamanhos;
    bool resta = true;
    while (resta) {
        const int antes = log.blockCount();
        resta = fila.descarregarParte();
        tamanhos << log.blockCount() - antes;
    }
    return tamanhos;
}

} // namespace

TEST(FilaDoLog, LaysInTheLinesAsTheyCameAFewAtATime)
{
    const struct
    {
        const char* nome;
        QString texto;
        QStringList log;
    } casos[] = {
        {"whole lines", QStringLiteral("um\ndois\ntrês\n"), {"um", "dois", "três"}},
        {"a last line without its break", QStringLiteral("um\ndois"), {"um", "dois"}},
        {"empty lines kept", QStringLiteral("um\n\n\ndois\n"), {"um", "", "", "dois"}},
        {"one empty line", QStringLiteral("\n"), {""}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QPlainTextEdit log;
        // Ten lines a part is more than any case holds, so one call lays in everything and returns
        // false.
        FilaDoLog fila(log, 10, 1000);
        fila.acrescentar(caso.texto);
        EXPECT_FALSE(fila.vazia());
        EXPECT_FALSE(fila.descarregarParte());
        EXPECT_TRUE(fila.vazia());
        // Splitting the whole text shows that a trailing break makes no extra empty line, while
        // empty lines in between are kept.
        EXPECT_EQ(log.toPlainText().split(u'\n'), caso.log);
    }

    // After what the log already holds, and never more than the most a part may take.
    QPlainTextEdit log;
    log.appendPlainText(QStringLiteral("cabeçalho"));
    // At most 4 lines a part, so 10 queued lines go in as 4, 4 and 2, after the line already in
    // the log.
    FilaDoLog fila(log, 4, 1000);
    QString texto;
    QStringList esperado{QStringLiteral("cabeçalho")};
    for (int i = 1; i <= 10; ++i) {
        texto += QStringLiteral("linha %1\n").arg(i);
        esperado << QStringLiteral("linha %1").arg(i);
    }
    fila.acrescentar(texto);
    EXPECT_EQ(partes(log, fila), (QList<int>{4, 4, 2}));
    EXPECT_EQ(log.toPlainText().split(u'\n'), esperado);
    EXPECT_FALSE(fila.descarregarParte()); // nothing waits: nothing changes
    // 1 header line plus 10 lines gives 11 blocks.
    EXPECT_EQ(log.blockCount(), 11);
}

TEST(FilaDoLog, ANoTimeAllowanceLaysInOneLineAPart)
{
    QPlainTextEdit log;
    log.appendPlainText(QStringLiteral("cabeçalho"));
    // A time allowance of 0 still lays in one line each call, so the queue keeps advancing.
    FilaDoLog fila(log, 10, 0);
    fila.acrescentar(QStringLiteral("a\nb\nc\n"));
    EXPECT_EQ(partes(log, fila), (QList<int>{1, 1, 1}));
    EXPECT_EQ(log.toPlainText(), QStringLiteral("cabeçalho\na\nb\nc"));
}

TEST(FilaDoLog, APartATurnAndTheRestAtTheFollowingTurns)
{
    QPlainTextEdit log;
    log.appendPlainText(QStringLiteral("cabeçalho"));
    FilaDoLog fila(log, 2, 1000);
    QString texto;
    for (int i = 1; i <= 7; ++i)
        texto += QStringLiteral("linha %1\n").arg(i);
    fila.acrescentar(texto);

    // Asked twice in one turn: one part, the second ask waits for the part already due.
    fila.descarregar();
    fila.descarregar();
    // The header plus one part of 2 lines gives 3 blocks.
    EXPECT_EQ(log.blockCount(), 3);
    // The rest goes in at the following turns, a part each.
    QCoreApplication::processEvents();
    // One more turn adds one more part of 2 lines: 5 blocks.
    EXPECT_EQ(log.blockCount(), 5);
    // At most 10 turns, so a queue that never empties fails the test instead of hanging.
    for (int volta = 0; volta < 10 && !fila.vazia(); ++volta)
        QCoreApplication::processEvents();
    EXPECT_TRUE(fila.vazia());
    // The header plus the 7 lines gives 8 blocks.
    EXPECT_EQ(log.blockCount(), 8);

    // Everything at once, at the end of a tool.
    fila.acrescentar(texto);
    fila.descarregar();
    // descarregarTudo lays in everything waiting even with a part already due from descarregar: 8
    // + 7 = 15 blocks.
    fila.descarregarTudo();
    EXPECT_TRUE(fila.vazia());
    EXPECT_EQ(log.blockCount(), 15);
    EXPECT_EQ(log.document()->lastBlock().text(), QStringLiteral("linha 7"));
}

TEST(FilaDoLog, FollowsTheEndUnlessTheOperatorScrolledAway)
{
    QPlainTextEdit log;
    log.setReadOnly(true);
    log.resize(300, 120);
    log.show();
    QApplication::processEvents();
    // 1000 lines a part, so all 60 lines go in with one call.
    FilaDoLog fila(log, 1000, 1000);
    QString texto;
    for (int i = 1; i <= 60; ++i)
        texto += QStringLiteral("linha %1\n").arg(i);
    fila.acrescentar(texto);
    fila.descarregarParte();
    QScrollBar* barra = log.verticalScrollBar();
    ASSERT_GT(barra->maximum(), 0);
    // With the bar at its end before the part, the view follows to the new end.
    EXPECT_EQ(barra->value(), barra->maximum());

    // Moving the bar off its end stands for the operator scrolling back; the next part must leave
    // it at 3.
    barra->setValue(3);
    fila.acrescentar(texto);
    fila.descarregarParte();
    EXPECT_EQ(barra->value(), 3);
    // 60 lines from each of the two parts.
    EXPECT_EQ(log.blockCount(), 120);
}

TEST(RotuloCrescente, WidensForALongerTextAndNeverNarrows)
{
    RotuloCrescente rotulo(QStringLiteral("00:00 - 000 registros"));
    rotulo.show();
    // What measuring each shape once rests on: the label's font gives every digit one width.
    for (char digito = '1'; digito <= '9'; ++digito)
        EXPECT_EQ(rotulo.fontMetrics().horizontalAdvance(QChar(digito)),
                  rotulo.fontMetrics().horizontalAdvance(QChar('0')))
            << digito;
    // The constructor's sample text sets the initial width but is not shown, so text() starts
    // empty.
    EXPECT_TRUE(rotulo.text().isEmpty());
    const int inicial = rotulo.width();
    ASSERT_GT(inicial, 0);

    rotulo.definirTexto(QStringLiteral("12:34 - 567 registros"));
    EXPECT_EQ(rotulo.text(), QStringLiteral("12:34 - 567 registros"));
    // Same shape with other digits, and digits all have one width here, so the width stays the
    // same.
    EXPECT_EQ(rotulo.width(), inicial);

    const QString longo = QStringLiteral("1:02:03:04 - 567.890.123.456 registros");
    rotulo.definirTexto(longo);
    // A longer text widens the label to at least that text's advance.
    EXPECT_GE(rotulo.width(), rotulo.fontMetrics().horizontalAdvance(longo));
    const int largo = rotulo.width();
    EXPECT_GT(largo, inicial);

    rotulo.definirTexto(QStringLiteral("1"));
    EXPECT_EQ(rotulo.text(), QStringLiteral("1"));
    // A shorter text keeps the widest width reached.
    EXPECT_EQ(rotulo.width(), largo);
    // A text of a shape measured before takes the width that shape was given.
    rotulo.definirTexto(QStringLiteral("9:99:99:99 - 999.999.999.999 registros"));
    EXPECT_EQ(rotulo.width(), largo);
}
