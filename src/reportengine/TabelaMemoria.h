#pragma once

#include "reportengine/FonteDados.h"

#include <QMutex>
#include <QWaitCondition>

#include <vector>

namespace zelt {

// Rows held in memory, one QVariant per cell. It may be filled while a preparation already reads
// it (a copy taken in slices on the window's thread): readers of a row not yet added wait until
// it comes or concluir() says there are no more.
class TabelaMemoria : public FonteDados
{
public:
    explicit TabelaMemoria(QStringList campos, bool concluida = true);

    QStringList campos() const override { return m_campos; }
    bool existeLinha(int linha) const override;
    QVariant valor(int linha, int campo) const override;

    void adicionar(std::vector<QVariant> linha);
    void adicionar(const QVariantList& linha);
    // No more rows will come; waiting readers are released.
    void concluir();
    int quantidade() const;

private:
    QStringList m_campos;
    mutable QMutex m_trava;
    mutable QWaitCondition m_chegou;
    std::vector<std::vector<QVariant>> m_linhas;
    bool m_concluida;
};

} // namespace zelt
