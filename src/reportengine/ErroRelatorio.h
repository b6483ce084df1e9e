#pragma once

#include "framework/Erros.h"

namespace zelt {

// A report could not be read, prepared or exported. The message says what and where, in the
// operator's language.
class ErroRelatorio : public ErroZelt
{
public:
    using ErroZelt::ErroZelt;
};

} // namespace zelt
