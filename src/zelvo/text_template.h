#pragma once
#include <map>
#include <string>
#include <string_view>

namespace zelvo {

// A dictionary from placeholder keys (the whole placeholder, "%name%") to values, applied to
// texts shown to the player.
class TextTemplate {
public:
    TextTemplate() = default;

    void set_text(std::string_view key, std::string_view text);
    // The value in decimal, with a minus sign when negative.
    void set_number(std::string_view key, int value);
    // Replaces the placeholders in place, key by key in key order.
    void substitute(std::string& text) const;

    bool empty() const { return values_.empty(); }

private:
    // Keys are interned texts, compared by their bytes.
    struct KeyLess {
        bool operator()(const std::string* a, const std::string* b) const { return *a < *b; }
    };
    std::map<const std::string*, std::string, KeyLess> values_;
};

// The stored copy of a key text, kept for the whole run.
const std::string* intern_template_key(std::string_view key);

}  // namespace zelvo
