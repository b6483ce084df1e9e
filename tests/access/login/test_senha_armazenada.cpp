// The password check and the support user's upkeep on access databases whose USUARIOS.SENHA_US
// is declared OCTETS (the project's script), NONE or WIN1252 (older databases of the suite).
#include "SessaoLoginTeste.h"

#include "access/CodigoDiario.h"
#include "access/login/RegistroAcesso.h"
#include "access/login/TForm_Acesso.h"
#include "access/login/TdmIbAcesso.h"
#include "config/TSistema.h"

#include <QLineEdit>
#include <algorithm>
#include <gtest/gtest.h>

using namespace zelt;
using namespace zelt::teste;

namespace {

const QString kEmpresa = QStringLiteral("ACME Calçados Ltda"); // the demo main database's company
const QString kChave = QStringLiteral("Tst#Key!");             // the test settings' daily-code key

struct Tentativa
{
    int resultado;
    QString mensagem; // the last dialog's text, empty when none
    QString foco;
};

Tentativa entrar(const QString& usuario, const QString& senha)
{
    DialogosGravados dialogos;
    TForm_Acesso login;
    login.show();
    login.Ed_Usuario()->setText(usuario);
    login.Ed_Senha()->setText(senha);
    login.EfetuarLogin();
    const QString mensagem =
        dialogos->gravados.isEmpty() ? QString() : dialogos->gravados.last().texto;
    return {login.ResultadoLogin(), mensagem,
            login.focusWidget() ? login.focusWidget()->objectName() : QString()};
}

// The first password "p0", "p1", ... whose stored form for the user holds an undefined byte.
QString senhaComByteIndefinido(const QString& usuario)
{
    for (int i = 0;; ++i) {
        const QString senha = QStringLiteral("p%1").arg(i);
        for (char c : FormatarSenha(usuario, senha))
            if (QByteArrayLiteral("\x81\x8d\x8f\x90\x9d").contains(c))
                return senha;
    }
}

class SenhaArmazenadaTeste : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override { registrarAcessoNaSessao(); }
    void TearDown() override { TSistema::descartarAtual(); }
};

} // namespace

TEST_P(SenhaArmazenadaTeste, RightPasswordInWrongOutSupportFormKeptUpToDate)
{
    SessaoLoginTeste sessao({}, QString::fromLatin1(GetParam()));
    // The forms hold bytes above 0x7F, which is where the declarations differ.
    const QByteArray gravada = sessao.senhaGravada(QStringLiteral("ADMIN"));
    ASSERT_EQ(gravada.size(), 30);
    ASSERT_TRUE(std::any_of(gravada.begin(), gravada.end(),
                            [](char c) { return static_cast<uchar>(c) > 0x7F; }));

    const Tentativa errada = entrar(QStringLiteral("ADMIN"), QStringLiteral("segredX"));
    EXPECT_EQ(errada.mensagem, QStringLiteral("Senha inválida"));
    EXPECT_EQ(errada.resultado, 0);

    // The support form follows the company name the session holds when the password is checked.
    const QString empresaAntes = SistemaAtual().NomeEmpresa;
    const Tentativa certa = entrar(QStringLiteral("ADMIN"), QStringLiteral("segredo"));
    EXPECT_TRUE(certa.mensagem.isEmpty()) << certa.mensagem.toStdString();
    EXPECT_EQ(certa.resultado, 1);
    EXPECT_EQ(sessao.senhaGravada(QStringLiteral("NORVIK")),
              FormatarSenha(kChave, HashMd5Hex(empresaAntes)));
    ASSERT_EQ(SistemaAtual().NomeEmpresa, kEmpresa);
    const QByteArray formaSuporte = FormatarSenha(kChave, HashMd5Hex(kEmpresa));

    // A stale support form is replaced at the next sign-in; one that is right stays as it is.
    sessao.acesso().executar(
        QStringLiteral("update USUARIOS set SENHA_US = 'velha' where NOME_US = 'NORVIK'"));
    sessao.acesso().Close();
    const Tentativa outra = entrar(QStringLiteral("CHEFE"), QStringLiteral("chefe123"));
    EXPECT_EQ(outra.resultado, 1) << outra.mensagem.toStdString();
    EXPECT_EQ(sessao.senhaGravada(QStringLiteral("NORVIK")), formaSuporte);
    EXPECT_EQ(entrar(QStringLiteral("CHEFE"), QStringLiteral("chefe123")).resultado, 1);
    EXPECT_EQ(sessao.senhaGravada(QStringLiteral("NORVIK")), formaSuporte);

    // A form holding the bytes code page 1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D).
    const QString senhaRara = senhaComByteIndefinido(QStringLiteral("RAROS"));
    sessao.criarUsuario(QStringLiteral("RAROS"), FormatarSenha(QStringLiteral("RAROS"), senhaRara),
                        QStringLiteral("01"));
    sessao.acesso().Close();
    const Tentativa rara = entrar(QStringLiteral("RAROS"), senhaRara);
    EXPECT_EQ(rara.resultado, 1) << rara.mensagem.toStdString();

    // The module reads every user's form back as the 30 bytes it was written as.
    TdmIbAcesso modulo;
    EXPECT_EQ(modulo.SenhaArmazenada(QStringLiteral("CHEFE")),
              FormatarSenha(QStringLiteral("CHEFE"), QStringLiteral("chefe123")));
    EXPECT_EQ(modulo.SenhaArmazenada(QStringLiteral("NINGUEM")), QByteArray());
}

INSTANTIATE_TEST_SUITE_P(DeclaracoesDaColuna, SenhaArmazenadaTeste,
                         ::testing::Values("OCTETS", "NONE", "WIN1252"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

TEST(ChaveDoSuporteAusente, OtherUsersGetInAndTheSupportUserIsToldWhy)
{
    registrarAcessoNaSessao();
    SessaoLoginTeste sessao;
    sessao.pasta().escreverSegredos(
        "[Banco]\nSENHA1=senha-um\n[Suporte]\nCHAVE_CODIGO_DIARIO=\n"
        "[Embaralhamento]\nCHAVE_INICIAL=1234\nMULTIPLICADOR=5678\nSOMA=910\n");
    const Tentativa admin = entrar(QStringLiteral("ADMIN"), QStringLiteral("segredo"));
    EXPECT_TRUE(admin.mensagem.isEmpty()) << admin.mensagem.toStdString();
    EXPECT_EQ(admin.resultado, 1);
    EXPECT_EQ(sessao.senhaGravada(QStringLiteral("NORVIK")),
              QByteArray()); // nothing to derive it from

    TSistema::descartarAtual();
    const Tentativa suporte = entrar(QStringLiteral("NORVIK"), QStringLiteral("0123456789"));
    EXPECT_EQ(suporte.resultado, 0);
    EXPECT_TRUE(
        suporte.mensagem.contains(QStringLiteral("a chave do código diário não está configurada")))
        << suporte.mensagem.toStdString();
    EXPECT_TRUE(suporte.mensagem.contains(QStringLiteral("Segredos.ini")));
    EXPECT_EQ(suporte.foco, QStringLiteral("Ed_Senha"));
    TSistema::descartarAtual();
}
