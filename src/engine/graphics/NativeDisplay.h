#pragma once
#include <cstdint>

namespace Plinth {

// The display's pixel format; all zero until a display is opened.
class NativeDisplay {
public:
    virtual ~NativeDisplay() = default;

    int mBitsPerPixel = 0;
    uint32_t mRedMask = 0;
    uint32_t mGreenMask = 0;
    uint32_t mBlueMask = 0;
    int mRedBits = 0;
    int mGreenBits = 0;
    int mBlueBits = 0;
    int mRedShift = 0;
    int mGreenShift = 0;
    int mBlueShift = 0;
};

}  // namespace Plinth
