#pragma once

#include <QString>

namespace zelt {

// An address as the list keeps it (trimmed, lower case) or why it cannot be one.
struct EnderecoAnalisado
{
    QString endereco;
    QString erro; // empty when the address is good

    bool valido() const { return erro.isEmpty(); }
};

// Reads one e-mail address as typed or stored (local@domain, no display name). It must be a
// single address the envelope and the To header can carry as it is: no line breaks or other
// control characters (a header of the sender's making could ride on them), no blanks, no
// angle brackets, commas or semicolons (a second recipient), one "@" with text on both sides, a
// domain of dot-separated labels. Empty text is not an address either.
EnderecoAnalisado analisarEnderecoEmail(const QString& texto);

// Empty when valor can go into the header campo as it is; otherwise why not (a line break or
// another control character in it).
QString motivoCabecalhoInvalido(const QString& campo, const QString& valor);

} // namespace zelt
