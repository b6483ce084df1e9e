#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace zelt {

// A picture the HTML body shows from inside the message: its content id ("000001", ...) and
// the local file it comes from.
struct TImagemAnexo
{
    QString id;
    QString caminho;
};
using TListaImagemAnexo = QList<TImagemAnexo>;

// Rewrites every src="..." of the HTML that names an existing local picture file (a path or a
// file: URL) to "cid:" + the next content id, numbered from 000001 in order of appearance, and
// lists those pictures in imagens (emptied first). Anything else (web addresses, data: and
// cid: sources, missing or non-picture files) is left as it is: the message must never carry
// a file the HTML merely mentions.
QString PrepararImagens(const QString& html, TListaImagemAnexo& imagens);

// One e-mail as every transport sends it.
struct MensagemEmail
{
    QString nomeRemetente;
    QString emailRemetente;
    QString para;
    QString cc; // may be empty: then there is no Cc header
    QString assunto;
    QString html;
    QStringList anexos; // local files, attached under their own names
    TListaImagemAnexo imagens;
};

// The message in Internet format (RFC 5322 and MIME), lines ending in CR LF:
//   multipart/mixed
//     multipart/related  (only when there are pictures)
//       text/html; charset=UTF-8, quoted-printable
//       one part per picture, its real content type, Content-ID <id>, inline
//     one part per attachment, base64
// Each multipart has a boundary of its own, random for every message. Subject and display name
// are encoded words (RFC 2047) when they are not plain ASCII; file names that are not plain
// ASCII use RFC 2231. Header values lose any line break (no header can be smuggled in). A CR
// typed in the body becomes "<BR>", as the suite's editor expects. Raises EArquivoError when an
// attachment or a picture cannot be read.
//
// cache (optional) keeps each file's encoded part for the next messages of the same send, so
// that a send to many recipients reads and encodes an attachment once.
using CacheArquivosMime = QHash<QString, QByteArray>;
QByteArray MontarMensagemMime(const MensagemEmail& mensagem, CacheArquivosMime* cache = nullptr);

} // namespace zelt
