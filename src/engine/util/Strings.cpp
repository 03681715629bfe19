/*
 * Converts, searches, parses and formats byte strings without consulting the locale for letters,
 * digits or spaces. The public functions share the small character tests at the top, and the
 * search works on lowercase copies of both texts. The parsers clear their output before looking at
 * the text, so a failed parse leaves 0 behind. FormatText only wraps its arguments for
 * FormatTextV, which does the formatting.
 */
#include "engine/util/Strings.h"

#include <algorithm>
#include <cstdio>

namespace Plinth {

namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigitValue(char c) {
    if (IsDecimalDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Text that fits here is formatted without a heap buffer.
constexpr int kFirstCapacity = 160;

}  // namespace

std::string UppercaseCopy(const std::string& text) {
    std::string out = text;
    std::transform(out.begin(), out.end(), out.begin(), AsciiUpper);
    return out;
}

std::string LowercaseCopy(const std::string& text) {
    std::string out = text;
    std::transform(out.begin(), out.end(), out.begin(), AsciiLower);
    return out;
}

std::string TrimmedCopy(const std::string& text) {
    const auto first = std::find_if_not(text.begin(), text.end(), IsSpace);
    // base() of the reverse iterator points just past the last non-space. In a text of spaces
    // alone, first is the end and last the beginning, so the comparison below yields an empty
    // string.
    const auto last = std::find_if_not(text.rbegin(), text.rend(), IsSpace).base();
    return first < last ? std::string(first, last) : std::string();
}

int FindTextIgnoringCase(const char* haystack, const char* needle) {
    const std::string h = LowercaseCopy(haystack ? haystack : "");
    const std::string n = LowercaseCopy(needle ? needle : "");
    // Tested before the search, because find would report an empty needle at 0 even in an empty
    // haystack.
    if (h.empty()) return -1;
    const size_t at = h.find(n);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

bool ParseInteger(const std::string& text, int& value) {
    value = 0;
    if (text.empty()) return false;
    const bool negative = text[0] == '-';
    // Unsigned arithmetic keeps the 32-bit wrap-around without signed overflow.
    uint32_t v = 0;
    uint32_t base = 10;
    for (size_t i = negative ? 1 : 0; i < text.size(); ++i) {
        const char c = text[i];
        // Letters count as digits only once the base is 16, so "1F" is rejected while "0x1F" gives
        // 1 * 16 + 15 = 31.
        const int digit = base == 10 ? (IsDecimalDigit(c) ? c - '0' : -1) : HexDigitValue(c);
        if (digit >= 0) {
            v = v * base + static_cast<uint32_t>(digit);
        } else if ((c == 'x' || c == 'X') && i == 1 && v == 0) {
            base = 16;
        } else {
            return false;
        }
    }
    // Unsigned negation gives the two's-complement pattern: 5 becomes 0xFFFFFFFB, which converts
    // to -5.
    if (negative) v = 0u - v;
    value = static_cast<int>(v);
    return true;
}

bool ParseDecimal(const std::string& text, double& value) {
    value = 0.0;
    if (text.empty()) return false;
    const bool negative = text[0] == '-';
    size_t i = negative ? 1 : 0;
    double v = 0.0;
    for (; i < text.size() && text[i] != '.'; ++i) {
        if (!IsDecimalDigit(text[i])) return false;
        v = v * 10.0 + (text[i] - '0');
    }
    if (i < text.size()) {
        ++i;  // the point
        // Each further digit weighs a tenth of the one before: "12.34" is 12, plus 3 * 0.1, plus 4
        // * 0.01.
        double scale = 0.1;
        for (; i < text.size() && IsDecimalDigit(text[i]); ++i) {
            v += scale * (text[i] - '0');
            scale *= 0.1;
        }
        // Something other than a digit ended the fraction, such as a second point.
        if (i < text.size()) return false;
    }
    value = negative ? -v : v;
    return true;
}

std::string FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatTextV(format, args);
    va_end(args);
    return text;
}

std::string FormatTextV(const char* format, va_list args) {
    // Each attempt consumes its own copy of the arguments.
    char first[kFirstCapacity + 1];
    va_list attempt;
    va_copy(attempt, args);
    // vsnprintf returns the length the whole text needs, even when it had to cut it. That tells
    // whether the buffer was enough and how large the second attempt must be; a negative value
    // means formatting failed.
    const int length = std::vsnprintf(first, sizeof first, format, attempt);
    va_end(attempt);
    if (length < 0) return {};
    if (length <= kFirstCapacity) return std::string(first, static_cast<size_t>(length));

    const size_t kept = std::min(static_cast<size_t>(length), kMaxFormattedLength);
    std::string text(kept, '\0');
    va_copy(attempt, args);
    // The extra byte is for the terminator, which lands on the string's own closing null.
    std::vsnprintf(text.data(), kept + 1, format, attempt);
    va_end(attempt);
    return text;
}

std::string GroupThousands(int value) {
    if (value < 0) return {};
    const std::string digits = std::to_string(value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: 1234567 gets one
        // before the 2 (six left) and one before the 5 (three left). The test on i keeps 123 from
        // starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace Plinth
