/*
 * Turns an HTML body into plain text and hands a new, unsent message to the desktop's mail opener.
 * textoDoHtml works by successive regex passes over the whole string, then decodes character
 * references and trims lines. argumentosEmailDesktop builds the opener's argument list.
 * AbrirEmailDesktop starts the opener asynchronously with those arguments and reports the outcome
 * through its callback, as empty text on success or a message otherwise. The QProcess lives on the
 * heap and calls deleteLater once a handler has reported.
 */
#include "email/EmailDesktop.h"

#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>

namespace zelt {

QString textoDoHtml(const QString& html)
{
    QString texto = html;
    // Removes these elements together with their content, since none of it is shown. The lazy .*?
    // and the \1 back-reference end each match at the first closing tag of the same name.
    static const QRegularExpression invisiveis(
        QStringLiteral("<(head|style|script)\\b[^>]*>.*?</\\1\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    texto.remove(invisiveis);
    // Whitespace is collapsed before the break tags become newlines. That way line breaks in the
    // HTML source vanish, while the ones made below survive.
    static const QRegularExpression espacos(QStringLiteral("\\s+"));
    texto.replace(espacos, QStringLiteral(" "));
    static const QRegularExpression quebras(
        QStringLiteral("<\\s*(br|/p|/div|/tr|/h[1-6]|/li|hr)\\b[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    texto.replace(quebras, QStringLiteral("\n"));
    // A closing cell tag becomes a tab, so a table row reads as tab-separated cells.
    static const QRegularExpression celulas(QStringLiteral("<\\s*/t[dh]\\s*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    texto.replace(celulas, QStringLiteral("\t"));
    // Every tag still left, known or not, is dropped.
    static const QRegularExpression marcas(QStringLiteral("<[^>]*>"));
    texto.remove(marcas);

    // References are decoded only after the tags are gone, so an escaped &lt;b&gt; ends up as the
    // text <b> instead of being removed as a tag.
    static const QRegularExpression referencias(QStringLiteral("&(#x?[0-9a-fA-F]+|[a-zA-Z]+);"));
    QString saida;
    qsizetype inicio = 0;
    // Copies the text between matches unchanged and appends each reference's replacement.
    for (auto it = referencias.globalMatch(texto); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        saida += texto.mid(inicio, m.capturedStart() - inicio);
        const QString nome = m.captured(1);
        QString troca = m.captured(0);
        if (nome.startsWith(u'#')) {
            bool ok = false;
            // For example &#233; and &#xE9; both give code 233 (é). A number that does not parse,
            // 0, or anything above 0x10FFFF keeps the reference as written.
            const uint codigo = nome.startsWith(QStringLiteral("#x"), Qt::CaseInsensitive)
                                    ? nome.mid(2).toUInt(&ok, 16)
                                    : nome.mid(1).toUInt(&ok, 10);
            if (ok && codigo > 0 && codigo <= 0x10FFFF)
                troca = QString::fromUcs4(reinterpret_cast<const char32_t*>(&codigo), 1);
        } else {
            static const QHash<QString, QString> nomes{
                {QStringLiteral("amp"), QStringLiteral("&")},  {QStringLiteral("lt"), QStringLiteral("<")},
                {QStringLiteral("gt"), QStringLiteral(">")},   {QStringLiteral("quot"), QStringLiteral("\"")},
                {QStringLiteral("apos"), QStringLiteral("'")}, {QStringLiteral("nbsp"), QStringLiteral(" ")}};
            // Names are matched in lower case, so &AMP; decodes too. A name outside the table,
            // such as &copy;, stays as written.
            troca = nomes.value(nome.toLower(), troca);
        }
        saida += troca;
        inicio = m.capturedEnd();
    }
    saida += texto.mid(inicio);

    // Each line is trimmed and blank lines at both ends are dropped. For example <p>a&amp;b</p>
    // followed by <p>c</p> gives a&b and c on two lines.
    QStringList linhas;
    for (const QString& linha : saida.split(u'\n'))
        linhas << linha.trimmed();
    while (!linhas.isEmpty() && linhas.first().isEmpty())
        linhas.removeFirst();
    while (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas.join(u'\n');
}

QStringList argumentosEmailDesktop(const QString& assunto, const QString& corpoTexto,
                                   const QStringList& anexos)
{
    // --body is always passed, even when the body is empty. A relative attachment path is resolved
    // against the current directory.
    QStringList argumentos{QStringLiteral("--utf8")};
    if (!assunto.isEmpty())
        argumentos << QStringLiteral("--subject") << assunto;
    argumentos << QStringLiteral("--body") << corpoTexto;
    for (const QString& anexo : anexos)
        argumentos << QStringLiteral("--attach") << QFileInfo(anexo).absoluteFilePath();
    return argumentos;
}

void AbrirEmailDesktop(const QString& assunto, const QString& corpoTexto, const QStringList& anexos,
                       std::function<void(const QString& erro)> aoTerminar, const QString& programa)
{
    const QStringList argumentos = argumentosEmailDesktop(assunto, corpoTexto, anexos);
    auto* processo = new QProcess;
    // Stdout and stderr are merged so the finished handler can quote whatever the opener printed.
    processo->setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(processo, &QProcess::errorOccurred, processo,
                     [processo, aoTerminar](QProcess::ProcessError erro) {
                         // Only a start failure is reported here; the other error kinds are left
                         // for the finished handler.
                         if (erro != QProcess::FailedToStart)
                             return;
                         aoTerminar(QStringLiteral("Não foi possível abrir o programa de e-mail "
                                                   "(%1): %2")
                                        .arg(processo->program(), processo->errorString()));
                         processo->deleteLater();
                     });
    QObject::connect(
        processo, &QProcess::finished, processo,
        [processo, aoTerminar](int codigo, QProcess::ExitStatus estado) {
            const QString saida = QString::fromLocal8Bit(processo->readAll()).trimmed();
            // Exit 0 means the opener took the message, and exit 3 is reported as no mail program
            // configured. Any other code, or a crash, is reported with the code and the printed
            // output.
            if (estado == QProcess::NormalExit && codigo == 0)
                aoTerminar({});
            else if (estado == QProcess::NormalExit && codigo == 3)
                aoTerminar(QStringLiteral("Nenhum programa de e-mail está configurado nesta "
                                          "estação.%1")
                               .arg(saida.isEmpty() ? QString() : QStringLiteral(" ") + saida));
            else
                aoTerminar(QStringLiteral("O programa de e-mail não abriu a mensagem (código "
                                          "%1)%2")
                               .arg(codigo)
                               .arg(saida.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + saida));
            processo->deleteLater();
        });
    // start returns at once. Both handlers run later on this thread's event loop, with processo as
    // their context object.
    processo->start(programa, argumentos);
}

} // namespace zelt
