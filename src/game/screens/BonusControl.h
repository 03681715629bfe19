#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/graphics/SharedImage.h"
#include "framework/plinth/Control.h"
#include "framework/plinth/ImagePushButton.h"
#include "framework/plinth/StringSpot.h"

namespace zelvo::kandrel {

class Bonus;

// One bonus kind on the shop's shelf: its picture, how many the player has and what one costs,
// with a buy and a sell button. Only what was bought in this visit can be sold back.
class BonusControl : public plinth::Control {
public:
    // Called after each purchase (true) or sale (false).
    using ChangeAction = std::function<void(const Bonus& bonus, bool bought)>;

    BonusControl(plinth::Control& parent, const Bonus& bonus, int owned, ChangeAction change, bool disabled);
    ~BonusControl() override;

    std::shared_ptr<plinth::Control> tooltip() const override;
    void draw(Plinth::Graphics& g) override;

    const Bonus& bonus() const { return bonus_; }
    int bought() const { return bought_; }
    bool disabled() const { return disabled_; }
    plinth::ImagePushButton& buy_button() { return buy_; }
    plinth::ImagePushButton& sell_button() { return sell_; }
    const plinth::StringSpot& count_text() const { return count_text_; }
    const plinth::StringSpot& price_text() const { return price_text_; }

private:
    void buy();
    void sell();
    void refresh_texts();

    std::string path_;
    plinth::ImagePushButton buy_;
    plinth::ImagePushButton sell_;
    const Bonus& bonus_;
    Plinth::SharedImageHandle image_;
    int bought_ = 0;
    int owned_;
    bool disabled_;
    ChangeAction change_;
    plinth::Point image_position_;
    plinth::StringSpot count_text_;
    plinth::StringSpot price_text_;
};

}  // namespace zelvo::kandrel
