#pragma once

#include <QList>
#include <QString>

namespace zelt {

class TCompanyInfo;

// Member "type" of a database entry: "G" entries are offered to the operator; "O" (main) and
// "C" (catalogue) belong to a "G" entry; "A" is the access database; "F" and "X" are unused here.
enum class TDatabaseKind
{
    dkG = 0,
    dkA = 1,
    dkO = 2,
    dkC = 3,
    dkF = 4,
    dkX = 5
};

// The kind a "type" text names; any other text gives dkG, the kind a new entry starts with.
TDatabaseKind TDatabaseKindDeTipo(const QString& tipo);

// One database of a company as the access server lists it. Entries are created by the client's
// list reader and never change afterwards, so they can be read from any thread.
struct TDatabaseInfo
{
    int Id = 0;
    QString Host;     // database path as the database client expects it
    QString Password; // database password: never log or show it
    TDatabaseKind Kind = TDatabaseKind::dkG;
    QString Description;
    int Parent = 0; // Id of the entry of the same company this one belongs to
    const TCompanyInfo* Company = nullptr;
};

using TDatabaseInfoArray = QList<const TDatabaseInfo*>;

} // namespace zelt
