// The internal task window against the real tracker: a staff key's lists, a task assigned to a
// member of the support project with the customer's database and the main window's picture, and
// the login that gives a key for this window only.
#include "tickets/ApiRedmine.h"
#include "tickets/JsonTicket.h"
#include "tickets/TfrmRedmineInterno.h"
#include "widgets/TNvButton.h"

#include "JanelasTeste.h"
#include "RedmineTeste.h"
#include "support/GravadorDialogos.h"
#include "support/PastaInstalacaoTeste.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>

using namespace zelt;
using namespace zelt::teste;

namespace {

// Fixed database details for the task. The description shows them changed: LOCALHOST is replaced
// by the fourth value, the path is lowercased, and 3.0.11 is cut to 3.0.
ContextoBancoTarefa bancoTeste()
{
    return {QStringLiteral("LOCALHOST:C:\\DADOS\\BASE.FDB"), QStringLiteral("2"),
            QStringLiteral("3.0.11"), QStringLiteral("192.168.0.10")};
}

// Item texts of a combo, in order.
QStringList itens(const QComboBox* c)
{
    QStringList t;
    for (int i = 0; i < c->count(); ++i)
        t << c->itemText(i);
    return t;
}

} // namespace

TEST(TfrmRedmineInterno, AStaffTaskWithTheCustomersDatabaseAndThePicture)
{
    AmbienteTickets amb;
    EXIGIR_AMBIENTE(amb);
    PastaInstalacaoTeste pasta;
    DialogosGravados dialogos;
    QWidget dona;
    dona.setObjectName(QStringLiteral("frmBackup"));
    dona.resize(700, 500);
    dona.show();
    const ConfiguracaoTickets c = amb.configuracao();
    // A staff key is given, so the window starts without asking for a login.
    TfrmRedmineInterno w(&dona, QStringLiteral("TfrmPrincipal"),
                         QStringLiteral("&Sistema > &Backup"), c, amb.redmine.chaveAnalista,
                         bancoTeste);
    ASSERT_FALSE(w.CaminhoImagem().isEmpty());
    w.show();
    ASSERT_TRUE(esperarAte([&] { return w.btAddTarefaRedmine->isEnabled(); }));
    // The key's user becomes both the current user and, on the tracker, the task's author.
    EXPECT_EQ(w.UsuarioAtual(), 20);
    EXPECT_EQ(w.cbUsuario->currentText(), QStringLiteral("Ana Analista"));
    // Subprojects are indented three spaces per level below their parent. The project and the type
    // are fixed and cannot be changed.
    EXPECT_EQ(
        itens(w.cbProjeto),
        (QStringList{QStringLiteral("Comercial"), QStringLiteral("Suporte Norvik"),
                     QStringLiteral("   Desenvolvimento"), QStringLiteral("      Zelt Backup")}));
    EXPECT_EQ(w.cbProjeto->currentText(), QStringLiteral("Suporte Norvik"));
    EXPECT_FALSE(w.cbProjeto->isEnabled());
    EXPECT_FALSE(w.cbTipo->isEnabled());
    EXPECT_EQ(w.cbTipo->currentText(), QStringLiteral("Suporte"));
    EXPECT_EQ(w.cbPrioridade->currentText(), QStringLiteral("Normal"));
    // The assignable people come from the selected project. Nothing is preselected, so the first
    // send stops with the message below.
    EXPECT_EQ(itens(w.cbAtribuido),
              (QStringList{QStringLiteral("Ana Analista"), QStringLiteral("Carlos Colega"),
                           QStringLiteral("Suporte Norvik")}));
    EXPECT_EQ(w.edCaminhoTela->text(), QStringLiteral("Sistema > Backup"));

    w.dbTitulo->setText(QStringLiteral("Cliente sem backup há 10 dias"));
    w.dbDescricao->setPlainText(QStringLiteral("Verificar agenda"));
    w.btAddTarefaRedmine->click();
    EXPECT_EQ(dialogos->gravados.last().texto,
              QStringLiteral("Informe o Atribuído para da Tarefa"));
    // Picks the assignee by the user id stored as item data, which the tracker later shows in
    // assigned_to.
    w.cbAtribuido->setCurrentIndex(w.cbAtribuido->findData(21));
    w.btAddTarefaRedmine->click();
    ASSERT_TRUE(esperarTrabalho(w.trabalho()));
    ASSERT_GT(w.TarefaEnviada(), 0) << dialogos->gravados.last().texto.toStdString();
    const QString esperado = QStringLiteral("Suporte #%1").arg(w.TarefaEnviada());
    EXPECT_EQ(dialogos->gravados.last().texto, esperado + QStringLiteral(" criado com Sucesso."));
    // The same "Suporte #id" text is shown in the message and copied to the clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), esperado);
    EXPECT_FALSE(w.btAddTarefaRedmine->isEnabled());

    // Reads the task back with the admin key.
    const ApiRedmine api(c.urlRedmine, amb.redmine.chaveAdmin, c.http);
    const QJsonObject issue =
        objetoJson(api.obter(QStringLiteral("/issues/%1.json").arg(w.TarefaEnviada()),
                             {{QStringLiteral("include"), QStringLiteral("attachments,watchers")}},
                             QStringLiteral("t"))
                       .value(QStringLiteral("issue")));
    EXPECT_EQ(
        inteiroJson(objetoJson(issue.value(QStringLiteral("project"))).value(QStringLiteral("id"))),
        83);
    EXPECT_EQ(
        inteiroJson(objetoJson(issue.value(QStringLiteral("tracker"))).value(QStringLiteral("id"))),
        15);
    EXPECT_EQ(
        inteiroJson(
            objetoJson(issue.value(QStringLiteral("assigned_to"))).value(QStringLiteral("id"))),
        21);
    EXPECT_EQ(
        inteiroJson(objetoJson(issue.value(QStringLiteral("author"))).value(QStringLiteral("id"))),
        20);
    EXPECT_EQ(inteiroJson(objetoJson(listaJson(issue.value(QStringLiteral("watchers"))).at(0))
                              .value(QStringLiteral("id"))),
              17);
    // Unlike a customer ticket, the description has no requester line. It starts with the screen
    // path and form, then the database line and a blank line, the typed text, another blank line
    // and the picture reference.
    EXPECT_EQ(textoJson(issue.value(QStringLiteral("description"))).remove(QLatin1Char('\n')),
              QStringLiteral(
                  "Caminho da Tela: Sistema > Backup\rFormulário: frmBackup\r"
                  "Banco Dados: 192.168.0.10:c:\\dados\\base.fdb Chave: 2 Versão Firebird: 3.0\r\r"
                  "Verificar agenda\r\rImagem da Tela:\r![](ImgForm.jpg)"));
    const QJsonArray anexos = listaJson(issue.value(QStringLiteral("attachments")));
    // The picture is the only attachment.
    ASSERT_EQ(anexos.size(), 1);
    EXPECT_EQ(textoJson(objetoJson(anexos.at(0)).value(QStringLiteral("filename"))),
              QStringLiteral("ImgForm.jpg"));
    EXPECT_EQ(textoJson(objetoJson(anexos.at(0)).value(QStringLiteral("content_type"))),
              QStringLiteral("image/jpeg"));
}

