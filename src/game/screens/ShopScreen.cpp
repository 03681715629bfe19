/*
 * Lets the player trade bonuses against a working copy of the gold and writes the outcome to the
 * game only on confirmation. Each bonus control reports a trade through a callback, which adjusts
 * the copy, then the buy buttons and the gold text. Confirming stores the gold and adds the bought
 * bonuses to the inventory; cancelling just closes, leaving both as they were. The Impl record
 * holds this state and also serves as the picture behind the gold text.
 */
#include "game/screens/ShopScreen.h"

#include <string>
#include <vector>

#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/ImageSpot.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/StringSpot.h"
#include "game/app/App.h"
#include "game/app/GameLog.h"
#include "game/board/Bonus.h"
#include "game/screens/BonusControl.h"
#include "game/screens/DialogLayout.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "zelvo/log_write.h"

namespace zelvo::kandrel {

namespace {

constexpr const char* kShopScreenPrefix = "root/shop_screen";
constexpr const char* kShopScreenButtonStyle = "root/button/normal";
constexpr float kShopScreenPushSeconds = 0.25f;
// The gold text ends this far inside the right edge of the gold picture.
constexpr int kGoldTextInset = 10;

std::string key(const char* name) { return std::string(kShopScreenPrefix) + name; }

}  // namespace

// The gold picture is the record itself.
struct ShopScreen::Impl : plinth::ImageSpot {
    Impl(GameSession* session, plinth::Control& parent);

    void build_bonus_controls();
    void on_buy_sell(const Bonus& bonus, bool bought);
    void enable_buy_buttons();
    void rebuild_gold_text();
    void apply();

    plinth::StringSpot gold_text;
    GameSession* session;
    plinth::Control& parent;
    // The working amount, taken from the game at construction and written back only by apply().
    int gold;
    std::vector<std::shared_ptr<BonusControl>> bonus_controls;
};

ShopScreen::Impl::Impl(GameSession* session_, plinth::Control& parent_)
    : session(session_), parent(parent_), gold(session_->game().stat().gold()) {
    plinth::Skin* s = plinth::skin();
    set_image(s->find_image(key("/gold")).GetImage());
    set_position(s->position(key("/money")));
    set_size(image_size().x, image_size().y);
    gold_text.set_font(s->font(key("/font")));
    gold_text.set_color(Plinth::Color(255, 255, 255));
    // Last, because the text is placed from the picture's position and size and measured with the
    // font set above.
    rebuild_gold_text();
}

void ShopScreen::Impl::build_bonus_controls() {
    Game& game = session->game();
    const BonusCatalog& catalog = game.catalog();
    for (const std::string& name : catalog.kinds()) {
        const Bonus* bonus = catalog.find(name);
        // A kind the catalog lists but cannot find gets no control, so bonus_controls may be
        // shorter than the list of kinds.
        if (!bonus) continue;
        const bool enabled = catalog.is_enabled(name);
        // The callback keeps a plain pointer to this record, so the record must stay at its
        // address while the controls can call it. A kind that is not enabled still gets a control,
        // created as disabled.
        auto control = std::make_shared<BonusControl>(
            parent, *bonus, game.inventory().count(name),
            [this](const Bonus& changed, bool bought) { on_buy_sell(changed, bought); }, !enabled);
        if (enabled) control->buy_button().set_enabled(gold >= bonus->price());
        control->set_position(plinth::skin()->position(key("/") + name));
        bonus_controls.push_back(std::move(control));
    }
}

void ShopScreen::Impl::on_buy_sell(const Bonus& bonus, bool bought) {
    // With 500 gold and a price of 120, buying leaves 380 and selling it back restores 500.
    gold += bought ? -bonus.price() : bonus.price();
    // Needs the new amount, and goes over all the controls because one trade can change what is
    // affordable for every kind.
    enable_buy_buttons();
    rebuild_gold_text();
    parent.invalidate();
}

// Disabled controls are skipped; otherwise enough gold would switch their buy buttons on. A price
// equal to the gold is still affordable.
void ShopScreen::Impl::enable_buy_buttons() {
    for (const auto& control : bonus_controls)
        if (!control->disabled()) control->buy_button().set_enabled(gold >= control->bonus().price());
}

void ShopScreen::Impl::rebuild_gold_text() {
    gold_text.set_text("x" + std::to_string(gold));
    // Measured again on each change, since the number of digits varies. The height centres the
    // text on the picture: a picture at y 20 and 40 high with a text 16 high gives 20 + 12 = 32.
    const plinth::Point text = gold_text.text_size();
    gold_text.set_size(text.x, text.y);
    gold_text.set_position(
        {position().x + size().x - kGoldTextInset, position().y + (size().y - text.y) / 2});
}

void ShopScreen::Impl::apply() {
    Game& game = session->game();
    // The gold is stored as a total, the bonuses are added as differences. A second call would add
    // the same purchases again, so both callers close the screen right after it.
    game.stat().set_gold(gold);
    for (const auto& control : bonus_controls)
        if (control->bought() > 0) game.inventory().add(control->bonus(), control->bought());
}

ShopScreen::ShopScreen(GameSession* session)
    : BasicScreen(session->app().screen_system(), kShopScreenPrefix),
      impl_(std::make_unique<Impl>(session, control())),
      apply_(control(), key("/ok"), kShopScreenButtonStyle, "root/buttons/shop_apply"),
      cancel_(control(), key("/cancel"), kShopScreenButtonStyle, "root/buttons/shop_cancel"),
      push_effect_(this, session->app(), kShopScreenPushSeconds) {
    apply_.set_on_click([this] {
        impl_->apply();
        close();
    });
    cancel_.set_on_click([this] { close(); });
    center_on_skin_x(apply_);
    center_on_skin_x(cancel_);
    // Runs in the body, once impl_ is set and the two buttons exist.
    impl_->build_bonus_controls();
}

ShopScreen::~ShopScreen() = default;

int ShopScreen::working_gold() const { return impl_->gold; }

// Gives null for a kind without a control. The pointer is only lent; the shop keeps the control.
BonusControl* ShopScreen::bonus_control(const std::string& kind) const {
    for (const auto& control : impl_->bonus_controls)
        if (control->bonus().name() == kind) return control.get();
    return nullptr;
}

const plinth::StringSpot& ShopScreen::gold_text() const { return impl_->gold_text; }

void ShopScreen::on_activated() {
    log_write(game_log(), "ShopScreen::on_activated");
    BasicScreen::on_activated();
    // Opening the shop counts as having seen its news, whether or not anything is bought.
    impl_->session->game().clear_shop_news();
}

void ShopScreen::on_calculate() {
    BasicScreen::on_calculate();
    bool bought = false;
    // One control with a purchase is enough to enable the apply button.
    for (const auto& control : impl_->bonus_controls) bought = bought || control->bought() > 0;
    apply_.set_enabled(bought);
}

void ShopScreen::on_escape() { close(); }

void ShopScreen::on_enter() {
    // Does not look at whether the apply button is enabled: with no trade made, this writes back
    // the same gold and adds nothing.
    impl_->apply();
    close();
}

void ShopScreen::draw(Plinth::Graphics& g) {
    // The qualified call names the picture's own drawing. The text follows so that it lies on top.
    impl_->ImageSpot::draw(&g);
    impl_->gold_text.draw(&g);
}

// The common way out; without apply() before it, the working gold and the purchases are dropped.
void ShopScreen::close() { system()->pop_screen(); }

}  // namespace zelvo::kandrel
