#pragma once

#include <QString>

namespace zelt {

// Outcome of a sign-in at the access server.
struct TBooleanEvent
{
    bool Success = false;
    QString Message;
};

} // namespace zelt
