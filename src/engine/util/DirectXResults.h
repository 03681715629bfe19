#pragma once
#include <string>

#include "platform/system/dxresult.h"

namespace Plinth {

using platform::HRESULT;

// The symbolic name of a display, 3-D or sound result ("DDERR_SURFACELOST"); a code the
// table does not know comes back in lower-case hexadecimal ("88760001").
std::string DirectXErrorName(HRESULT result);

}  // namespace Plinth