TEST(TfrmRedmineInterno, WithoutAKeyTheLoginGivesOneToStaffOnly)
{
    AmbienteTickets amb;
    EXIGIR_AMBIENTE(amb);
    PastaInstalacaoTeste pasta;
    DialogosGravados dialogos;
    QWidget dona;
    // No key is given, so startup opens the login panel.
    TfrmRedmineInterno w(&dona, QStringLiteral("TfrmPrincipal"), QString(), amb.configuracao(),
                         QString(), bancoTeste);
    int tentativas = 0;
    quandoVisivel(w.pfLogin, [&] {
        // Each case must show its message, keep the login open and leave the key empty. A wrong
        // password adds the tracker's HTTP 401. A valid tracker user who is not staff gets the
        // message without an HTTP code.
        const struct
        {
            const char* usuario;
            QString senha;
            const char* texto;
        } casos[] = {
            {"", QStringLiteral("x"), "Informe o Usuário."},
            {"analista", QString(), "Informe a Senha."},
            {"analista", QStringLiteral("errada"), "Usuário e/ou Senha Inválidos.\rHTTP 401"},
            // A tracker user who is not one of the maker's staff.
            {"estranho", amb.redmine.senha, "Usuário e/ou Senha Inválidos."},
        };
        for (const auto& c : casos) {
            w.edUsuario->setText(QString::fromLatin1(c.usuario));
            w.edSenha->setText(c.senha);
            w.btLogar->click();
            ASSERT_TRUE(esperarTrabalho(w.trabalho()));
            EXPECT_EQ(dialogos->gravados.last().texto.toStdString(), std::string(c.texto))
                << c.usuario;
            EXPECT_TRUE(w.pfLogin->Form()->isVisible());
            EXPECT_TRUE(w.Chave().isEmpty());
            ++tentativas;
        }
        w.edUsuario->setText(QStringLiteral("analista"));
        w.edSenha->setText(amb.redmine.senha);
        // Return in the password field logs in just as the button does.
        QTest::keyClick(w.edSenha, Qt::Key_Return);
    });
    w.show();
    ASSERT_TRUE(esperarAte([&] { return w.btAddTarefaRedmine->isEnabled(); }));
    EXPECT_EQ(tentativas, 4);
    // The key obtained by login is the same one the staff key test passes in directly.
    EXPECT_EQ(w.Chave(), amb.redmine.chaveAnalista);
    EXPECT_EQ(w.UsuarioAtual(), 20);
    EXPECT_EQ(w.cbPrioridade->count(), 4);

    // "Adicionar Imagem na Descrição" with no attachment.
    w.btAddImgTxt->click();
    EXPECT_EQ(dialogos->gravados.last().texto, QStringLiteral("Não existe arquivos em Anexo."));
}
