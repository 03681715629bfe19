#pragma once
#include <cstdint>
#include <string>

namespace platform {

// Text inside the system is Windows-1251; these convert at the layer's edges.
std::string Cp1251ToUtf8(const std::string& text);
// Characters with no Windows-1251 form are left out; malformed UTF-8 bytes become '?'.
std::string Utf8ToCp1251(const std::string& text);
// One Windows-1251 byte as a Unicode code point.
char32_t Cp1251ToCodePoint(unsigned char byte);
// A code point as a Windows-1251 byte, or -1 when it has none.
int CodePointToCp1251(char32_t cp);

}  // namespace platform
