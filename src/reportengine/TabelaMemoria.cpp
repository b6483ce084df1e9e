/*
 * A row table guarded by one mutex: writers append rows and wake readers, and existeLinha blocks
 * until the asked row exists or the table is concluded.
 */
#include "reportengine/TabelaMemoria.h"

namespace zelt {

TabelaMemoria::TabelaMemoria(QStringList campos, bool concluida)
    : m_campos(std::move(campos)), m_concluida(concluida)
{
}

bool TabelaMemoria::existeLinha(int linha) const
{
    if (linha < 0)
        return false;
    QMutexLocker trava(&m_trava);
    // The loop rechecks after every wake, since each added row wakes all readers: with 3 rows and
    // row 5 asked, it waits until two more rows come or concluir() is called, then answers.
    while (size_t(linha) >= m_linhas.size() && !m_concluida)
        m_chegou.wait(&m_trava);
    return size_t(linha) < m_linhas.size();
}

QVariant TabelaMemoria::valor(int linha, int campo) const
{
    QMutexLocker trava(&m_trava);
    if (linha < 0 || size_t(linha) >= m_linhas.size())
        return QVariant();
    const std::vector<QVariant>& l = m_linhas[size_t(linha)];
    return campo >= 0 && size_t(campo) < l.size() ? l[size_t(campo)] : QVariant();
}

void TabelaMemoria::adicionar(std::vector<QVariant> linha)
{
    QMutexLocker trava(&m_trava);
    m_linhas.push_back(std::move(linha));
    m_chegou.wakeAll();
}

void TabelaMemoria::adicionar(const QVariantList& linha)
{
    adicionar(std::vector<QVariant>(linha.begin(), linha.end()));
}

void TabelaMemoria::concluir()
{
    QMutexLocker trava(&m_trava);
    m_concluida = true;
    m_chegou.wakeAll();
}

int TabelaMemoria::quantidade() const
{
    QMutexLocker trava(&m_trava);
    return int(m_linhas.size());
}

} // namespace zelt
