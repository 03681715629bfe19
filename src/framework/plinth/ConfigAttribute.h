#pragma once
#include <string>

namespace zelvo::plinth {

// The text of one configuration attribute with strict conversions: the whole text must be the
// value, without blanks, or the conversion throws std::domain_error through the failure hook.
class ConfigAttribute {
public:
    ConfigAttribute() = default;
    explicit ConfigAttribute(std::string text) : text_(std::move(text)) {}

    const std::string& text() const { return text_; }

    bool to_bool() const;
    int to_int() const;
    float to_float() const;

    // "true" / "false".
    void assign_bool(bool value) { text_ = value ? "true" : "false"; }
    // "1" / "0": what an existing key receives.
    void assign_bool_numeric(bool value) { text_ = value ? "1" : "0"; }
    void assign_int(int value);
    // Seven significant digits: 0.032f gives "0.032", 1.0f gives "1".
    void assign_float(float value);

private:
    std::string text_;
};

}  // namespace zelvo::plinth
