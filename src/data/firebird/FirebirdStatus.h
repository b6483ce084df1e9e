#pragma once

// Internal to zelt_data_firebird: wraps the Firebird status vector. Includes ibase.h, so it is kept
// out of the public headers.

#include <QSqlError>
#include <QString>

#include <ibase.h>

namespace zelt {

class FirebirdStatus
{
public:
    FirebirdStatus();

    // Pointer handed to every isc_* call.
    ISC_STATUS* vetor() { return m_vetor; }

    bool falhou() const;
    // Firebird's own text (fb_interpret lines joined with "\n").
    QString mensagem() const;
    // SQL code (isc_sqlcode), e.g. -204 for an unknown table.
    int sqlcode() const;
    // True when the error chain holds the given Firebird error code (isc_update_conflict...).
    bool contem(ISC_STATUS codigo) const;
    // The error to report: Firebird's text as databaseText and the SQL code as nativeErrorCode.
    QSqlError erro(const QString& textoDriver, QSqlError::ErrorType tipo) const;

private:
    ISC_STATUS_ARRAY m_vetor;
};

} // namespace zelt
