/*
 * Starts Firebird transactions with one of two parameter blocks. The static iniciar and
 * iniciarInstantanea start a handle that the caller owns. An instance owns one handle: it is
 * rolled back in the destructor unless confirmar committed it or soltar handed it to the caller.
 */
#include "FirebirdTransacao.h"

#include "FirebirdStatus.h"

namespace zelt {

namespace {

// clang-format off
const char kTpb[] = {isc_tpb_version3,
                     isc_tpb_write,
                     isc_tpb_read_committed, isc_tpb_rec_version,
                     isc_tpb_wait};
// clang-format on

} // namespace

// On failure the handle is set back to 0, so a caller that treats a non-zero handle as an open
// transaction never sees a half-started one.
bool FirebirdTransacao::iniciar(isc_db_handle* banco, isc_tr_handle* handle, FirebirdStatus& status)
{
    isc_start_transaction(status.vetor(), handle, 1, banco,
                          static_cast<unsigned short>(sizeof(kTpb)), kTpb);
    if (status.falhou()) {
        *handle = 0;
        return false;
    }
    return true;
}

bool FirebirdTransacao::iniciarInstantanea(isc_db_handle* banco, isc_tr_handle* handle,
                                           int esperaSegundos, FirebirdStatus& status)
{
    // The wait is at least 1 second. isc_tpb_lock_timeout takes a 4-byte little-endian value: for
    // example, 300 seconds becomes 44, 1, 0, 0.
    const int espera = esperaSegundos < 1 ? 1 : esperaSegundos;
    // clang-format off
    const char tpb[] = {isc_tpb_version3,
                        isc_tpb_write,
                        isc_tpb_concurrency,
                        isc_tpb_wait,
                        isc_tpb_lock_timeout, 4,
                        char(espera & 0xFF), char((espera >> 8) & 0xFF),
                        char((espera >> 16) & 0xFF), char((espera >> 24) & 0xFF)};
    // clang-format on
    isc_start_transaction(status.vetor(), handle, 1, banco,
                          static_cast<unsigned short>(sizeof(tpb)), tpb);
    if (status.falhou()) {
        *handle = 0;
        return false;
    }
    return true;
}

// Errors from this rollback go to a local status that is discarded.
FirebirdTransacao::~FirebirdTransacao()
{
    if (m_handle) {
        FirebirdStatus status;
        isc_rollback_transaction(status.vetor(), &m_handle);
    }
}

bool FirebirdTransacao::iniciar(isc_db_handle* banco, FirebirdStatus& status)
{
    return iniciar(banco, &m_handle, status);
}

bool FirebirdTransacao::confirmar(FirebirdStatus& status)
{
    // A "COMMIT" or "ROLLBACK" statement may already have ended it.
    if (!m_handle)
        return true;
    // On success Firebird sets m_handle to 0. When the commit fails the handle stays set, so the
    // destructor rolls it back.
    isc_commit_transaction(status.vetor(), &m_handle);
    return !status.falhou();
}

} // namespace zelt
