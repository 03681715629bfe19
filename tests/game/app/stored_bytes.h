#pragma once
// The bytes of the player's files: the stream header, then little-endian words and
// length-prefixed strings.
#include <cstdint>
#include <string>

#include "../memory_streams.h"

namespace kandrel::test {

inline const std::string kStreamHeader = std::string("zelvo::io::Stream") + std::string("\x02\0\0\0", 4);

inline std::string Word(int32_t value) { return Words({value}); }
inline std::string Str(const std::string& text) { return Word(static_cast<int32_t>(text.size())) + text; }

}  // namespace kandrel::test
