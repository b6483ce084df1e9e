#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace zelt {

// The text a mail program shows for an HTML body: paragraphs and line breaks kept, tags
// dropped, character references decoded.
QString textoDoHtml(const QString& html);

// The arguments of xdg-email for a new message (UTF-8; no --subject when it is empty;
// attachments by absolute path).
QStringList argumentosEmailDesktop(const QString& assunto, const QString& corpoTexto,
                                   const QStringList& anexos);

// Opens the user's mail program with a new message, not sent: subject, body and attachments
// (xdg-email, an argument vector in UTF-8, so accents arrive as written). Returns at once;
// aoTerminar gets an empty text when the mail program took the message, the reason otherwise.
// programa: the opener (tests put a stand-in there).
void AbrirEmailDesktop(const QString& assunto, const QString& corpoTexto, const QStringList& anexos,
                       std::function<void(const QString& erro)> aoTerminar,
                       const QString& programa = QStringLiteral("xdg-email"));

} // namespace zelt
