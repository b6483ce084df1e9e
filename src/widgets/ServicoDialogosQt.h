#pragma once

#include "framework/ServicoDialogos.h"

namespace zelt {

// The real dialogs: QMessageBox, QInputDialog and QFileDialog with Portuguese button texts.
class ServicoDialogosQt : public ServicoDialogos
{
public:
    BotaoMensagem mensagem(const PedidoMensagem& pedido) override;
    std::optional<QString> entradaTexto(const QString& titulo, const QString& rotulo,
                                        const QString& valorInicial, bool senha) override;
    QString escolherArquivo(const PedidoArquivo& pedido) override;
    QString escolherPasta(const QString& titulo, const QString& pastaInicial) override;
};

} // namespace zelt
