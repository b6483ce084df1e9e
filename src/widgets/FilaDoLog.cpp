#include "widgets/FilaDoLog.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace zelt {

FilaDoLog::FilaDoLog(QPlainTextEdit& log, int maxLinhas, int orcamentoMs)
    : m_log(log), m_maxLinhas(std::max(1, maxLinhas)), m_orcamentoMs(orcamentoMs)
{
}

bool FilaDoLog::descarregarParte()
{
    if (m_pendente.isEmpty())
        return false;
    QScrollBar* barra = m_log.verticalScrollBar();
    const bool noFim = barra->value() == barra->maximum();
    QTextDocument* documento = m_log.document();
    QTextCursor cursor(documento);
    QElapsedTimer relogio;
    relogio.start();
    qsizetype inicio = 0;
    for (int i = 0; i < m_maxLinhas && inicio < m_pendente.size(); ++i) {
        if (i > 0 && relogio.elapsed() >= m_orcamentoMs)
            break;
        qsizetype fim = m_pendente.indexOf(u'\n', inicio);
        if (fim < 0)
            fim = m_pendente.size();
        cursor.beginEditBlock();
        cursor.movePosition(QTextCursor::End);
        if (!documento->isEmpty())
            cursor.insertBlock();
        cursor.insertText(QStringView(m_pendente).sliced(inicio, fim - inicio).toString());
        cursor.endEditBlock();
        inicio = fim + 1;
    }
    m_pendente.remove(0, std::min(inicio, m_pendente.size()));
    if (noFim)
        barra->setValue(barra->maximum());
    return !m_pendente.isEmpty();
}

} // namespace zelt
