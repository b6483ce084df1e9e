/*
 * Maps the dialog service's requests onto Qt's standard dialogs, each parented to the active
 * window. A message request goes through three helpers that turn its kind into an icon and each of
 * its buttons into a Portuguese text and a role. The reply is the button value whose widget was
 * clicked. Text, file and folder requests go straight to QInputDialog and QFileDialog and pass
 * their results through.
 */
#include "widgets/ServicoDialogosQt.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace zelt {

namespace {

QMessageBox::Icon icone(TipoMensagem tipo)
{
    switch (tipo) {
    case TipoMensagem::Informacao:
        return QMessageBox::Information;
    case TipoMensagem::Confirmacao:
        return QMessageBox::Question;
    case TipoMensagem::Aviso:
        return QMessageBox::Warning;
    case TipoMensagem::Erro:
        return QMessageBox::Critical;
    }
    // Reached only for a value outside the four kinds.
    return QMessageBox::NoIcon;
}

QString textoBotao(BotaoMensagem botao)
{
    switch (botao) {
    case BotaoMensagem::Ok:
        return QStringLiteral("OK");
    case BotaoMensagem::Sim:
        return QStringLiteral("&Sim");
    case BotaoMensagem::Nao:
        return QStringLiteral("&Não");
    case BotaoMensagem::Cancelar:
        return QStringLiteral("Cancelar");
    case BotaoMensagem::Nenhum:
        break;
    }
    // Nenhum, or any value outside the list, gets an empty text.
    return {};
}

QMessageBox::ButtonRole papel(BotaoMensagem botao)
{
    switch (botao) {
    case BotaoMensagem::Ok:
        return QMessageBox::AcceptRole;
    case BotaoMensagem::Sim:
        return QMessageBox::YesRole;
    case BotaoMensagem::Nao:
        return QMessageBox::NoRole;
    // Cancelar, Nenhum and any other value take the reject role.
    default:
        return QMessageBox::RejectRole;
    }
}

} // namespace

BotaoMensagem ServicoDialogosQt::mensagem(const PedidoMensagem& pedido)
{
    QMessageBox caixa(icone(pedido.tipo), pedido.titulo, pedido.texto, QMessageBox::NoButton,
                      QApplication::activeWindow());
    // Each added widget is paired with the value it stands for, so that the click can be mapped
    // back after exec().
    QList<std::pair<QAbstractButton*, BotaoMensagem>> botoes;
    for (BotaoMensagem botao : pedido.botoes) {
        QPushButton* widget = caixa.addButton(textoBotao(botao), papel(botao));
        botoes.append({widget, botao});
        // When several entries equal padrao, the last one added stays the default.
        if (botao == pedido.padrao)
            caixa.setDefaultButton(widget);
    }
    caixa.exec();
    for (const auto& [widget, botao] : botoes)
        if (caixa.clickedButton() == widget)
            return botao;
    // Reached when the clicked button is none of the listed ones.
    return BotaoMensagem::Nenhum;
}

std::optional<QString> ServicoDialogosQt::entradaTexto(const QString& titulo, const QString& rotulo,
                                                       const QString& valorInicial, bool senha)
{
    bool ok = false;
    const QString texto =
        QInputDialog::getText(QApplication::activeWindow(), titulo, rotulo,
                              senha ? QLineEdit::Password : QLineEdit::Normal, valorInicial, &ok);
    // ok is false when the user cancels, which tells a cancel apart from an accepted empty text.
    if (!ok)
        return std::nullopt;
    return texto;
}

QString ServicoDialogosQt::escolherArquivo(const PedidoArquivo& pedido)
{
    // Both file dialogs return an empty string when the user cancels.
    if (pedido.salvar)
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), pedido.titulo,
                                            pedido.pastaInicial, pedido.filtro);
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), pedido.titulo,
                                        pedido.pastaInicial, pedido.filtro);
}

QString ServicoDialogosQt::escolherPasta(const QString& titulo, const QString& pastaInicial)
{
    // Returns an empty string when the user cancels.
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), titulo, pastaInicial);
}

} // namespace zelt
