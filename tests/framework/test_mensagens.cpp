/*
 * Tests the message-box functions against DialogosGravados, which records each box's kind, title,
 * text, buttons and default button, and answers from a queue the test fills. Plain boxes get a
 * single Ok button. Confirmacao is true only for Sim and can default to Nao. With no dialog
 * service installed, every call takes its default answer.
 */
#include "framework/Erros.h"
#include "framework/Mensagens.h"
#include "support/GravadorDialogos.h"

#include <gtest/gtest.h>

using namespace zelt;
using zelt::teste::DialogosGravados;

TEST(Mensagens, EachBoxHasItsTitleIconAndButtons)
{
    DialogosGravados dialogos;
    Informacao(QStringLiteral("i"));
    Alerta(QStringLiteral("a"));
    Erro(QStringLiteral("e"));
    // Informacao, Alerta and Erro each record one box, in call order.
    ASSERT_EQ(dialogos->gravados.size(), 3);
    const struct
    {
        TipoMensagem tipo;
        const char* titulo;
    } esperados[] = {{TipoMensagem::Informacao, "Informação"},
                     {TipoMensagem::Aviso, "Alerta"},
                     {TipoMensagem::Erro, "Erro"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dialogos->gravados[i].tipo, esperados[i].tipo);
        EXPECT_EQ(dialogos->gravados[i].titulo, QString::fromUtf8(esperados[i].titulo));
        EXPECT_EQ(dialogos->gravados[i].botoes, QList<BotaoMensagem>{BotaoMensagem::Ok});
    }
}

TEST(Mensagens, ConfirmacaoIsTrueOnlyForYes)
{
    DialogosGravados dialogos;
    // The queued answers are used one per Confirmacao call, in order.
    dialogos->respostasMensagem << BotaoMensagem::Sim << BotaoMensagem::Nao
                                << BotaoMensagem::Nenhum;
    EXPECT_TRUE(Confirmacao(QStringLiteral("Continuar?")));
    EXPECT_FALSE(Confirmacao(QStringLiteral("Continuar?")));
    EXPECT_FALSE(Confirmacao(QStringLiteral("Continuar?"))); // closed without choosing
    const auto& caixa = dialogos->gravados.first();
    EXPECT_EQ(caixa.titulo, QStringLiteral("Confirmação"));
    EXPECT_EQ(caixa.tipo, TipoMensagem::Confirmacao);
    EXPECT_EQ(caixa.botoes, (QList<BotaoMensagem>{BotaoMensagem::Sim, BotaoMensagem::Nao}));
    EXPECT_EQ(caixa.padrao, BotaoMensagem::Sim);

    // Passing true makes Nao the default button instead of Sim.
    Confirmacao(QStringLiteral("Apagar?"), true);
    EXPECT_EQ(dialogos->gravados.last().padrao, BotaoMensagem::Nao);
}

TEST(Mensagens, DialogoPadraoKeepsTheKindAndTitleWithOneOkButton)
{
    DialogosGravados dialogos;
    // DialogoPadrao keeps the caller's kind and title instead of the fixed titles that Informacao,
    // Alerta and Erro use.
    DialogoPadrao(TipoMensagem::Erro, QStringLiteral("Login"), QStringLiteral("Falha"));
    DialogoPadrao(TipoMensagem::Aviso, QStringLiteral("Aviso"), QStringLiteral("Driver antigo"));
    ASSERT_EQ(dialogos->gravados.size(), 2);
    EXPECT_EQ(dialogos->gravados[0].tipo, TipoMensagem::Erro);
    EXPECT_EQ(dialogos->gravados[0].titulo, QStringLiteral("Login"));
    EXPECT_EQ(dialogos->gravados[0].texto, QStringLiteral("Falha"));
    EXPECT_EQ(dialogos->gravados[1].tipo, TipoMensagem::Aviso);
    for (const auto& caixa : dialogos->gravados) {
        EXPECT_EQ(caixa.botoes, QList<BotaoMensagem>{BotaoMensagem::Ok});
        EXPECT_EQ(caixa.padrao, BotaoMensagem::Ok);
    }
}

// This library knows no widgets: until the application object registers the Qt dialogs, nobody
// is asked and every dialog takes its default answer.
TEST(Mensagens, WithoutARegisteredDefaultEveryDialogTakesItsDefaultAnswer)
{
    // instalar returns the service it replaces, so the test can put it back at the end. Without
    // that, later tests in the same process would run with no service. The checks below are
    // EXPECTs and do not abort, so the restore always runs.
    auto anterior = ServicoDialogos::instalar(nullptr);
    EXPECT_FALSE(Confirmacao(QStringLiteral("Apagar?"), true));
    EXPECT_TRUE(Confirmacao(QStringLiteral("Continuar?")));
    // With no service, a text prompt gives no value and a folder choice gives an empty path.
    EXPECT_FALSE(ServicoDialogos::atual()
                     .entradaTexto(QStringLiteral("t"), QStringLiteral("r"), QString(), false)
                     .has_value());
    EXPECT_TRUE(ServicoDialogos::atual().escolherPasta(QStringLiteral("t"), QString()).isEmpty());
    ServicoDialogos::instalar(std::move(anterior));
}
