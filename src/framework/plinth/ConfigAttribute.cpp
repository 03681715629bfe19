/*
 * Turns an attribute's text into a bool, int or float and back. Both numeric reads go through one
 * parser, and a failed conversion leaves by an exception, so a caller gets no partial value.
 */
#include "framework/plinth/ConfigAttribute.h"

#include <charconv>
#include <cstdio>

#include "zelvo/failure.h"

namespace zelvo::plinth {

namespace {

template <class T>
bool parse_whole(const std::string& text, T& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    auto [end, error] = std::from_chars(first, last, out);
    // from_chars stops at the first character it cannot use, so the end check is what refuses
    // "12px". It skips no blanks and takes no plus sign: " 5" and "+5" fail, as does a number
    // outside T's range.
    return !text.empty() && error == std::errc() && end == last;
}

}  // namespace

bool ConfigAttribute::to_bool() const {
    // Case matters: "True" is refused.
    if (text_ == "true" || text_ == "1") return true;
    if (text_ == "false" || text_ == "0") return false;
    throw_domain_error(ZELVO_FAILURE_SITE("zelvo::plinth::ConfigAttribute::to_bool"),
                       "Cannot convert value to bool");
}

int ConfigAttribute::to_int() const {
    int value = 0;
    if (!parse_whole(text_, value))
        throw_domain_error(ZELVO_FAILURE_SITE("zelvo::plinth::ConfigAttribute::to_int"),
                           "Cannot convert value to Int");
    return value;
}

float ConfigAttribute::to_float() const {
    float value = 0;
    if (!parse_whole(text_, value))
        throw_domain_error(ZELVO_FAILURE_SITE("zelvo::plinth::ConfigAttribute::to_float"),
                           "Cannot convert value to float");
    return value;
}

void ConfigAttribute::assign_int(int value) { text_ = std::to_string(value); }

void ConfigAttribute::assign_float(float value) {
    char buffer[32];
    const int n = std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(value));
    // snprintf returns the length it needed, so a result of 32 or more means the text was cut.
    if (n <= 0 || n >= static_cast<int>(sizeof buffer))
        throw_domain_error(ZELVO_FAILURE_SITE("zelvo::plinth::ConfigAttribute::assign_float"),
                           "Cannot convert value to string");
    text_.assign(buffer, static_cast<size_t>(n));
}

}  // namespace zelvo::plinth
