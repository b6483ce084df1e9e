#pragma once

#include <QDateTime>
#include <QString>

namespace zelt {

// The client of the maker's web API, one per process. This program sends nothing through it;
// start-up and the sign-in only hand it the user name and the typed password, which it keeps
// in memory for the suite's other modules and never writes anywhere.
class TNorvikApi
{
public:
    QDateTime Criacao = QDateTime::currentDateTime();
    QString Usuario;
    QString Senha;
};

TNorvikApi& NorvikApi();

} // namespace zelt
