#pragma once

#include <QString>

namespace zelt {

// The user reported to the access server by Access and repeated by every RefreshAccess.
struct TZeltLogin
{
    QString Username;
    QString Group;
    QString Info; // the workstation description, a JSON object carried as text
};

} // namespace zelt
