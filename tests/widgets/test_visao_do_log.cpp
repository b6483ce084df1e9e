/*
 * Tests VisaoDoLog, a read-only log view that takes lines from tools through acrescentarLinhas and
 * from the window through appendPlainText, lays them out in rows, and reports through emDia once
 * that layout has caught up. LogNaTela shows the view at a known size and waits on emDia before a
 * test reads the vertical scroll bar, whose maximum plus page step gives the number of rows all
 * lines take. The tests cover line splitting, following the end, wrapping, pixel equality with
 * Qt's own text layout, scrolling on screen, clearing during layout, accessibility, and whole-line
 * selection and copy.
 */
#include "widgets/VisaoDoLog.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>

using namespace zelt;

namespace {

// A log on screen at a given size, its lines all shown.
struct LogNaTela
{
    VisaoDoLog log;

    explicit LogNaTela(QSize tamanho = {300, 200})
    {
        log.resize(tamanho);
        log.show();
        // Waiting for exposure gives the viewport its final size before rows are counted.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&log));
    }

    bool emDia()
    {
        // Polls emDia for up to 10 seconds, so a layout that never catches up fails the test
        // rather than hanging it.
        return QTest::qWaitFor([this] { return log.emDia(); }, 10000);
    }
    QScrollBar& barra() { return *log.verticalScrollBar(); }
    // The rows all lines take: the bar's range plus the rows in sight.
    int fileiras() { return barra().maximum() + barra().pageStep(); }
    // The point at the middle of row n of those in sight.
    QPoint naFileira(int n)
    {
        const int altura = QFontMetrics(log.font()).lineSpacing();
        // Rows start 4 pixels below the top and are one lineSpacing high: with a spacing of 15,
        // row 2's middle is at y = 4 + 30 + 7 = 41.
        return {20, 4 + n * altura + altura / 2};
    }
};

// Space-separated words palavra0, palavra1 and so on, giving long lines with places to break.
QString palavras(int quantas)
{
    QStringList lista;
    for (int i = 0; i < quantas; ++i)
        lista << QStringLiteral("palavra%1").arg(i);
    return lista.join(u' ');
}

} // namespace

