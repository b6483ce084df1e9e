#pragma once

#include <QDateTime>
#include <functional>

namespace zelt {

// Workstation time. Everything that reads the local clock goes through here so that tests can
// fix it; the server's time always comes from the database instead.
QDateTime agoraLocal();
QDate hojeLocal();

// Replaces the clock (an empty function restores the real one).
void fixarRelogio(std::function<QDateTime()> relogio);

} // namespace zelt
