#pragma once
#include <memory>
#include <string>

#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/StringPushButton.h"
#include "game/screens/FaderPushScreenEffect.h"

namespace zelvo::plinth {
class StringSpot;
}

namespace zelvo::kandrel {

class BonusControl;
class GameSession;

// Sells bonuses for the gold the player has earned. Purchases are worked out on a copy of the
// gold; only apply writes the gold and the bought bonuses back to the game.
class ShopScreen : public plinth::BasicScreen {
public:
    explicit ShopScreen(GameSession* session);
    ~ShopScreen() override;

    void on_activated() override;
    void on_calculate() override;
    void on_escape() override;
    void on_enter() override;
    void draw(Plinth::Graphics& g) override;
    plinth::PushScreenEffect* create_push_effect() override { return &push_effect_; }

    // The gold after this visit's purchases and sales.
    int working_gold() const;
    // The shelf of a bonus kind, or null.
    BonusControl* bonus_control(const std::string& kind) const;
    const plinth::StringSpot& gold_text() const;
    plinth::StringPushButton& apply_button() { return apply_; }
    plinth::StringPushButton& cancel_button() { return cancel_; }

    struct Impl;

private:
    void close();

    std::unique_ptr<Impl> impl_;
    plinth::StringPushButton apply_;
    plinth::StringPushButton cancel_;
    FaderPushScreenEffect push_effect_;
};

}  // namespace zelvo::kandrel