TEST(VisaoDoLog, TakesLinesAsTheToolsAndTheWindowWriteThem)
{
    struct Caso
    {
        const char* nome;
        bool daFerramenta; // acrescentarLinhas; otherwise appendPlainText
        QString texto;
        QStringList linhas;
    };
    // The tools' text may end lines with \n or \r\n, a final break adds no empty line, and empty
    // text adds nothing; appendPlainText adds a line even for empty text and splits on \n inside
    // it.
    const QList<Caso> casos = {
        {"whole lines", true, QStringLiteral("a\nb\n"), {QStringLiteral("a"), QStringLiteral("b")}},
        {"a last line without its break",
         true,
         QStringLiteral("a\nb"),
         {QStringLiteral("a"), QStringLiteral("b")}},
        {"an empty line among others",
         true,
         QStringLiteral("a\n\nb\n"),
         {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {"one empty line", true, QStringLiteral("\n"), {QString()}},
        {"nothing", true, QString(), {}},
        {"lines ended by CR LF",
         true,
         QStringLiteral("a\r\nb\r\n"),
         {QStringLiteral("a"), QStringLiteral("b")}},
        {"the window's line",
         false,
         QStringLiteral("Backup concluído"),
         {QStringLiteral("Backup concluído")}},
        {"the window's empty line", false, QString(), {QString()}},
        {"the window's text of two lines",
         false,
         QStringLiteral("a\nb"),
         {QStringLiteral("a"), QStringLiteral("b")}},
    };
    for (const Caso& caso : casos) {
        VisaoDoLog log;
        log.appendPlainText(QStringLiteral("antes"));
        if (caso.daFerramenta)
            log.acrescentarLinhas(caso.texto);
        else
            log.appendPlainText(caso.texto);
        // Each view starts with the line antes, so the expected lines are that line followed by
        // the case's lines.
        const QStringList esperadas = QStringList{QStringLiteral("antes")} + caso.linhas;
        EXPECT_EQ(log.toPlainText(), esperadas.join(u'\n')) << caso.nome;
        EXPECT_EQ(log.quantidadeLinhas(), esperadas.size()) << caso.nome;
        EXPECT_EQ(log.ultimaLinha(), esperadas.last()) << caso.nome;
    }
}

TEST(VisaoDoLog, ShowsEveryLineAndFollowsItsEnd)
{
    LogNaTela tela;
    QString texto;
    for (int i = 0; i < 500; ++i)
        texto += QStringLiteral("gbak:    writing data for table T%1\n").arg(i);
    tela.log.acrescentarLinhas(texto);
    ASSERT_TRUE(tela.emDia());
    // 500 short lines in a 300-pixel view take one row each.
    EXPECT_EQ(tela.fileiras(), 500);
    EXPECT_EQ(tela.barra().value(), tela.barra().maximum());

    // More lines, the view still at its end: it follows.
    tela.log.appendPlainText(QStringLiteral("gbak:closing file"));
    ASSERT_TRUE(tela.emDia());
    EXPECT_EQ(tela.fileiras(), 501);
    EXPECT_EQ(tela.barra().value(), tela.barra().maximum());
}

TEST(VisaoDoLog, StaysWhereTheOperatorScrolled)
{
    LogNaTela tela;
    for (int i = 0; i < 100; ++i)
        tela.log.appendPlainText(QStringLiteral("linha %1").arg(i));
    ASSERT_TRUE(tela.emDia());
    // Scrolling to row 10 stands for the operator moving away from the end; the 100 new lines must
    // not move it.
    tela.barra().setValue(10);
    for (int i = 0; i < 100; ++i)
        tela.log.appendPlainText(QStringLiteral("mais %1").arg(i));
    ASSERT_TRUE(tela.emDia());
    EXPECT_EQ(tela.fileiras(), 200);
    EXPECT_EQ(tela.barra().value(), 10);
}

TEST(VisaoDoLog, LongLinesWrapAtTheWidthAndAgainWhenItChanges)
{
    LogNaTela tela({200, 200});
    tela.log.appendPlainText(palavras(60));
    tela.log.appendPlainText(QStringLiteral("curta"));
    ASSERT_TRUE(tela.emDia());
    const int estreita = tela.fileiras();
    // At 200 pixels, the 60 words wrap over more than five rows.
    EXPECT_GT(estreita, 5);

    tela.log.resize(800, 200);
    ASSERT_TRUE(tela.emDia());
    const int larga = tela.fileiras();
    // Widening to 800 wraps the same long line into fewer rows, though still more than the two
    // lines.
    EXPECT_LT(larga, estreita);
    EXPECT_GT(larga, 2);
    // The text is as it was.
    EXPECT_EQ(tela.log.toPlainText(), palavras(60) + QStringLiteral("\ncurta"));
}

TEST(VisaoDoLog, DrawsItsRowsAsTheTextLaidOutOnTheWindowsThread)
{
    LogNaTela tela({360, 160});
    const QStringList linhas = {QStringLiteral("gbak:    writing data for table TABELA_1"),
                                QStringLiteral("Verificando restauração..."), QString(),
                                palavras(12)};
    for (const QString& linha : linhas)
        tela.log.appendPlainText(linha);
    ASSERT_TRUE(tela.emDia());
    QWidget* area = tela.log.viewport();
    // Converted to RGB32 so the comparison is by colour; the expected image below takes the same
    // device pixel ratio in case the screen is scaled.
    const QImage vista = area->grab().toImage().convertToFormat(QImage::Format_RGB32);

    // The same lines, laid out and drawn here by Qt's own text layout.
    QImage esperada(vista.size(), QImage::Format_RGB32);
    esperada.setDevicePixelRatio(vista.devicePixelRatio());
    esperada.fill(area->palette().color(QPalette::Base));
    QPainter pintor(&esperada);
    pintor.setPen(area->palette().color(QPalette::Text));
    const int altura = QFontMetrics(tela.log.font()).lineSpacing();
    int y = 4;
    for (const QString& linha : linhas) {
        QTextLayout layout(linha, tela.log.font());
        QTextOption opcao;
        // Same wrapping mode and width as the view: the viewport's width less a 4-pixel margin on
        // each side.
        opcao.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opcao);
        layout.beginLayout();
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            l.setLineWidth(area->width() - 8);
            // Each row advances by one lineSpacing, whatever height the layout itself would give
            // the line.
            l.setPosition(QPointF(0, y));
            y += altura;
        }
        layout.endLayout();
        // Rows of a fixed height, as the view draws them.
        for (int i = 0; i < layout.lineCount(); ++i) {
            QTextLine l = layout.lineAt(i);
            // Drawn at x = 4, the left margin; the vertical offset is already in each line's
            // position.
            l.draw(&pintor, QPointF(4, 0));
        }
    }
    pintor.end();
    // Four lines with no wrapping would end exactly at 4 + 4 rows, so a larger y shows the last
    // line took more than one row.
    EXPECT_GT(y, 4 + 4 * altura); // the last line wrapped
    int diferentes = 0;
    for (int j = 0; j < vista.height(); ++j)
        for (int i = 0; i < vista.width(); ++i)
            diferentes += vista.pixel(i, j) != esperada.pixel(i, j) ? 1 : 0;
    // Not one pixel may differ from Qt's own rendering.
    EXPECT_EQ(diferentes, 0);
}

