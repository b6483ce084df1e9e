/*
 * Copies a dataset into a TabelaMemoria: iniciar() schedules fatia() on the event loop, each slice
 * copies rows until its time runs out and reschedules itself, and the table is concluded when the
 * rows end, the dataset is gone, or this object is destroyed.
 */
#include "reports/CopiaDataSet.h"

#include "data/TCampo.h"
#include "data/TNvClientDataSet.h"

#include <QElapsedTimer>
#include <QTimer>

namespace zelt {

namespace {

constexpr int kMsPorFatia = 8;

QStringList camposDe(TNvClientDataSet* ds)
{
    QStringList c;
    if (ds && ds->Active()) {
        for (TCampo* f : ds->Fields())
            c << f->FieldName();
    }
    return c;
}

} // namespace

CopiaDataSet::CopiaDataSet(TNvClientDataSet* dataSet, QObject* dono)
    : QObject(dono), m_dataSet(dataSet),
      m_tabela(std::make_shared<TabelaMemoria>(camposDe(dataSet), false))
{
    // The row count is fixed here; rows the dataset gains later are not copied.
    m_total = dataSet && dataSet->Active() ? dataSet->RecordCount() : 0;
}

CopiaDataSet::~CopiaDataSet()
{
    // A reader must never wait for rows nobody will copy.
    m_tabela->concluir();
}

void CopiaDataSet::iniciar()
{
    QTimer::singleShot(0, this, &CopiaDataSet::fatia);
}

void CopiaDataSet::copiarLinha()
{
    const int campos = m_dataSet->FieldCount();
    std::vector<QVariant> linha(static_cast<size_t>(campos));
    for (int c = 0; c < campos; ++c)
        linha[size_t(c)] = m_dataSet->ValorEm(m_proxima, c);
    m_tabela->adicionar(std::move(linha));
    ++m_proxima;
}

void CopiaDataSet::copiarTudo()
{
    while (m_proxima < m_total && m_dataSet)
        copiarLinha();
    m_tabela->concluir();
}

void CopiaDataSet::fatia()
{
    QElapsedTimer relogio;
    relogio.start();
    while (m_proxima < m_total && m_dataSet) {
        copiarLinha();
        // The clock is read only every 64 rows; a slice yields at such a point once at least 8 ms
        // have passed.
        if ((m_proxima & 63) == 0 && relogio.elapsed() >= kMsPorFatia) {
            QTimer::singleShot(0, this, &CopiaDataSet::fatia);
            return;
        }
    }
    m_tabela->concluir();
}

} // namespace zelt
