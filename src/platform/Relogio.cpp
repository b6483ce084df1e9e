#include "platform/Relogio.h"

#include <cstdlib>
#include <ctime>

namespace zelt {

namespace {
std::function<QDateTime()>& relogioAtual()
{
    static std::function<QDateTime()> relogio;
    return relogio;
}
} // namespace

QDateTime agoraLocal()
{
    const auto& relogio = relogioAtual();
    return relogio ? relogio() : QDateTime::currentDateTime();
}

QDate hojeLocal()
{
    return agoraLocal().date();
}

void fixarFusoHorarioDoSistema()
{
    // ":/etc/localtime" is the C library's own default spelled out, and Qt reads it as the
    // system zone too; a zone the user set is left alone.
    if (!qEnvironmentVariableIsSet("TZ")) {
        ::setenv("TZ", ":/etc/localtime", 1);
        ::tzset();
    }
}

void fixarRelogio(std::function<QDateTime()> relogio)
{
    relogioAtual() = std::move(relogio);
}

} // namespace zelt
