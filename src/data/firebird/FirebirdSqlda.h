#pragma once

// Internal to zelt_data_firebird: owns one XSQLDA (input or output descriptor area) and the memory
// its variables point at.

#include <QByteArray>

#include <ibase.h>

#include <vector>

namespace zelt {

class FirebirdSqlda
{
public:
    FirebirdSqlda();
    ~FirebirdSqlda();
    FirebirdSqlda(const FirebirdSqlda&) = delete;
    FirebirdSqlda& operator=(const FirebirdSqlda&) = delete;

    XSQLDA* sqlda() { return m_sqlda; }
    // Number of variables described by Firebird (sqld).
    int quantidade() const { return m_sqlda->sqld; }
    // True when Firebird described more variables than there is room for (describe again).
    bool precisaCrescer() const { return m_sqlda->sqld > m_sqlda->sqln; }
    // Makes room for the described variables, discarding the current description.
    void crescer();

    XSQLVAR& var(int i) { return m_sqlda->sqlvar[i]; }
    // The variable exactly as Firebird described it (before forcing the null flag or any
    // per-execution override of an input parameter).
    const XSQLVAR& original(int i) const { return m_originais[static_cast<size_t>(i)]; }
    ISC_SHORT indicador(int i) const { return m_indicadores[static_cast<size_t>(i)]; }

    // Output side: keeps the description, forces the null flag (so sqlind is always written)
    // and points every variable at a buffer large enough for its type.
    void prepararSaida();
    // Input side: keeps the description; buffers are handed out per execution by definir*.
    void prepararEntrada();
    // Input side: restores the described types before binding new values.
    void restaurarEntrada();

    // Input side: sets variable i to NULL.
    void definirNulo(int i);
    // Input side: sets variable i to the given type/length/scale and copies the bytes in.
    void definirValor(int i, short tipo, short escala, short subTipo, const void* dados,
                      size_t tamanho);
    // Input side: variable i as SQL_VARYING text of the given character set.
    void definirTexto(int i, const QByteArray& bytes, short charset);

    void limpar();

private:
    void guardarOriginais();
    char* buffer(int i, size_t tamanho);

    XSQLDA* m_sqlda = nullptr;
    std::vector<XSQLVAR> m_originais;
    std::vector<std::vector<char>> m_buffers;
    std::vector<ISC_SHORT> m_indicadores;
};

} // namespace zelt
