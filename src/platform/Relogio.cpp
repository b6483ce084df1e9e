#include "platform/Relogio.h"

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

void fixarRelogio(std::function<QDateTime()> relogio)
{
    relogioAtual() = std::move(relogio);
}

} // namespace zelt
