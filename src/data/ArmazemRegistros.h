#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

namespace zelt {

// Where the packed records of a TNvClientDataSet live: large blocks that only grow, so a record
// never moves and a row can point at it. Each record is kept behind its length (4 bytes,
// little-endian), which is also how the archive file frames rows.
class ArmazemRegistros
{
public:
    ArmazemRegistros() = default;
    ArmazemRegistros(const ArmazemRegistros&) = delete;
    ArmazemRegistros& operator=(const ArmazemRegistros&) = delete;

    // Copies a record in; returns where its length prefix starts.
    const char* guardar(const char* registro, quint32 tamanho);
    // Room for a record of that size, to be filled by the caller; returns where its length
    // prefix starts (the record itself follows it).
    char* reservar(quint32 tamanho);
    void limpar();
    // Bytes taken by blocks (what the records cost in memory).
    qint64 bytesAlocados() const { return m_alocados; }

    static quint32 tamanho(const char* guardado);
    static const char* registro(const char* guardado) { return guardado + 4; }

private:
    std::vector<std::unique_ptr<char[]>> m_blocos;
    char* m_livre = nullptr;
    size_t m_restante = 0;
    qint64 m_alocados = 0;
};

} // namespace zelt
