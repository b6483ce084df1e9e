#pragma once

#include "framework/ServicoDialogos.h"

#include <QList>
#include <QQueue>
#include <QString>

namespace zelt::teste {

struct DialogoGravado
{
    enum class Genero
    {
        Mensagem,
        Entrada,
        Arquivo,
        Pasta
    };
    Genero genero = Genero::Mensagem;
    TipoMensagem tipo = TipoMensagem::Informacao;
    QString titulo;
    QString texto;
    QList<BotaoMensagem> botoes;
    BotaoMensagem padrao = BotaoMensagem::Nenhum;
};

// Stands in for every dialog: records what would have been shown and answers from queues. A
// message box without a queued answer gets its default button; a text, file or folder request
// without one is cancelled.
class GravadorDialogos : public ServicoDialogos
{
public:
    QList<DialogoGravado> gravados;
    QQueue<BotaoMensagem> respostasMensagem;
    QQueue<QString> respostasTexto;
    QQueue<QString> respostasArquivo;
    QQueue<QString> respostasPasta;

    BotaoMensagem mensagem(const PedidoMensagem& pedido) override;
    std::optional<QString> entradaTexto(const QString& titulo, const QString& rotulo,
                                        const QString& valorInicial, bool senha) override;
    QString escolherArquivo(const PedidoArquivo& pedido) override;
    QString escolherPasta(const QString& titulo, const QString& pastaInicial) override;
};

// Installs a recorder for the lifetime of the object and puts the previous service back.
class DialogosGravados
{
public:
    DialogosGravados();
    ~DialogosGravados();
    GravadorDialogos* operator->() { return m_gravador; }
    GravadorDialogos& operator*() { return *m_gravador; }

private:
    GravadorDialogos* m_gravador;
    std::unique_ptr<ServicoDialogos> m_anterior;
};

} // namespace zelt::teste
