/*
 * Drains the pending text into the log in parts bounded by lines and time. descarregarParte lays
 * in one part, and a single-shot timer with a zero interval calls it again at the next turn of the
 * event loop until nothing waits. descarregar starts that chain only when no part is already
 * scheduled. descarregarTudo stops the chain and drains everything before it returns.
 */
#include "widgets/FilaDoLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace zelt {

FilaDoLog::FilaDoLog(QPlainTextEdit& log, int maxLinhas, int orcamentoMs)
    : m_log(log), m_maxLinhas(std::max(1, maxLinhas)), m_orcamentoMs(orcamentoMs)
{
    m_resto.setSingleShot(true);
    m_resto.setInterval(0);
    // The timer is the connection's context, so the connection lives as long as this object's
    // timer.
    QObject::connect(&m_resto, &QTimer::timeout, &m_resto, [this] {
        if (descarregarParte())
            m_resto.start();
    });
}

void FilaDoLog::descarregar()
{
    if (!m_resto.isActive() && descarregarParte())
        m_resto.start();
}

void FilaDoLog::descarregarTudo()
{
    m_resto.stop();
    // A part may have gone in at this same turn: the window paints first.
    while (!m_pendente.isEmpty()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        descarregarParte();
    }
}

bool FilaDoLog::descarregarParte()
{
    if (m_pendente.isEmpty())
        return false;
    QScrollBar* barra = m_log.verticalScrollBar();
    // The scroll position is read before inserting, because afterwards the maximum has grown and
    // the bar would no longer look like it is at its end.
    const bool noFim = barra->value() == barra->maximum();
    QTextDocument* documento = m_log.document();
    QTextCursor cursor(documento);
    QElapsedTimer relogio;
    relogio.start();
    qsizetype inicio = 0;
    for (int i = 0; i < m_maxLinhas && inicio < m_pendente.size(); ++i) {
        // The first line always goes in, so each part makes progress even when one line takes
        // longer than the budget.
        if (i > 0 && relogio.elapsed() >= m_orcamentoMs)
            break;
        qsizetype fim = m_pendente.indexOf(u'\n', inicio);
        if (fim < 0)
            fim = m_pendente.size();
        cursor.beginEditBlock();
        cursor.movePosition(QTextCursor::End);
        // Only the first line of an empty document goes in without a new block, so no trailing
        // empty line is ever stored.
        if (!documento->isEmpty())
            cursor.insertBlock();
        cursor.insertText(QStringView(m_pendente).sliced(inicio, fim - inicio).toString());
        cursor.endEditBlock();
        inicio = fim + 1;
    }
    // When the last line had no break, inicio ends one past the size, and the min keeps the
    // removal within the string.
    m_pendente.remove(0, std::min(inicio, m_pendente.size()));
    if (noFim)
        barra->setValue(barra->maximum());
    return !m_pendente.isEmpty();
}

} // namespace zelt
