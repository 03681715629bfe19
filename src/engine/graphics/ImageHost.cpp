/*
 * Defines the current host pointer, null at start, and a table built on first use that caps
 * indexes 0 to 511 at 255: entry 300 reads 255.
 */
#include "engine/graphics/ImageHost.h"

#include <array>

namespace Plinth {

ImageHost* ImageHost::sCurrent = nullptr;

const uint8_t* SaturationTable() {
    static const std::array<uint8_t, 512> table = [] {
        std::array<uint8_t, 512> t{};
        for (int i = 0; i < 512; ++i) t[i] = uint8_t(i < 256 ? i : 255);
        return t;
    }();
    return table.data();
}

const uint8_t* ImageHost::GetSaturationTable() { return SaturationTable(); }

}  // namespace Plinth
