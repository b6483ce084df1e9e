#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace zelt {

// Opens the program's e-mail composer with a subject, an HTML body and an attachment. The
// application sets it at start-up (the composer lives above the reports); unset, mailing a report
// with EMAIL_PADRAO "S" says the composer is not available.
using AbrirComposerEmail = std::function<void(const QString& assunto, const QString& corpoHtml,
                                              const QString& caminhoAnexo)>;
void definirComposerEmail(AbrirComposerEmail abrir);
const AbrirComposerEmail& composerEmail();

// Starts a program with an argument vector (never a shell line); false when it could not start.
using IniciarPrograma = std::function<bool(const QString& programa, const QStringList& argumentos)>;

// The arguments of xdg-email for an unsent mail with the text of this HTML body and the
// attachment. The body keeps its accents: xdg-email passes UTF-8 on to the desktop's mail
// program.
QStringList argumentosXdgEmail(const QString& corpoHtml, const QString& caminhoAnexo);

// A fresh folder of its own under the user's cache for one mailing (owner-only).
QString pastaNovaParaEmail();

} // namespace zelt
