#pragma once

// Internal to zelt_data_firebird: the driver's only kind of transaction, and the transaction of a
// statement run outside an explicit one.

#include <ibase.h>

namespace zelt {

class FirebirdStatus;

class FirebirdTransacao
{
public:
    // Starts *handle as READ COMMITTED RECORD_VERSION WAIT READ WRITE: it sees what others
    // committed and waits on row locks instead of failing at once (the default parameter block
    // would start a SNAPSHOT transaction).
    static bool iniciar(isc_db_handle* banco, isc_tr_handle* handle, FirebirdStatus& status);
    // Starts *handle as SNAPSHOT WAIT READ WRITE with a lock time-out in seconds: every statement
    // sees the database as it was when the transaction started, and a row lock held by another
    // transaction is waited for at most that long.
    static bool iniciarInstantanea(isc_db_handle* banco, isc_tr_handle* handle, int esperaSegundos,
                                   FirebirdStatus& status);

    // The statement's own transaction: rolled back on destruction unless confirmed.
    FirebirdTransacao() = default;
    ~FirebirdTransacao();
    FirebirdTransacao(const FirebirdTransacao&) = delete;
    FirebirdTransacao& operator=(const FirebirdTransacao&) = delete;

    bool iniciar(isc_db_handle* banco, FirebirdStatus& status);
    bool confirmar(FirebirdStatus& status);
    isc_tr_handle* handle() { return &m_handle; }
    // Hands the open transaction over to the caller, who must end it.
    isc_tr_handle soltar()
    {
        const isc_tr_handle handle = m_handle;
        m_handle = 0;
        return handle;
    }

private:
    isc_tr_handle m_handle = 0;
};

} // namespace zelt
