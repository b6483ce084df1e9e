/*
 * Builds e-mail messages as RFC 5322/MIME bytes with CR LF line ends. PrepararImagens first
 * rewrites local picture sources in the HTML to cid: references and lists those files.
 * MontarMensagemMime then encodes the HTML as quoted-printable and wraps it with the pictures in
 * multipart/related when there are any. It adds each attachment as a base64 part of
 * multipart/mixed and prepends the headers. The helpers strip line breaks from header text and
 * encode non-ASCII text as RFC 2047 words or RFC 2231 parameters. An optional cache, keyed by
 * disposition, content id and path, lets later messages reuse encoded file parts.
 */
#include "email/MensagemMime.h"

#include "framework/Erros.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

namespace zelt {

namespace {

const QByteArray kFimLinha = QByteArrayLiteral("\r\n");

// Only printable ASCII (0x20 to 0x7E) counts; tabs, control characters and anything higher send
// the text to encoded words. Empty text counts as ASCII.
bool ehAscii(const QString& texto)
{
    for (QChar c : texto)
        if (c.unicode() > 0x7E || c.unicode() < 0x20)
            return false;
    return true;
}

// Header values are one line: a CR or LF in them would start a header of the caller's making.
QString umaLinha(QString texto)
{
    // Line breaks become spaces before trimming, so "a\r\nb" turns into "a  b".
    texto.replace(u'\r', u' ');
    texto.replace(u'\n', u' ');
    return texto.trimmed();
}

// RFC 2047 "B" encoded words of at most 75 characters, split between characters (never inside
// a UTF-8 sequence), folded onto continuation lines.
QByteArray palavrasCodificadas(const QString& texto)
{
    QList<QByteArray> palavras;
    QByteArray atual;
    for (qsizetype i = 0; i < texto.size();) {
        // A surrogate pair is taken as one character so it never straddles two words; a lone high
        // surrogate at the end is taken alone.
        const qsizetype tamanho = texto.at(i).isHighSurrogate() && i + 1 < texto.size() ? 2 : 1;
        const QByteArray caractere = texto.mid(i, tamanho).toUtf8();
        // "=?UTF-8?B?" + base64 + "?=": 12 characters around at most 63 of base64 (45 bytes).
        if (atual.size() + caractere.size() > 45) {
            // Example: 50 characters "é" (2 UTF-8 bytes each) make words of 22, 22 and 6
            // characters, since a 23rd would reach 46 bytes.
            palavras << atual;
            atual.clear();
        }
        atual += caractere;
        i += tamanho;
    }
    if (!atual.isEmpty())
        palavras << atual;
    QByteArray saida;
    for (const QByteArray& palavra : palavras) {
        // Words after the first are folded onto continuation lines starting with CR LF and a
        // space; empty text yields empty output.
        if (!saida.isEmpty())
            saida += kFimLinha + ' ';
        saida += "=?UTF-8?B?" + palavra.toBase64() + "?=";
    }
    return saida;
}

QByteArray textoDeCabecalho(const QString& texto)
{
    const QString linha = umaLinha(texto);
    return ehAscii(linha) ? linha.toLatin1() : palavrasCodificadas(linha);
}

// "Name" <address>, the name quoted (ASCII) or encoded.
QByteArray endereco(const QString& nome, const QString& email)
{
    const QString limpo = umaLinha(nome);
    const QByteArray caixa = '<' + umaLinha(email).toUtf8() + '>';
    if (limpo.isEmpty())
        return caixa;
    if (ehAscii(limpo)) {
        QString citado = limpo;
        // Backslashes are escaped before quotes, or the backslashes added for quotes would be
        // doubled. Example: a"b becomes "a\"b".
        citado.replace(u'\\', QStringLiteral("\\\\"));
        citado.replace(u'"', QStringLiteral("\\\""));
        return '"' + citado.toLatin1() + "\" " + caixa;
    }
    return palavrasCodificadas(limpo) + ' ' + caixa;
}

QByteArray fronteira()
{
    // 18 bytes give exactly 24 base64url characters with no padding, since 18 is a multiple of 3.
    QByteArray aleatorio(18, Qt::Uninitialized);
    QRandomGenerator::system()->generate(aleatorio.begin(), aleatorio.end());
    // base64url has no character that needs quoting in a boundary but "-" and "_", both allowed.
    return "=_Zelt_" + aleatorio.toBase64(QByteArray::Base64UrlEncoding);
}

// Quoted-printable (RFC 2045): lines of at most 76 characters, CR LF as the text's line breaks.
QByteArray quotedPrintable(const QByteArray& texto)
{
    QByteArray saida;
    QByteArray linha;
    const auto quebrarSuave = [&] {
        // A soft break: "=" before CR LF, which the decoder removes when joining the line.
        saida += linha + "=\r\n";
        linha.clear();
    };
    const char* hex = "0123456789ABCDEF";
    // Blanks at the end of a line would be lost on the way: the last one is encoded.
    const auto protegerBrancoFinal = [&linha, hex] {
        if (linha.endsWith(' ') || linha.endsWith('\t')) {
            // Example: a trailing space becomes "=20", a trailing tab "=09".
            const char ultimo = linha.back();
            linha.chop(1);
            linha += '=';
            linha += hex[ultimo >> 4];
            linha += hex[ultimo & 0xF];
        }
    };
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(texto.at(i));
        // Both LF and CR LF end a line; a CR not followed by LF is encoded as "=0D".
        if (c == '\n' || (c == '\r' && i + 1 < texto.size() && texto.at(i + 1) == '\n')) {
            if (c == '\r')
                ++i;
            protegerBrancoFinal();
            saida += linha + kFimLinha;
            linha.clear();
            continue;
        }
        QByteArray pedaco;
        // Printable characters other than "=" and blanks pass as they are; everything else becomes
        // =XX. Example: "é" in UTF-8 becomes "=C3=A9", and "=" becomes "=3D".
        if ((c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t')
            pedaco = QByteArray(1, char(c));
        else
            pedaco = QByteArray{"="} + hex[c >> 4] + hex[c & 0xF];
        // A limit of 75 leaves room for the soft break's "=" so no line passes 76; an =XX triplet
        // is moved whole and never split.
        if (linha.size() + pedaco.size() > 75)
            quebrarSuave();
        linha += pedaco;
    }
    protegerBrancoFinal();
    saida += linha;
    // The output always ends in CR LF, even for empty text.
    return saida + kFimLinha;
}

QByteArray base64EmLinhas(const QByteArray& dados)
{
    const QByteArray codificado = dados.toBase64();
    QByteArray saida;
    // 76-character lines, each ending in CR LF; empty data gives empty output.
    for (qsizetype i = 0; i < codificado.size(); i += 76)
        saida += codificado.mid(i, 76) + kFimLinha;
    return saida;
}

// filename="x" for ASCII names; RFC 2231 filename*=UTF-8''... otherwise.
QByteArray parametroNome(const char* parametro, const QString& nome)
{
    const QString limpo = umaLinha(nome);
    // Quotes and backslashes force the percent-encoded form. Example: "relatório.pdf" gives
    // filename*=UTF-8''relat%C3%B3rio.pdf.
    if (ehAscii(limpo) && !limpo.contains(u'"') && !limpo.contains(u'\\'))
        return QByteArray(parametro) + "=\"" + limpo.toLatin1() + '"';
    return QByteArray(parametro) + "*=UTF-8''" + QUrl::toPercentEncoding(limpo);
}

QByteArray lerArquivo(const QString& caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EArquivoError(QStringLiteral("Não foi possível ler o arquivo '%1' para o e-mail: %2")
                                .arg(caminho, arquivo.errorString()));
    return arquivo.readAll();
}

QByteArray parteArquivo(const QString& caminho, const QByteArray& disposicao,
                        const QString& contentId)
{
    const QByteArray dados = lerArquivo(caminho);
    const QString nome = QFileInfo(caminho).fileName();
    // The type is detected from the name and the content; when none is found, octet-stream is
    // used.
    QString tipo = QMimeDatabase().mimeTypeForFileNameAndData(caminho, dados).name();
    if (tipo.isEmpty())
        tipo = QStringLiteral("application/octet-stream");
    QByteArray parte = "Content-Type: " + tipo.toLatin1() + "; " + parametroNome("name", nome) +
                       kFimLinha + "Content-Transfer-Encoding: base64" + kFimLinha +
                       "Content-Disposition: " + disposicao + "; " +
                       parametroNome("filename", nome) + kFimLinha;
    // Only inline pictures carry a Content-ID, which the HTML references as cid:id.
    if (!contentId.isEmpty())
        parte += "Content-ID: <" + contentId.toLatin1() + '>' + kFimLinha;
    return parte + kFimLinha + base64EmLinhas(dados);
}

QByteArray multipart(const QByteArray& tipo, const QList<QByteArray>& partes)
{
    // A new boundary for each call, so the nested related and mixed parts never share one.
    const QByteArray limite = fronteira();
    QByteArray saida =
        "Content-Type: " + tipo + "; boundary=\"" + limite + '"' + kFimLinha + kFimLinha;
    for (const QByteArray& parte : partes)
        saida += "--" + limite + kFimLinha + parte;
    return saida + "--" + limite + "--" + kFimLinha;
}

// The local file a src value names, or empty text.
QString arquivoLocal(const QString& valor)
{
    if (valor.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))
        return QUrl(valor).toLocalFile();
    static const QRegularExpression esquema(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (valor.isEmpty() || esquema.match(valor).hasMatch())
        return {};
    return valor;
}

} // namespace

// Scans for src=" without regard to case; only double-quoted values are seen. Text up to the value
// is copied, then either cid:id or the original value. The position moves to the closing quote, so
// the next copy includes it. An unterminated quote stops the scan and the rest is copied as is.
QString PrepararImagens(const QString& html, TListaImagemAnexo& imagens)
{
    imagens.clear();
    QString saida;
    const QString marca = QStringLiteral("src=\"");
    const QMimeDatabase tipos;
    qsizetype posicao = 0;
    for (;;) {
        const qsizetype inicio = html.indexOf(marca, posicao, Qt::CaseInsensitive);
        if (inicio < 0)
            break;
        const qsizetype valorInicio = inicio + marca.size();
        const qsizetype fim = html.indexOf(u'"', valorInicio);
        if (fim < 0)
            break;
        const QString valor = html.mid(valorInicio, fim - valorInicio);
        saida += html.mid(posicao, valorInicio - posicao);
        const QString caminho = arquivoLocal(valor);
        const QFileInfo info(caminho);
        if (!caminho.isEmpty() && info.isFile() && info.isReadable() &&
            tipos.mimeTypeForFile(info).name().startsWith(QStringLiteral("image/"))) {
            // Six digits, zero-padded from the list size: the third picture gets "000003". The
            // same file referenced twice gets two ids and two parts.
            const QString id = QStringLiteral("%1").arg(imagens.size() + 1, 6, 10, QChar(u'0'));
            imagens.append({id, caminho});
            saida += QStringLiteral("cid:") + id;
        } else {
            saida += valor;
        }
        posicao = fim;
    }
    return saida + html.mid(posicao);
}

QByteArray MontarMensagemMime(const MensagemEmail& mensagem, CacheArquivosMime* cache)
{
    const auto parte = [cache](const QString& caminho, const QByteArray& disposicao,
                               const QString& contentId) {
        if (!cache)
            return parteArquivo(caminho, disposicao, contentId);
        // Disposition and id are in the key, so a file used both inline and as an attachment gets
        // separate entries.
        const QString chave = QString::fromLatin1(disposicao) + u'\n' + contentId + u'\n' + caminho;
        auto achado = cache->constFind(chave);
        if (achado == cache->constEnd())
            achado = cache->insert(chave, parteArquivo(caminho, disposicao, contentId));
        return *achado;
    };
    QString corpo = mensagem.html;
    // A line typed in the editor ends in CR: the HTML shows it as a line break.
    corpo.replace(QStringLiteral("\r\n"), QStringLiteral("<BR>\n"));
    // Runs after the CR LF replacement, so only lone CRs remain to be turned into "<BR>".
    corpo.replace(u'\r', QStringLiteral("<BR>"));
    const QByteArray parteHtml = "Content-Type: text/html; charset=UTF-8" + kFimLinha +
                                 "Content-Transfer-Encoding: quoted-printable" + kFimLinha +
                                 kFimLinha + quotedPrintable(corpo.toUtf8());

    QByteArray conteudo = parteHtml;
    // Without pictures, the HTML part goes straight into multipart/mixed.
    if (!mensagem.imagens.isEmpty()) {
        QList<QByteArray> relacionadas{parteHtml};
        for (const TImagemAnexo& imagem : mensagem.imagens)
            relacionadas << parte(imagem.caminho, "inline", imagem.id);
        conteudo = multipart("multipart/related; type=\"text/html\"", relacionadas);
    }
    QList<QByteArray> partes{conteudo};
    for (const QString& anexo : mensagem.anexos)
        partes << parte(anexo, "attachment", {});

    QByteArray cabecalho;
    const auto campo = [&cabecalho](const char* nome, const QByteArray& valor) {
        // Blank values produce no header, so an empty Cc or an unencodable empty subject is left
        // out.
        if (!valor.trimmed().isEmpty())
            cabecalho += QByteArray(nome) + ": " + valor + kFimLinha;
    };
    const QByteArray remetente = endereco(mensagem.nomeRemetente, mensagem.emailRemetente);
    // Everything after the first "@"; an address without one gives empty text, and Message-ID
    // falls back to zelt.local.
    const QString dominio = umaLinha(mensagem.emailRemetente).section(u'@', 1);
    QByteArray idAleatorio(12, Qt::Uninitialized);
    QRandomGenerator::system()->generate(idAleatorio.begin(), idAleatorio.end());
    campo("MIME-Version", "1.0");
    const QDateTime agora = QDateTime::currentDateTime();
    // Example: UTC-3 gives -180 minutes and "-0300"; UTC+5:30 gives 330 minutes and "+0530".
    const int minutos = agora.offsetFromUtc() / 60;
    const QString zona = QStringLiteral("%1%2%3")
                             .arg(minutos < 0 ? u'-' : u'+')
                             .arg(qAbs(minutos) / 60, 2, 10, QChar(u'0'))
                             .arg(qAbs(minutos) % 60, 2, 10, QChar(u'0'));
    // The C locale keeps day and month names in English, as the Date header needs.
    campo("Date",
          (QLocale::c().toString(agora, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) + zona)
              .toLatin1());
    campo("Message-ID", '<' + idAleatorio.toHex() + '@' +
                            (dominio.isEmpty() ? QByteArray("zelt.local") : dominio.toUtf8()) +
                            '>');
    campo("From", remetente);
    campo("Reply-To", '<' + umaLinha(mensagem.emailRemetente).toUtf8() + '>');
    // To and Cc go out as given, only stripped of line breaks; they are not encoded.
    campo("To", umaLinha(mensagem.para).toUtf8());
    campo("Cc", umaLinha(mensagem.cc).toUtf8());
    campo("Subject", textoDeCabecalho(mensagem.assunto));
    return cabecalho + multipart("multipart/mixed", partes);
}

} // namespace zelt
