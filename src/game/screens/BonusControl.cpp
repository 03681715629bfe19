/*
 * Runs one shelf entry of the shop, with its picture, two texts and two buttons placed from skin
 * keys below the bonus's own path. A click changes the count bought in this visit, reports the
 * change through the callback, then updates the sell button and the texts. The owned count stays
 * as it was given, and the shown count is the sum of both. The bonus is held by reference and must
 * outlive the control.
 */
#include "game/screens/BonusControl.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/board/Bonus.h"
#include "game/controls/BonusTooltip.h"
#include "zelvo/text_template.h"

namespace zelvo::kandrel {

namespace {

constexpr const char* kShelfPath = "root/shop_screen/";
constexpr const char* kBuyStyle = "root/shop_screen/buy";
constexpr const char* kSellStyle = "root/shop_screen/sell";
constexpr const char* kBonusControlFont = "root/shop_screen/bonuses/font";

// Position and size are both read from the skin under the same key, overriding what the shared
// button style set.
void place_button(plinth::ImagePushButton& button, const std::string& key) {
    plinth::Skin* s = plinth::skin();
    button.set_position(s->position(key));
    button.set_size(s->dimensions(key));
}

void style_text(plinth::StringSpot& text, const std::string& key) {
    text.set_font(plinth::skin()->font(kBonusControlFont));
    text.set_color(Plinth::Color(0, 0, 0));
    text.set_position(plinth::skin()->position(key));
}

}  // namespace

BonusControl::BonusControl(plinth::Control& parent, const Bonus& bonus, int owned, ChangeAction change,
                           bool disabled)
    : Control(parent, kShelfPath + bonus.name()),
      path_(kShelfPath + bonus.name()),
      buy_(*this, kBuyStyle),
      sell_(*this, kSellStyle),
      bonus_(bonus),
      image_(plinth::skin()->find_image(disabled ? path_ + "/disabled" : path_)),
      owned_(owned),
      disabled_(disabled),
      change_(std::move(change)),
      image_position_(plinth::skin()->position(path_ + "/image")) {
    place_button(buy_, path_ + "/buy");
    place_button(sell_, path_ + "/sell");
    // The handlers capture this, which holds because the buttons are members and go with the
    // control.
    buy_.set_on_click([this] { buy(); });
    sell_.set_on_click([this] { sell(); });
    style_text(count_text_, path_ + "/count_text");
    style_text(price_text_, path_ + "/price_text");
    if (disabled_) buy_.disable();
    refresh_texts();
    // Nothing has been bought yet, so there is nothing to sell back; the first buy() enables the
    // button.
    sell_.disable();
}

BonusControl::~BonusControl() = default;

std::shared_ptr<plinth::Control> BonusControl::tooltip() const {
    return make_bonus_tooltip(image_.GetImage(), bonus_.name());
}

void BonusControl::draw(Plinth::Graphics& g) {
    if (Plinth::Image* image = image_.GetImage()) g.DrawImageAt(image, image_position_.x, image_position_.y);
    count_text_.draw(&g);
    price_text_.draw(&g);
}

void BonusControl::buy() {
    // The count changes before the callback runs, so a callback that asks bought() sees the new
    // number.
    ++bought_;
    change_(bonus_, true);
    sell_.set_enabled(true);
    refresh_texts();
}

void BonusControl::sell() {
    // The button is disabled at 0; a click that slips through sells nothing.
    if (bought_ <= 0) return;
    --bought_;
    change_(bonus_, false);
    // Selling the last bonus of this visit turns the button off again, even if the player owns
    // more from before.
    sell_.set_enabled(bought_ > 0);
    refresh_texts();
}

void BonusControl::refresh_texts() {
    zelvo::TextTemplate values;
    // With 2 owned on entry and 1 bought now the text shows 3; selling that one brings it back to
    // 2.
    values.set_number("%count%", bought_ + owned_);
    values.set_number("%price%", bonus_.price());
    plinth::Skin* s = plinth::skin();
    count_text_.set_text(s->format_text("root/shop/count/@text", values));
    price_text_.set_text(s->format_text("root/shop/price/@text", values));
    // The new text may be wider or narrower than the old one, so the spots are measured again
    // after set_text().
    for (plinth::StringSpot* text : {&count_text_, &price_text_})
        text->set_size(text->text_size().x, text->text_size().y);
    invalidate();
}

}  // namespace zelvo::kandrel
