/*
 * Builds a tooltip around a wrapped text control. Changes to the text or maximum width run layout,
 * which wraps the text, hands it to the base class as content and then sizes the tooltip around
 * it. The constructor needs a loaded skin.
 */
#include "framework/plinth/TextTooltip.h"

#include "engine/app/PlinthAppBase.h"
#include "engine/fonts/SysFont.h"
#include "engine/resources/ResourceManager.h"
#include "framework/plinth/App.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/StaticText.h"

namespace zelvo::plinth {

namespace {

constexpr int kFallbackPoints = 14;

}  // namespace

TextTooltip::TextTooltip(const std::string& skin_path)
    : Tooltip(skin_path), text_(std::make_shared<StaticText>()) {
    Skin* s = skin();
    text_->set_position({padding_left(), padding_top()});
    text_->set_text(s->text(skin_path + "/text"));
    Plinth::Font* font = nullptr;
    try {
        font = s->font(skin_path + "/font");
    } catch (const Plinth::ResourceManagerException&) {
        // The tooltip owns this font, while the text control holds only a pointer to it.
        fallback_font_ =
            std::make_unique<Plinth::SysFont>(Plinth::PlinthAppBase::Current(), "SansSerif", kFallbackPoints);
        font = fallback_font_.get();
    }
    text_->set_font(font);
    text_->set_color(s->color(skin_path + "/text"));
    layout();
}

// fallback_font_ is declared after text_ and so would be destroyed first if left to the default
// order.
TextTooltip::~TextTooltip() {
    // The content goes before the font it draws with.
    set_content(nullptr);
    text_.reset();
}

void TextTooltip::set_text(const std::string& text) {
    text_->set_text(text);
    layout();
}

void TextTooltip::set_max_width(int width) {
    max_width_ = width;
    layout();
}

void TextTooltip::layout() {
    const int width = max_width_ ? max_width_ : current_screen_size().x / 4;
    // Sets the wrapping width; the height of 0 is replaced by the fit.
    text_->set_size({width, 0});
    text_->fit_to_text();
    set_content(text_);
    // set_content placed the text at the padding alone; the margins are added here.
    text_->set_position({padding_left() + margin_left_, padding_top() + margin_top_});
    set_size({padding_left() + margin_left_ + text_->size().x + padding_right() + margin_right_,
              text_->size().y + padding_top() + margin_top_ + padding_bottom() + margin_bottom_});
}

std::shared_ptr<TextTooltip> make_text_tooltip(const std::string& skin_path) {
    return std::make_shared<TextTooltip>(skin_path);
}

}  // namespace zelvo::plinth
