/*
 * Builds all three buttons, shows those of the requested set and centres the text in the area the
 * skin gives. Buttons, enter and escape meet in answer, which tells the callback and then queues
 * the pop. key_answer turns a key into the button it stands for in this set.
 */
#include "game/screens/MessageScreen.h"

#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/StringPushButton.h"
#include "game/app/App.h"
#include "game/app/GameLog.h"
#include "game/screens/DialogButton.h"
#include "game/screens/FaderPushScreenEffect.h"
#include "zelvo/log_write.h"

namespace zelvo::kandrel {

namespace {

constexpr const char* kMessageScreenPrefix = "root/message_screen";
constexpr float kMessageScreenFadeSeconds = 0.25f;
// Thrown as it stands: only a programming error gives another button set.
constexpr const char* kUnknownButtonSet = "unknown button set type";

}  // namespace

MessageScreen::MessageScreen(App& app, int32_t button_set, const std::string& text, Callback callback)
    : BasicScreen(app.screen_system(), kMessageScreenPrefix),
      callback_(std::move(callback)),
      button_set_(button_set) {
    // A std::string, because two C strings cannot be joined with plus.
    const std::string prefix = kMessageScreenPrefix;
    ok_ = make_dialog_button(control(), prefix + "/ok", "root/buttons/ok", [this] { answer(kOk); });
    yes_ = make_dialog_button(control(), prefix + "/yes", "root/buttons/yes", [this] { answer(kYes); });
    no_ = make_dialog_button(control(), prefix + "/no", "root/buttons/no", [this] { answer(kNo); });
    fader_ = std::make_unique<FaderPushScreenEffect>(this, app, kMessageScreenFadeSeconds);
    // All start hidden, so the branches below need only show what belongs to the set.
    ok_->hide();
    yes_->hide();
    no_->hide();
    place_text(text);
    if (button_set_ == kOkButton) {
        ok_->set_visible(true);
    } else if (button_set_ == kYesNoButtons) {
        yes_->set_visible(true);
        no_->set_visible(true);
    } else {
        // A plain C string is thrown, so a handler for std::exception does not catch it.
        throw kUnknownButtonSet;
    }
    log_write_string(game_log(), "MessageScreen constructed: text - " + text);
}

MessageScreen::~MessageScreen() = default;

void MessageScreen::place_text(const std::string& text) {
    const std::string area = std::string(kMessageScreenPrefix) + "/text";
    plinth::Skin* s = plinth::skin();
    // Without a skin the area is zero, the font null and the colour the default.
    const plinth::Point at = s ? s->position(area) : plinth::Point{};
    const plinth::Point room = s ? s->dimensions(area) : plinth::Point{};
    text_.set_font(s ? s->font(std::string(kMessageScreenPrefix) + "/font") : nullptr);
    text_.set_color(s ? s->color(area) : Plinth::Color());
    text_.set_text(text);
    // Wrapped at the area's width; a block that still does not fit overhangs it evenly.
    text_.set_size(room.x, room.y);
    text_.fit_to_text();
    const plinth::Point block = text_.size();
    // A block of 300 by 260 in a room of 400 by 200 at (100, 50) goes to (150, 20), 30 over at the
    // top and 30 at the bottom.
    text_.set_position({at.x + (room.x - block.x) / 2, at.y + (room.y - block.y) / 2});
}

void MessageScreen::answer(ButtonType button) {
    // The callback must not destroy the box: system() is still read after it.
    if (callback_) callback_(button);
    if (system()) system()->pop_screen();
}

// With the single OK button both keys answer kOk; with Yes and No, enter gives kYes and escape
// kNo.
MessageScreen::ButtonType MessageScreen::key_answer(ButtonType yes_no_answer) const {
    if (button_set_ == kOkButton) return kOk;
    if (button_set_ == kYesNoButtons) return yes_no_answer;
    // The constructor throws for the same sets, so a finished box does not get here.
    throw kUnknownButtonSet;
}

void MessageScreen::on_escape() { answer(key_answer(kNo)); }

void MessageScreen::on_enter() { answer(key_answer(kYes)); }

void MessageScreen::draw(Plinth::Graphics& g) { text_.draw(&g); }

plinth::PushScreenEffect* MessageScreen::create_push_effect() { return fader_.get(); }

}  // namespace zelvo::kandrel
