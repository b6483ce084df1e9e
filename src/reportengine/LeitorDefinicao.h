#pragma once

#include "reportengine/Definicao.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace zelt {

// Gives the bytes of the base template a definition asks for by name; an empty result means
// there is no such template.
using CarregadorModelo = std::function<QByteArray(const QString& nome)>;

// Reads a definition in the XML format of FORMATO.md. A base template named by the root's
// "modelo" attribute is read through the loader and merged in (its bands stand unless the
// definition has a band of the same name; its page sizes unless the definition gives its own).
// Raises ErroRelatorio, with the line, for malformed XML, an unknown element or attribute, a bad
// value, a missing or recursive template.
DefinicaoRelatorio lerDefinicao(const QByteArray& xml, const CarregadorModelo& carregador = {});

} // namespace zelt
