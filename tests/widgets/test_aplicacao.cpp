// Runs under a real AplicacaoZelt, so it has a main() of its own.
#include "framework/Erros.h"
#include "support/GravadorDialogos.h"
#include "widgets/AplicacaoZelt.h"

#include <QEvent>
#include <gtest/gtest.h>

using namespace zelt;
using zelt::teste::DialogosGravados;

namespace {
// Counts user events. The first one throws out of event(), later ones are handled, and every other
// event goes on to QObject.
class ObjetoQueFalha : public QObject
{
public:
    int eventos = 0;
    bool event(QEvent* evento) override
    {
        if (evento->type() == QEvent::User) {
            ++eventos;
            if (eventos == 1)
                throw EDatabaseError(QStringLiteral("conexão perdida"));
            return true;
        }
        return QObject::event(evento);
    }
};
} // namespace

// Both events are posted before one processEvents run, so the exception from the first must be
// caught during delivery for the second to arrive. Exactly one error message is recorded, titled
// with the display name main sets and carrying the exception's text.
TEST(AplicacaoZelt, ErrorsEscapingHandlersAreReportedAndTheLoopGoesOn)
{
    DialogosGravados dialogos;
    ObjetoQueFalha objeto;
    QCoreApplication::postEvent(&objeto, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&objeto, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    EXPECT_EQ(objeto.eventos, 2); // the second event was still delivered
    ASSERT_EQ(dialogos->gravados.size(), 1);
    EXPECT_EQ(dialogos->gravados[0].tipo, TipoMensagem::Erro);
    EXPECT_EQ(dialogos->gravados[0].titulo, QStringLiteral("Zelt - Norvik Sistemas"));
    EXPECT_EQ(dialogos->gravados[0].texto, QStringLiteral("conexão perdida"));
}

TEST(AplicacaoZelt, QtsOwnTextsAreInPortuguese)
{
    // The standard buttons and the folder picker take their texts from these.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    // Because both texts come through QCoreApplication::translate, they pass only if the running
    // application has a translator covering Qt's own contexts.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Find Directory"),
              QStringLiteral("Localizar a pasta"));
}

int main(int argc, char** argv)
{
    // Set before the application object exists, since the platform plugin is chosen when it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Built before InitGoogleTest, so every test runs under it and it sees argc and argv first.
    AplicacaoZelt aplicacao(argc, argv);
    // The error message test expects exactly this text as its title.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zelt - Norvik Sistemas"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
