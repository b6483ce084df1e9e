/*
 * Upper-cases the whole text in place and accepts every input as it stands.
 */
#include "widgets/ValidadorMaiusculas.h"

namespace zelt {

QValidator::State ValidadorMaiusculas::validate(QString& texto, int&) const
{
    texto = texto.toUpper();
    return Acceptable;
}

} // namespace zelt
