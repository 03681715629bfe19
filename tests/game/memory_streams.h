#pragma once
// Raw object streams over memory, for the game's stored records.
#include <cstdint>
#include <sstream>
#include <string>

#include "zelvo/stream.h"

namespace kandrel::test {

struct MemoryOut {
    MemoryOut() { out.init(&buffer); }
    std::string bytes() const { return buffer.str(); }
    std::stringbuf buffer{std::ios::out | std::ios::binary};
    zelvo::io::OStream out;
};

struct MemoryIn {
    // The stream fails quietly unless a mask is given.
    explicit MemoryIn(const std::string& bytes, int mask = 0)
        : buffer(bytes, std::ios::in | std::ios::binary) {
        in.init(&buffer);
        in.set_exceptions(mask);
    }
    std::stringbuf buffer;
    zelvo::io::IStream in;
};

// Little-endian int32 words.
inline std::string Words(std::initializer_list<int32_t> words) {
    std::string bytes;
    for (int32_t w : words) {
        const auto u = static_cast<uint32_t>(w);
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((u >> (8 * i)) & 0xFF);
    }
    return bytes;
}

}  // namespace kandrel::test
