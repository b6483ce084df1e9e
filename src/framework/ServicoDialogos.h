#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace zelt {

enum class TipoMensagem
{
    Informacao,
    Confirmacao,
    Aviso,
    Erro
};
enum class BotaoMensagem
{
    Nenhum,
    Ok,
    Sim,
    Nao,
    Cancelar
};

struct PedidoMensagem
{
    TipoMensagem tipo = TipoMensagem::Informacao;
    QString titulo;
    QString texto;
    QList<BotaoMensagem> botoes{BotaoMensagem::Ok};
    BotaoMensagem padrao = BotaoMensagem::Ok;
};

struct PedidoArquivo
{
    QString titulo;
    QString pastaInicial;
    QString filtro;
    bool salvar = false;
};

// Every dialog the program shows goes through this service, so that tests can answer and record
// them and the logic never opens a QMessageBox of its own.
class ServicoDialogos
{
public:
    virtual ~ServicoDialogos();

    // Shows a message box and returns the button chosen (Nenhum when closed otherwise).
    virtual BotaoMensagem mensagem(const PedidoMensagem& pedido) = 0;
    // Asks for one line of text; empty optional when cancelled.
    virtual std::optional<QString> entradaTexto(const QString& titulo, const QString& rotulo,
                                                const QString& valorInicial, bool senha) = 0;
    // Picks a file; empty text when cancelled.
    virtual QString escolherArquivo(const PedidoArquivo& pedido) = 0;
    // Picks a folder; empty text when cancelled.
    virtual QString escolherPasta(const QString& titulo, const QString& pastaInicial) = 0;

    // The service in use: the one installed last, else the default one (the Qt dialogs once the
    // application object has registered them, else one that answers every dialog with its default
    // button, since this library knows no widgets).
    static ServicoDialogos& atual();
    // Installs a service (null restores the default); returns the one it replaces.
    static std::unique_ptr<ServicoDialogos> instalar(std::unique_ptr<ServicoDialogos> servico);

    using Fabrica = std::unique_ptr<ServicoDialogos> (*)();
    // Registers the default service's maker; the widgets library registers the Qt dialogs.
    static void definirPadrao(Fabrica fabrica);
};

} // namespace zelt
