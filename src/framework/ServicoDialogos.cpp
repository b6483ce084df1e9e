/*
 * Holds one process-wide dialog service in a function-local static. atual() builds it lazily from
 * the registered factory or, without one, from a logging fallback. instalar swaps it out.
 */
#include "framework/ServicoDialogos.h"

#include <QtDebug>

namespace zelt {

namespace {
std::unique_ptr<ServicoDialogos>& servicoInstalado()
{
    static std::unique_ptr<ServicoDialogos> servico;
    return servico;
}

ServicoDialogos::Fabrica& fabricaPadrao()
{
    static ServicoDialogos::Fabrica fabrica = nullptr;
    return fabrica;
}

// A program without widgets has nobody to ask: the message goes to the log and every dialog
// takes its default answer.
class ServicoDialogosSemJanelas : public ServicoDialogos
{
public:
    BotaoMensagem mensagem(const PedidoMensagem& pedido) override
    {
        // The request's own default button is the answer, not Nenhum, so Confirmacao with
        // padraoNao false returns true here.
        qWarning().noquote() << pedido.titulo << ":" << pedido.texto;
        return pedido.padrao;
    }
    std::optional<QString> entradaTexto(const QString&, const QString&, const QString&,
                                        bool) override
    {
        return std::nullopt;
    }
    QString escolherArquivo(const PedidoArquivo&) override { return {}; }
    QString escolherPasta(const QString&, const QString&) override { return {}; }
};
} // namespace

ServicoDialogos::~ServicoDialogos() = default;

ServicoDialogos& ServicoDialogos::atual()
{
    auto& servico = servicoInstalado();
    if (!servico) {
        // The factory is consulted only while no service is installed. After instalar(nullptr),
        // the next atual() builds a fresh default.
        if (const Fabrica fabrica = fabricaPadrao())
            servico = fabrica();
        else
            servico = std::make_unique<ServicoDialogosSemJanelas>();
    }
    return *servico;
}

std::unique_ptr<ServicoDialogos> ServicoDialogos::instalar(std::unique_ptr<ServicoDialogos> servico)
{
    // The old service is moved out before the new one goes in, and the caller receives its
    // ownership.
    auto anterior = std::move(servicoInstalado());
    servicoInstalado() = std::move(servico);
    return anterior;
}

void ServicoDialogos::definirPadrao(Fabrica fabrica)
{
    fabricaPadrao() = fabrica;
}

} // namespace zelt
