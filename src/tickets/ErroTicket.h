#pragma once

#include "framework/Erros.h"

namespace zelt {

// A request to the tracker or to the maker's services failed; the message is what the operator
// sees (the tracker's own error texts included when it sent them).
class ErroTicket : public ErroZelt
{
public:
    using ErroZelt::ErroZelt;
};

} // namespace zelt
