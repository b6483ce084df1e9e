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

    Confirmacao(QStringLiteral("Apagar?"), true);
    EXPECT_EQ(dialogos->gravados.last().padrao, BotaoMensagem::Nao);
}
