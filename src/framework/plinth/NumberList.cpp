/*
 * Parses integers until the limit, the end of the text, or something that is not a number or does
 * not fit an int.
 */
#include "framework/plinth/NumberList.h"

#include <cctype>
#include <charconv>

namespace zelvo::plinth {

std::vector<int> read_number_list(const std::string& text, size_t limit) {
    std::vector<int> numbers;
    const char* p = text.data();
    const char* end = p + text.size();
    while (numbers.size() < limit) {
        while (p != end && std::isspace(static_cast<unsigned char>(*p))) ++p;
        // std::from_chars accepts a minus sign but not a plus, so the plus is stepped over.
        if (p != end && *p == '+') ++p;
        int value = 0;
        auto [next, error] = std::from_chars(p, end, value);
        if (error != std::errc()) break;
        numbers.push_back(value);
        p = next;
        if (p == end) break;
        ++p;  // the separator
    }
    return numbers;
}

}  // namespace zelvo::plinth
