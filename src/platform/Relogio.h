#pragma once

#include <QDateTime>
#include <functional>

namespace zelt {

// Workstation time. Everything that reads the local clock goes through here so that tests can
// fix it; the server's time always comes from the database instead.
QDateTime agoraLocal();
QDate hojeLocal();

// Names the system's time zone in TZ when nothing else is named there. With TZ unset, the C
// library looks at /etc/localtime again on every local-time conversion (one stat per timestamp
// value read from the database); named, it reads the file once. Call at start, before threads.
void fixarFusoHorarioDoSistema();

// Replaces the clock (an empty function restores the real one).
void fixarRelogio(std::function<QDateTime()> relogio);

} // namespace zelt
