#pragma once

#include "reportengine/FuncoesUsuario.h"

#include <QVariant>

namespace zelt {

inline constexpr const char* kCategoriaFuncoesZelt = "Zelt - Funções";

// Registers the six report functions, in their order, with their declarations and descriptions,
// and makes frxReportUserFunction their handler.
void registrarFuncoesZelt(FuncoesUsuario& funcoes);

// The handler: the name in upper case and the arguments. Any other name gives an invalid
// QVariant (the result is left alone). Errors (a negative amount in words) are raised.
QVariant frxReportUserFunction(const QString& nome, const QVariantList& argumentos);

} // namespace zelt
