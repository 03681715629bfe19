#pragma once
#include <memory>
#include <string>

#include "framework/plinth/Control.h"

namespace zelvo::kandrel {

class BoardControl;
class BoardManager;
class BonusInventory;

// The panel of the player's bonuses beside the board: one button a kind with the number left.
// A targeted bonus is armed on the board control; a global one is used at once on an idle
// board. When the last unit is gone the panel slides out to the right.
class SelectBonusControl : public zelvo::plinth::Control {
public:
    class Impl;

    SelectBonusControl(zelvo::plinth::Control& parent, const std::string& skin_key, BonusInventory& inventory,
                       BoardControl& board_control);
    ~SelectBonusControl() override;

    // Once per game step.
    void tick(float dt);
    bool is_gone() const;
    int button_count() const;
    // The n-th button, in the order of the bonuses' names.
    zelvo::plinth::Control& button(int n) const;

    zelvo::plinth::EventResult accepts(zelvo::plinth::events::Event& event) override;
    zelvo::plinth::EventResult handle(zelvo::plinth::events::Event& event) override;
    void draw(Plinth::Graphics& g) override;

private:
    std::unique_ptr<Impl> impl_;
};

// No flower on the board is held by an animation (empty cells do not count).
bool board_is_idle(BoardManager& board);

}  // namespace zelvo::kandrel
