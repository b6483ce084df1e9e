#pragma once

#include "widgets/TNvImageList.h"

namespace zelt {

// The suite's shared image list (imPadrao of the global data module): 64 pictures of 16 x 16,
// keyed by action name in a fixed order that windows may rely on by position. Built on first
// use and kept until the process ends; user-interface thread only.
TNvImageList& imPadrao();

} // namespace zelt