TEST(VisaoDoLog, WhatAScrollLeavesOnTheScreenIsWhatAWholeRepaintDraws)
{
    // Rows are moved on the screen as the view scrolls and only new rows are drawn. The screen,
    // not a fresh rendering of the widget, must show what a whole repaint shows.
    LogNaTela tela({300, 157});
    // Grabs the viewport's area from the screen itself, so rows that were moved rather than
    // redrawn are part of what is compared.
    const auto naTela = [&tela] {
        QWidget* area = tela.log.viewport();
        const QPoint canto = area->mapTo(&tela.log, QPoint(0, 0));
        return tela.log.screen()
            ->grabWindow(tela.log.winId(), canto.x(), canto.y(), area->width(), area->height())
            .toImage();
    };
    // Six batches of seven lines; at batch 3, counting from 0, the view scrolls back five rows,
    // and at batch 4 it returns to the end, so both directions and following the end are covered.
    for (int parte = 0; parte < 6; ++parte) {
        QString linhas;
        for (int i = 0; i < 7; ++i)
            linhas +=
                QStringLiteral("gbak:    writing data for table Tjgpqy_%1_%2\n").arg(parte).arg(i);
        tela.log.acrescentarLinhas(linhas);
        ASSERT_TRUE(tela.emDia());
        QApplication::processEvents();
        if (parte == 3)
            tela.barra().setValue(tela.barra().value() - 5); // the operator scrolls back a little
        if (parte == 4)
            tela.barra().setValue(tela.barra().maximum());
        QApplication::processEvents();
        const QImage antes = naTela();
        tela.log.viewport()->repaint();
        // A forced full repaint must not change what the screen shows.
        EXPECT_EQ(antes, naTela()) << parte;
    }
}

TEST(VisaoDoLog, LinesClearedWhileBeingLaidOutAreNeverShown)
{
    LogNaTela tela;
    // 2000 lines of 50 words give layout work that may still be under way when clear is called.
    for (int i = 0; i < 2000; ++i)
        tela.log.appendPlainText(palavras(50));
    tela.log.clear();
    tela.log.appendPlainText(QStringLiteral("um"));
    tela.log.appendPlainText(QStringLiteral("dois"));
    ASSERT_TRUE(tela.emDia());
    // Parts of the old lines laid out before the clear must not come in late.
    QTest::qWait(200);
    // Both lines fit in sight, so the bar has no range and the rows equal the page step.
    EXPECT_EQ(tela.fileiras(), tela.barra().pageStep()); // all in sight: no range
    EXPECT_EQ(tela.barra().maximum(), 0);
    EXPECT_EQ(tela.log.toPlainText(), QStringLiteral("um\ndois"));

    // setPlainText replaces the whole text with one line.
    tela.log.setPlainText(QStringLiteral("três"));
    ASSERT_TRUE(tela.emDia());
    EXPECT_EQ(tela.log.toPlainText(), QStringLiteral("três"));
}

TEST(VisaoDoLog, TellsAScreenReaderItsTextReadOnly)
{
    VisaoDoLog log;
    log.appendPlainText(QStringLiteral("gbak:closing file"));
    log.appendPlainText(QStringLiteral("Verificando restauração..."));
    QAccessibleInterface* acessivel = QAccessible::queryAccessibleInterface(&log);
    ASSERT_NE(acessivel, nullptr);
    // The view presents itself as editable text marked read-only and multi-line, with its whole
    // text as the value.
    EXPECT_EQ(acessivel->role(), QAccessible::EditableText);
    EXPECT_TRUE(acessivel->state().readOnly);
    EXPECT_TRUE(acessivel->state().multiLine);
    EXPECT_EQ(acessivel->text(QAccessible::Value), log.toPlainText());
}

TEST(VisaoDoLog, SelectsWholeLinesAndCopiesThem)
{
    LogNaTela tela;
    for (int i = 0; i < 6; ++i)
        tela.log.appendPlainText(QStringLiteral("linha %1").arg(i));
    ASSERT_TRUE(tela.emDia());
    QWidget* area = tela.log.viewport();
    EXPECT_EQ(tela.log.textoSelecionado(), QString());

    // Clicking a row selects that whole line.
    QTest::mouseClick(area, Qt::LeftButton, {}, tela.naFileira(1));
    EXPECT_EQ(tela.log.textoSelecionado(), QStringLiteral("linha 1"));
    QTest::mouseClick(area, Qt::LeftButton, Qt::ShiftModifier, tela.naFileira(3));
    EXPECT_EQ(tela.log.textoSelecionado(), QStringLiteral("linha 1\nlinha 2\nlinha 3"));

    // Dragging upwards from line 4 to line 2.
    QTest::mousePress(area, Qt::LeftButton, {}, tela.naFileira(4));
    // A move event with the left button held stands for the drag between press and release.
    QMouseEvent movimento(QEvent::MouseMove, tela.naFileira(2),
                          area->mapToGlobal(tela.naFileira(2)), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(area, &movimento);
    QTest::mouseRelease(area, Qt::LeftButton, {}, tela.naFileira(2));
    EXPECT_EQ(tela.log.textoSelecionado(), QStringLiteral("linha 2\nlinha 3\nlinha 4"));

    // Below the last line is the last line.
    QTest::mouseClick(area, Qt::LeftButton, {}, tela.naFileira(9));
    EXPECT_EQ(tela.log.textoSelecionado(), QStringLiteral("linha 5"));

    tela.log.setFocus();
    // Ctrl+A then Ctrl+C puts every line on the clipboard.
    QTest::keyClick(&tela.log, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&tela.log, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), tela.log.toPlainText());

    tela.log.clear();
    // Clearing the log drops the selection as well.
    EXPECT_EQ(tela.log.textoSelecionado(), QString());
}
