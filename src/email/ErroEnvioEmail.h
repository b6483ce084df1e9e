#pragma once

#include "framework/Erros.h"

namespace zelt {

// A message was not accepted by the transport; the text says why, in the server's words where
// it gave any.
class ErroEnvioEmail : public ErroZelt
{
public:
    using ErroZelt::ErroZelt;
};

} // namespace zelt
