/*
 * Defines the out-of-line default destructor of the ComponenteLigavel interface.
 */
#include "data/ComponenteLigavel.h"

namespace zelt {

ComponenteLigavel::~ComponenteLigavel() = default;

} // namespace zelt
