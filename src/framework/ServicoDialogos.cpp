#include "framework/ServicoDialogos.h"

#include "framework/ServicoDialogosQt.h"

namespace zelt {

namespace {
std::unique_ptr<ServicoDialogos>& servicoInstalado()
{
    static std::unique_ptr<ServicoDialogos> servico;
    return servico;
}
} // namespace

ServicoDialogos::~ServicoDialogos() = default;

ServicoDialogos& ServicoDialogos::atual()
{
    auto& servico = servicoInstalado();
    if (!servico)
        servico = std::make_unique<ServicoDialogosQt>();
    return *servico;
}

std::unique_ptr<ServicoDialogos> ServicoDialogos::instalar(std::unique_ptr<ServicoDialogos> servico)
{
    auto anterior = std::move(servicoInstalado());
    servicoInstalado() = std::move(servico);
    return anterior;
}

} // namespace zelt
