// The "Relatórios" button of the backup window, as a person uses it: the list of the window's
// reports, "Histórico de Backups" in the preview, the list again, closed.
#include "InstalacaoBackupTeste.h"

#include "backup/TfrmBackup.h"
#include "data/TCRSQLConnection.h"
#include "reportengine/JanelaPrevia.h"
#include "reports/TfrmFastRepSelec.h"
#include "support/GravadorDialogos.h"
#include "widgets/TNvButton.h"

#include <QApplication>
#include <QDateTime>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zelt;
using namespace zelt::teste;

// Three LOG_BACKUP rows of type P are inserted in one month, then the report chain that the
// Relatórios button opens is answered by a timer.
TEST(RelatoriosDoBackup, HistoricoDeBackupsPelaJanelaDeBackup)
{
    DialogosGravados dialogos;
    InstalacaoBackupTeste instalacao;
    // The rows fall on consecutive days of the same month, so the month heading and the count of 3
    // come from these rows alone.
    for (int i = 0; i < 3; ++i) {
        instalacao.principal().executar(
            QStringLiteral("insert into LOG_BACKUP (ID_LB, TIPO_LB, DATA_LB, USUARIO_LB) values "
                           "(0, 'P', :D, 'OPERADOR')"),
            {{QStringLiteral("D"), QDateTime(QDate(2024, 3, 5 + i), QTime(14, 7))}});
    }
    // The rows are committed so they are visible when the report reads them.
    instalacao.principal().executar(QStringLiteral("commit"));

    TfrmBackup janela;
    janela.show();
    auto* botao = janela.findChild<TNvButton*>(QStringLiteral("btRelatorios"));
    ASSERT_NE(botao, nullptr);
    EXPECT_EQ(botao->text(), QStringLiteral("Relatórios"));

    // The modal windows are answered as they come up.
    QStringList vistos;
    QStringList textos;
    int listas = 0;
    // botao->click() returns only after every modal window has closed, so those windows are
    // answered from this timer, which fires inside their event loops.
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // The report list appears twice. The first time it opens the preview; when the preview
        // closes the list comes back and is dismissed.
        if (auto* lista = qobject_cast<TfrmFastRepSelec*>(modal)) {
            // Column 1 of the first row holds the first report's name.
            vistos << lista->dbgRepForm->model()->index(0, 1).data().toString();
            if (listas++ == 0)
                lista->btVisualizar->click();
            else
                lista->btDesistir->click();
        } else if (auto* previa = qobject_cast<JanelaPrevia*>(modal)) {
            // The pages are read only after the preview has finished preparing them; until then
            // the next tick tries again.
            if (previa->preparando() || !previa->paginas() || !previa->paginas()->concluida())
                return;
            // textoFinal gives each first-page item's text with its fields filled in.
            for (const ItemPreparado& i : previa->paginas()->pagina(0).itens)
                textos << previa->paginas()->textoFinal(i.texto);
            previa->reject();
        }
    });
    vigia.start(50);
    QTimer limite;
    limite.setSingleShot(true);
    // After a minute, any modal window still open is closed, so a dialog nobody answers fails the
    // test instead of hanging it.
    QObject::connect(&limite, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close(); // never hang the suite
    });
    limite.start(60000);
    botao->click();
    vigia.stop();
    // The list appeared twice, once before the preview and once after it.
    EXPECT_EQ(listas, 2);
    EXPECT_EQ(vistos.value(0), QStringLiteral("Histórico de Backups"));
    EXPECT_TRUE(textos.contains(QStringLiteral("HISTÓRICO DE BACKUPS")))
        << textos.join(u'|').toStdString();
    EXPECT_TRUE(textos.contains(QStringLiteral("Mês: 03/2024")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Backups no mês: 3")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Página 1 de 1")));
    // No message dialog was recorded along the way.
    EXPECT_TRUE(dialogos->gravados.isEmpty());
}
