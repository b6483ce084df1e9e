/*
 * Owns one Firebird XSQLDA and the memory its variables point at. It starts with room for 16
 * variables; after a describe, when precisaCrescer reports more, crescer reallocates and the
 * caller must describe again. prepararSaida or prepararEntrada then saves the described variables
 * and gives each one a buffer and a null indicator, all held in vectors owned here. On the input
 * side, restaurarEntrada resets each variable before binding, and the definir* calls override its
 * type and data for one execution.
 */
#include "FirebirdSqlda.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace zelt {

namespace {

// Most statements have few columns; larger ones are described a second time.
constexpr short kVariaveisIniciais = 16;

// calloc zeroes the area, so sqld starts at 0 and every variable pointer starts null. sqln tells
// Firebird how many variables it may fill in. A failed allocation throws, as new would.
XSQLDA* alocar(short variaveis)
{
    auto* sqlda = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(variaveis)));
    if (!sqlda)
        throw std::bad_alloc();
    sqlda->version = SQLDA_VERSION1;
    sqlda->sqln = variaveis;
    return sqlda;
}

// The & ~1 drops the nullable bit before the type test. For example, VARCHAR(20) with sqllen 20
// needs 22 bytes and INTEGER with sqllen 4 needs 4. A length of 0 or less gives 1 byte, so sqldata
// is never left null.
size_t tamanhoBuffer(const XSQLVAR& var)
{
    const size_t tamanho = static_cast<size_t>(var.sqllen > 0 ? var.sqllen : 0);
    // SQL_VARYING carries a 2-byte length before the text.
    if ((var.sqltype & ~1) == SQL_VARYING)
        return tamanho + sizeof(ISC_USHORT);
    return tamanho > 0 ? tamanho : 1;
}

} // namespace

FirebirdSqlda::FirebirdSqlda() : m_sqlda(alocar(kVariaveisIniciais)) {}

FirebirdSqlda::~FirebirdSqlda()
{
    std::free(m_sqlda);
}

// sqld must be read before limpar sets it to 0. For example, if a describe reported 40 variables
// with room for 16, the new area has sqln 40 and no description, so the statement must be
// described again.
void FirebirdSqlda::crescer()
{
    const short necessarias = m_sqlda->sqld;
    limpar();
    std::free(m_sqlda);
    m_sqlda = nullptr;
    m_sqlda = alocar(necessarias);
}

// The vectors are sized once here. This keeps the sqlind pointers into m_indicadores valid until
// the next guardarOriginais or limpar.
void FirebirdSqlda::guardarOriginais()
{
    const int n = quantidade();
    m_originais.assign(m_sqlda->sqlvar, m_sqlda->sqlvar + n);
    m_buffers.assign(static_cast<size_t>(n), {});
    m_indicadores.assign(static_cast<size_t>(n), 0);
}

void FirebirdSqlda::prepararSaida()
{
    guardarOriginais();
    for (int i = 0; i < quantidade(); ++i) {
        XSQLVAR& v = var(i);
        // With the nullable bit forced, Firebird writes the indicator even for NOT NULL columns,
        // so every column's nullness is read the same way through indicador(i).
        v.sqltype |= 1;
        v.sqlind = &m_indicadores[static_cast<size_t>(i)];
        v.sqldata = buffer(i, tamanhoBuffer(v));
    }
}

void FirebirdSqlda::prepararEntrada()
{
    guardarOriginais();
    restaurarEntrada();
}

// Each variable gets back its described type, indicator 0 and a fresh zeroed buffer. Without this,
// a definirTexto or definirNulo from the previous execution would carry over.
void FirebirdSqlda::restaurarEntrada()
{
    for (int i = 0; i < quantidade(); ++i) {
        XSQLVAR& v = var(i);
        v = m_originais[static_cast<size_t>(i)];
        v.sqlind = &m_indicadores[static_cast<size_t>(i)];
        m_indicadores[static_cast<size_t>(i)] = 0;
        v.sqldata = buffer(i, tamanhoBuffer(v));
    }
}

// assign may move the bytes, so every caller stores the returned pointer in sqldata again. The
// buffer is zero-filled and never smaller than 1 byte.
char* FirebirdSqlda::buffer(int i, size_t tamanho)
{
    std::vector<char>& b = m_buffers[static_cast<size_t>(i)];
    b.assign(tamanho > 0 ? tamanho : 1, 0);
    return b.data();
}

void FirebirdSqlda::definirNulo(int i)
{
    XSQLVAR& v = var(i);
    // Firebird only reads the -1 indicator when the nullable bit is set, so the bit is forced even
    // for a parameter described NOT NULL.
    v.sqltype |= 1;
    m_indicadores[static_cast<size_t>(i)] = -1;
}

void FirebirdSqlda::definirValor(int i, short tipo, short escala, short subTipo, const void* dados,
                                 size_t tamanho)
{
    XSQLVAR& v = var(i);
    // The value's own type replaces the described one, and Firebird converts it. sqllen is the
    // byte count narrowed to short.
    v.sqltype = static_cast<short>(tipo | 1);
    v.sqlscale = escala;
    v.sqlsubtype = subTipo;
    v.sqllen = static_cast<short>(tamanho);
    char* destino = buffer(i, tamanho);
    if (tamanho > 0)
        std::memcpy(destino, dados, tamanho);
    v.sqldata = destino;
    m_indicadores[static_cast<size_t>(i)] = 0;
}

void FirebirdSqlda::definirTexto(int i, const QByteArray& bytes, short charset)
{
    XSQLVAR& v = var(i);
    // The buffer holds the 2-byte length in host order, followed by the bytes. For example, 3
    // bytes of text make a 5-byte buffer with sqllen 3. The character set goes in sqlsubtype.
    const auto tamanho = static_cast<ISC_USHORT>(bytes.size());
    v.sqltype = SQL_VARYING | 1;
    v.sqlscale = 0;
    v.sqlsubtype = charset;
    v.sqllen = static_cast<short>(tamanho);
    char* destino = buffer(i, sizeof(ISC_USHORT) + tamanho);
    std::memcpy(destino, &tamanho, sizeof(ISC_USHORT));
    if (tamanho > 0)
        std::memcpy(destino + sizeof(ISC_USHORT), bytes.constData(), tamanho);
    v.sqldata = destino;
    m_indicadores[static_cast<size_t>(i)] = 0;
}

void FirebirdSqlda::limpar()
{
    // The allocated area and its sqln are kept. With sqld at 0, quantidade returns 0 until the
    // next describe.
    m_sqlda->sqld = 0;
    m_originais.clear();
    m_buffers.clear();
    m_indicadores.clear();
}

} // namespace zelt
