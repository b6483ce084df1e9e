#pragma once

#include <QString>
#include <QTimer>

class QPlainTextEdit;

namespace zelt {

// Lines waiting to go into a read-only log, laid in a part at a time: at most maxLinhas, and
// after the first none once orcamentoMs has gone. On a busy machine laying out a line can cost
// hundreds of times what it usually does (22 ms against about 0.03 ms, seen); a part bounded by
// time keeps each turn of the event loop short whatever the machine does. One edit per line (the
// document lays out just that line) and one scroll per part: the log follows its end if it was
// at its end, and stays where the operator scrolled otherwise.
class FilaDoLog
{
public:
    FilaDoLog(QPlainTextEdit& log, int maxLinhas, int orcamentoMs);

    // Whole lines, each ended by a line break (a last line without one is laid in as it is).
    void acrescentar(const QString& texto) { m_pendente += texto; }
    bool vazia() const { return m_pendente.isEmpty(); }
    // A part now and the rest a part at each following turn of the event loop; nothing now when
    // a part already waits for the next turn, so that a turn never lays in two.
    void descarregar();
    // Everything, a part at a time, the window painting before each part: for the end of the
    // tool, whose last lines must come before what follows them in the log.
    void descarregarTudo();
    // One part into the log now; true when lines still wait.
    bool descarregarParte();

private:
    QPlainTextEdit& m_log;
    int m_maxLinhas;
    int m_orcamentoMs;
    QString m_pendente;
    QTimer m_resto; // the next part, at the next turn
};

} // namespace zelt
