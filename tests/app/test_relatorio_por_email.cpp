// A report mailed from its preview through the program's composer to a real SMTP server: the
// message arrives whole, with the report's PDF.
#include "app/RegistroJanelas.h"
#include "config/TSistema.h"
#include "data/TCRSQLConnection.h"
#include "email/TfrmEnviarEmailPadrao.h"
#include "reportengine/JanelaPrevia.h"
#include "reports/TdmFastReport.h"
#include "reports/TfrmFastRepSelec.h"
#include "support/GravadorDialogos.h"
#include "support/SessaoTeste.h"
#include "widgets/TNvButton.h"

#include "ServidorSmtpTeste.h"

#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace zelt;
using namespace zelt::teste;

// The report runs through nested modal loops: the report list, then the preview, then the e-mail
// composer. A 50 ms timer inspects the active modal widget on each tick and drives whichever one
// is showing, using flags to remember how far the run has got.
TEST(RelatorioPorEmail, AReportMailedFromItsPreviewArrivesWithItsPdf)
{
    // The certificates feed the STARTTLS server. A port above zero shows the server is listening.
    CertificadosTeste certificados;
    ASSERT_TRUE(certificados.ok);
    ServidorSmtp servidor(certificados, QStringLiteral("starttls"));
    ASSERT_GT(servidor.porta, 0);

    SessaoTeste sessao(true);
    DialogosGravados dialogos;
    TSistema& s = sessao.sistema();
    const QList<std::pair<const char*, QString>> smtp{
        {"HOST", QStringLiteral("127.0.0.1")},        {"PORTA", QString::number(servidor.porta)},
        {"USUARIO", QStringLiteral("vendas")},          {"EMAIL_REMETENTE", QStringLiteral("vendas@acme.example.com")},
        {"NOME_REMETENTE", QStringLiteral("Acme Calçados")}, {"SSL", QStringLiteral("N")},
        {"AUTENTICAR", QStringLiteral("1")}};
    // The SMTP settings are stored as parameters in the SMTP section, one GravarParametro per
    // name.
    for (const auto& [nome, valor] : smtp)
        s.GravarParametro(QStringLiteral("SMTP"), QString::fromLatin1(nome), valor);
    s.GravarParametro(QStringLiteral("CONFIG_RELATORIOS"), QStringLiteral("EMAIL_PADRAO"),
                      QStringLiteral("S"));
    {
        // The block scope closes the QFile, flushing the appended [EMAIL] section before the
        // program reads Parametros.ini.
        QFile ini(sessao.instalacao().arquivo(QStringLiteral("Parametros.ini")));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write("\n[EMAIL]\nCERTIFICADOS=" + certificados.ca.toUtf8() + "\n");
    }
    // The committed LOG_BACKUP row gives the report something to show.
    s.ConexaoPrincipal->executar(
        QStringLiteral("insert into LOG_BACKUP (ID_LB, TIPO_LB, DATA_LB, USUARIO_LB) values (0, "
                       "'P', current_timestamp, 'OPERADOR')"));
    s.ConexaoPrincipal->executar(QStringLiteral("commit"));
    registrarJanelasDoPrograma();

    QWidget janela;
    // The object name goes into Formulario below, where it selects the reports listed for that
    // window.
    janela.setObjectName(QStringLiteral("frmBackup"));
    int listas = 0;
    bool pediuEmail = false, enviou = false, fechouComposer = false;
    QString assunto, anexo;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* lista = qobject_cast<TfrmFastRepSelec*>(modal)) {
            // The first time the list appears, the preview is opened. When it comes back after the
            // mailing, Desistir ends ExecutarRelatorio.
            if (listas++ == 0)
                lista->btVisualizar->click();
            else
                lista->btDesistir->click();
        } else if (auto* previa = qobject_cast<JanelaPrevia*>(modal)) {
            // Nothing is done until the preview has finished preparing all its pages.
            if (previa->preparando() || !previa->paginas() || !previa->paginas()->concluida())
                return;
            if (!pediuEmail) {
                pediuEmail = true;
                // Later, not from inside this timer: the composer's own loop must see it tick.
                QAction* email = previa->findChild<QAction*>(QStringLiteral("acExportarEmail"));
                QTimer::singleShot(0, email, &QAction::trigger);
            } else if (fechouComposer) {
                previa->reject(); // the mailing is over (the export runs inside the preview)
            }
        } else if (auto* composer = qobject_cast<TfrmEnviarEmailPadrao*>(modal)) {
            // Ticks are skipped while a send is in progress.
            if (composer->enviando())
                return;
            if (!enviou) {
                enviou = true;
                assunto = composer->edAssunto->text();
                anexo = composer->feArquivo->text();
                // The address is added in mixed case, but the parsed message must show it in
                // lowercase.
                composer->AdicionarEndereco(QStringLiteral("Gerente@Acme.example.com"),
                                            QStringLiteral("Manual"));
                composer->edSenha->setText(QStringLiteral("s3nha-do-smtp"));
                composer->btnEnviar->click();
            } else {
                fechouComposer = true;
                // A second visit means the send has finished, so the composer is closed with
                // result 0.
                composer->FecharComResultado(0);
            }
        }
    });
    vigia.start(50);
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close(); // never hang the suite
    });
    // After two minutes the watchdog closes whatever modal widget is active, so a stuck step fails
    // the test instead of blocking it.
    limite.start(120000);
    TdmFastReport relatorios(&janela);
    relatorios.Titulo = QStringLiteral("HISTÓRICO DE BACKUPS");
    relatorios.Formulario = janela.objectName();
    // This call blocks inside the modal loops until the list is dismissed. Only then are the flags
    // and the server checked.
    relatorios.ExecutarRelatorio();
    vigia.stop();

    EXPECT_TRUE(enviou);
    EXPECT_EQ(assunto, QStringLiteral("Enviar Relatório"));
    EXPECT_TRUE(anexo.endsWith(QStringLiteral("/export.pdf"))) << anexo.toStdString();
    ASSERT_EQ(servidor.mensagens().size(), 1);
    const QJsonObject lida = lerMensagemComPython(servidor.conteudo(QStringLiteral("001.eml")));
    EXPECT_EQ(lida[QStringLiteral("assunto")].toString(), QStringLiteral("Enviar Relatório"));
    EXPECT_EQ(lida[QStringLiteral("para")].toString(), QStringLiteral("gerente@acme.example.com"));
    QFile pdf(anexo);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QString esperado = QString::fromLatin1(pdf.readAll().toHex());
    bool pdfInteiro = false;
    // The PDF part must match the exported file's size. When the parsed part carries its bytes,
    // they must also equal the file's hex.
    for (const QJsonValue& v : lida[QStringLiteral("partes")].toArray()) {
        const QJsonObject parte = v.toObject();
        if (parte[QStringLiteral("nome")].toString() == QStringLiteral("export.pdf"))
            pdfInteiro = parte[QStringLiteral("tamanho")].toInt() == int(pdf.size()) &&
                         (parte[QStringLiteral("bytes")].isNull() ||
                          parte[QStringLiteral("bytes")].toString() == esperado);
    }
    EXPECT_TRUE(pdfInteiro) << "the report's PDF, byte for byte";
    // Any dialog recorded during the run counts as a failure, and its text is reported.
    for (const DialogoGravado& d : dialogos->gravados)
        ADD_FAILURE() << d.texto.toStdString();
}
