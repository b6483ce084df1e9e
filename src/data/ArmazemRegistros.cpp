#include "data/ArmazemRegistros.h"

#include <QtEndian>

#include <cstring>

namespace zelt {

namespace {

// Big enough that allocation cost vanishes, small enough that the last, partly used block
// wastes little; a record larger than a quarter of it gets a block of its own.
constexpr size_t kTamanhoBloco = 1 << 20;

} // namespace

char* ArmazemRegistros::reservar(quint32 tamanho)
{
    const size_t necessario = size_t(tamanho) + 4;
    char* destino = nullptr;
    if (necessario > kTamanhoBloco / 4) {
        m_blocos.push_back(std::make_unique_for_overwrite<char[]>(necessario));
        m_alocados += qint64(necessario);
        destino = m_blocos.back().get();
    } else {
        if (necessario > m_restante) {
            m_blocos.push_back(std::make_unique_for_overwrite<char[]>(kTamanhoBloco));
            m_alocados += qint64(kTamanhoBloco);
            m_livre = m_blocos.back().get();
            m_restante = kTamanhoBloco;
        }
        destino = m_livre;
        m_livre += necessario;
        m_restante -= necessario;
    }
    qToLittleEndian<quint32>(tamanho, destino);
    return destino;
}

const char* ArmazemRegistros::guardar(const char* registro, quint32 tamanho)
{
    char* destino = reservar(tamanho);
    if (tamanho > 0)
        std::memcpy(destino + 4, registro, tamanho);
    return destino;
}

void ArmazemRegistros::limpar()
{
    m_blocos.clear();
    m_livre = nullptr;
    m_restante = 0;
    m_alocados = 0;
}

quint32 ArmazemRegistros::tamanho(const char* guardado)
{
    return qFromLittleEndian<quint32>(guardado);
}

} // namespace zelt
