#pragma once
#include "platform/system/vector_width.h"

namespace Plinth {

// The row kernels take eight pixels a step where the platform's switch allows it.
using platform::UseWideVectors;
using platform::WideVectors;

}  // namespace Plinth
