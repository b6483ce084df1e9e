// The desktop's mail program opened with a prepared, unsent message (a stand-in xdg-email).
#include "email/EmailDesktop.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zelt;

// Cases: style and title contents dropped, paragraphs and each form of br become newlines, named
// and numeric (decimal and hex) entities decoded while an unknown one is kept, table cells joined
// by a tab, whitespace runs collapsed and the ends trimmed, and empty input stays empty.
TEST(EmailDesktop, TheTextOfAnHtmlBody)
{
    const struct
    {
        const char* html;
        const char* texto;
    } casos[] = {
        {"<p>Relatório em Anexo...</p>", "Relatório em Anexo..."},
        {"<html><head><style>p{color:red}</style><title>x</title></head><body><p>Um</p><p>Dois</p></body></html>",
         "Um\nDois"},
        {"linha 1<br>linha 2<BR/>linha 3", "linha 1\nlinha 2\nlinha 3"},
        {"A &amp; B &lt;c&gt; &quot;d&quot; &#233;&#xE7; &nbsp;x &desconhecida;",
         "A & B <c> \"d\" éç  x &desconhecida;"},
        {"<table><tr><td>a</td><td>b</td></tr></table>", "a\tb"},
        {"  muitos\n\n   espaços  ", "muitos espaços"},
        {"", ""},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(textoDoHtml(QString::fromUtf8(caso.html)), QString::fromUtf8(caso.texto)) << caso.html;
}

namespace {

// Runs AbrirEmailDesktop and waits in a local event loop for its callback; an empty string from
// the callback means success, and after 30 seconds with no callback "(sem resposta)" is returned.
QString abrir(const QString& programa, const QStringList& anexos)
{
    QString resultado = QStringLiteral("(sem resposta)");
    QEventLoop laco;
    AbrirEmailDesktop(QStringLiteral("Enviar Relatório"), QStringLiteral("Relatório em Anexo..."),
                      anexos,
                      [&](const QString& erro) {
                          resultado = erro;
                          laco.quit();
                      },
                      programa);
    QTimer::singleShot(30000, &laco, &QEventLoop::quit);
    laco.exec();
    return resultado;
}

} // namespace

TEST(EmailDesktop, TheMailProgramGetsSubjectBodyAndAttachmentsAsWritten)
{
    QTemporaryDir pasta;
    const QString argumentos = QDir(pasta.path()).filePath(QStringLiteral("argumentos"));
    const QString programa = QDir(pasta.path()).filePath(QStringLiteral("xdg-email"));
    QFile script(programa);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes each argument it receives on its own line to the argumentos file, so the
    // test sees the exact argument list.
    script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n")
                     .arg(argumentos)
                     .toUtf8());
    script.close();
    QFile::setPermissions(programa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // A file name with an accented letter, a semicolon and a space, expected back as one unchanged
    // argument.
    const QString pdf = QDir(pasta.path()).filePath(QStringLiteral("relatório; final.pdf"));
    EXPECT_EQ(abrir(programa, {pdf}), QString());
    QFile lidos(argumentos);
    ASSERT_TRUE(lidos.open(QIODevice::ReadOnly));
    // Empty lines are skipped, so the trailing newline adds no element; order must be --utf8,
    // subject, body, then each attachment after --attach.
    EXPECT_EQ(QString::fromUtf8(lidos.readAll()).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"),
                           QStringLiteral("Enviar Relatório"), QStringLiteral("--body"),
                           QStringLiteral("Relatório em Anexo..."), QStringLiteral("--attach"), pdf}));

    // No mail program configured (xdg-email's code 3), a failing one, none at all.
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Exit code 3 with this message is reported as no mail program configured.
    script.write("#!/bin/sh\necho 'no method available for opening' >&2\nexit 3\n");
    script.close();
    EXPECT_TRUE(abrir(programa, {}).startsWith(QStringLiteral("Nenhum programa de e-mail")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    script.write("#!/bin/sh\nexit 1\n");
    script.close();
    // Any other non-zero exit is reported with its code.
    EXPECT_TRUE(abrir(programa, {}).contains(QStringLiteral("código 1")));
    // A path with no program behind it gives the could-not-open message.
    EXPECT_TRUE(abrir(QDir(pasta.path()).filePath(QStringLiteral("nao-ha")), {})
                    .startsWith(QStringLiteral("Não foi possível abrir o programa de e-mail")));
}
