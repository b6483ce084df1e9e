#include "widgets/AplicacaoZelt.h"

#include "framework/Erros.h"
#include "framework/Mensagens.h"
#include "framework/ServicoDialogos.h"
#include "widgets/ServicoDialogosQt.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace zelt {

void relatarErro(const std::exception& erro)
{
    QString titulo = QGuiApplication::applicationDisplayName();
    if (titulo.isEmpty())
        titulo = QStringLiteral("Zelt - Norvik Sistemas");
    DialogoPadrao(TipoMensagem::Erro, titulo, mensagemDeErro(erro));
}

AplicacaoZelt::AplicacaoZelt(int& argc, char** argv) : QApplication(argc, argv)
{
    // The dialog service's core knows no widgets; the program's dialogs are the Qt ones.
    ServicoDialogos::definirPadrao(
        []() -> std::unique_ptr<ServicoDialogos> { return std::make_unique<ServicoDialogosQt>(); });
    // Qt's own texts (standard buttons, the folder picker) in the operator's language. Missing
    // translation files leave them in English; nothing else depends on them.
    auto* traducao = new QTranslator(this);
    if (traducao->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(traducao);
    else
        delete traducao;
}

bool AplicacaoZelt::notify(QObject* destino, QEvent* evento)
{
    try {
        return QApplication::notify(destino, evento);
    } catch (const std::exception& erro) {
        relatarErro(erro);
    }
    return false;
}

} // namespace zelt
