/*
 * Validates a single typed e-mail address and checks header values. analisarEnderecoEmail trims
 * the text and runs its checks in a fixed order. It returns on the first failure with a reason
 * that quotes the text, and an accepted address comes back lower-cased. ehControle is shared by
 * both public functions.
 */
#include "email/EnderecoEmail.h"

#include <QStringList>

namespace zelt {

namespace {

bool ehControle(QChar c)
{
    // Covers the C0 codes (tab included), DEL, the Other_Control category and the Unicode line and
    // paragraph separators.
    return c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control ||
           c == QChar(0x2028) || c == QChar(0x2029);
}

// Characters RFC 5322 allows unquoted in the local part (dot-atom); anything beyond ASCII is
// taken as well (RFC 6531 addresses), the server decides on those.
bool caractereLocal(QChar c)
{
    if (c.unicode() > 0x7F)
        return true;
    if (c.isLetterOrNumber())
        return true;
    return QStringLiteral("!#$%&'*+-/=?^_`{|}~.").contains(c);
}

// One domain label: 1 to 63 characters of letters, digits, hyphens or non-ASCII, not starting or
// ending with a hyphen.
bool rotuloDominio(const QString& rotulo)
{
    if (rotulo.isEmpty() || rotulo.size() > 63)
        return false;
    if (rotulo.startsWith(u'-') || rotulo.endsWith(u'-'))
        return false;
    for (QChar c : rotulo)
        if (!(c.unicode() > 0x7F || c.isLetterOrNumber() || c == u'-'))
            return false;
    return true;
}

} // namespace

EnderecoAnalisado analisarEnderecoEmail(const QString& texto)
{
    EnderecoAnalisado r;
    const QString limpo = texto.trimmed();
    const auto recusar = [&](const QString& motivo) {
        // Line breaks in the quoted text become spaces so the error message stays on one line.
        r.erro = QStringLiteral("Endereço de e-mail inválido \"%1\": %2")
                     .arg(QString(limpo).replace(u'\r', u' ').replace(u'\n', u' '), motivo);
        return r;
    };
    if (limpo.isEmpty())
        return recusar(QStringLiteral("está vazio."));
    // Control characters are checked before spaces. A text with an inner newline therefore gets
    // the line-break reason, even though a newline is also a space.
    for (QChar c : limpo)
        if (ehControle(c))
            return recusar(QStringLiteral("contém quebra de linha ou caractere de controle."));
    for (QChar c : limpo)
        if (c.isSpace())
            return recusar(QStringLiteral("contém espaço."));
    if (limpo.size() > 254)
        return recusar(QStringLiteral("tem mais de 254 caracteres."));
    if (limpo.count(u'@') != 1)
        return recusar(QStringLiteral("deve ter um único \"@\"."));
    const QString local = limpo.section(u'@', 0, 0);
    const QString dominio = limpo.section(u'@', 1);
    if (local.isEmpty() || local.size() > 64 || local.startsWith(u'.') || local.endsWith(u'.') ||
        local.contains(QStringLiteral("..")))
        return recusar(QStringLiteral("o nome antes do \"@\" não é válido."));
    for (QChar c : local)
        if (!caractereLocal(c))
            return recusar(QStringLiteral("o caractere \"%1\" não é aceito.").arg(c));
    // Splitting on dots means a@b..c, a@.b or a trailing dot produces an empty label and fails. A
    // single label such as a@host passes.
    const QStringList rotulos = dominio.split(u'.');
    for (const QString& rotulo : rotulos)
        if (!rotuloDominio(rotulo))
            return recusar(QStringLiteral("o domínio depois do \"@\" não é válido."));
    // The local part is lower-cased too, not only the domain.
    r.endereco = limpo.toLower();
    return r;
}

QString motivoCabecalhoInvalido(const QString& campo, const QString& valor)
{
    for (QChar c : valor)
        if (ehControle(c) && c != u'\t')
            return QStringLiteral("O campo %1 não pode conter quebras de linha nem caracteres de "
                                  "controle.")
                .arg(campo);
    return {};
}

} // namespace zelt
