#pragma once
#include <memory>
#include <string>

#include "framework/plinth/Tooltip.h"

namespace Plinth {
class Font;
}

namespace zelvo::plinth {

class StaticText;

// A tooltip whose content is a text wrapped at a maximum width (a quarter of the application's
// width when none is set).
class TextTooltip : public Tooltip {
public:
    explicit TextTooltip(const std::string& skin_path);
    ~TextTooltip() override;

    void set_text(const std::string& text);
    void set_max_width(int width);
    StaticText& text_control() const { return *text_; }

private:
    void layout();

    std::shared_ptr<StaticText> text_;
    std::unique_ptr<Plinth::Font> fallback_font_;
    int margin_left_ = 0, margin_top_ = 0, margin_right_ = 0, margin_bottom_ = 0;
    int max_width_ = 0;
};

std::shared_ptr<TextTooltip> make_text_tooltip(const std::string& skin_path);

}  // namespace zelvo::plinth
