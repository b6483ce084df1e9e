/*
 * Wraps a Firebird status vector. The caller passes vetor() to an isc_* call, then asks falhou,
 * and on failure builds a QSqlError with erro, which combines fb_interpret's text and isc_sqlcode.
 */
#include "FirebirdStatus.h"

#include <QStringList>

#include <cstring>

namespace zelt {

FirebirdStatus::FirebirdStatus()
{
    std::memset(m_vetor, 0, sizeof(m_vetor));
}

bool FirebirdStatus::falhou() const
{
    // A failure is isc_arg_gds (1) followed by a non-zero code. A zeroed vector, as the
    // constructor leaves it, reads as no failure.
    return m_vetor[0] == 1 && m_vetor[1] != 0;
}

QString FirebirdStatus::mensagem() const
{
    QStringList linhas;
    const ISC_STATUS* cursor = m_vetor;
    char buffer[1024];
    // fb_interpret advances the cursor through the vector and returns the length of each message
    // it writes, up to 1023 characters each, and returns 0 when none remain.
    while (fb_interpret(buffer, sizeof(buffer), &cursor) > 0)
        linhas << QString::fromUtf8(buffer);
    return linhas.join(QLatin1Char('\n'));
}

int FirebirdStatus::sqlcode() const
{
    return static_cast<int>(isc_sqlcode(m_vetor));
}

bool FirebirdStatus::contem(ISC_STATUS codigo) const
{
    int i = 0;
    // The vector is read as type/value entries up to isc_arg_end. The i + 1 bound keeps both slots
    // of an entry inside the array.
    while (i + 1 < ISC_STATUS_LENGTH && m_vetor[i] != isc_arg_end) {
        const ISC_STATUS tipo = m_vetor[i];
        if (tipo == isc_arg_gds && m_vetor[i + 1] == codigo)
            return true;
        // A counted string takes two slots (length, pointer); every other argument one.
        i += tipo == isc_arg_cstring ? 3 : 2;
    }
    return false;
}

QSqlError FirebirdStatus::erro(const QString& textoDriver, QSqlError::ErrorType tipo) const
{
    return QSqlError(textoDriver, mensagem(), tipo, QString::number(sqlcode()));
}

} // namespace zelt
