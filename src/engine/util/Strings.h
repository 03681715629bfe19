#pragma once
#include <cstdarg>
#include <string>

namespace Plinth {

// Byte strings in the system code page; case conversion touches ASCII letters only.
std::string UppercaseCopy(const std::string& text);
std::string LowercaseCopy(const std::string& text);
// Without leading and trailing spaces, tabs, line feeds, vertical tabs, form feeds and returns.
std::string TrimmedCopy(const std::string& text);
// Index of the first occurrence ignoring ASCII case, or -1. An empty haystack gives -1, an
// empty needle in a non-empty haystack 0.
int FindTextIgnoringCase(const char* haystack, const char* needle);

// Strict parsers: anything but the whole text being a number gives false and 0.
// Integers are decimal or "0x"/"0X" hexadecimal with an optional leading "-"; they wrap
// around in 32 bits rather than fail.
bool ParseInteger(const std::string& text, int& value);
// An optional "-", digits, an optional "." and digits; no exponent.
bool ParseDecimal(const std::string& text, double& value);

// printf-style formatting; the text is cut at kMaxFormattedLength bytes.
constexpr size_t kMaxFormattedLength = 1'310'720;
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatTextV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// "1,234,567"; a negative value gives the empty string.
std::string GroupThousands(int value);

}  // namespace Plinth
