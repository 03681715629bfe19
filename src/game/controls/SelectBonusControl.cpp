/*
 * Shows one button for each bonus the player holds and turns a press into a use of that bonus. A
 * targeted bonus goes to the board control together with a callback, while a global one is applied
 * at once and its callback is queued as a controller. Either way the callback takes one unit from
 * the inventory and rebuilds all the buttons, so the counts and indices are renewed together. Once
 * no entry is left, each tick moves the panel right until it has passed the screen's edge, and
 * only then does it report itself gone.
 */
#include "game/controls/SelectBonusControl.h"

#include <functional>
#include <vector>

#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/App.h"
#include "framework/plinth/AppCursor.h"
#include "framework/plinth/CursorEvents.h"
#include "framework/plinth/ImageSize.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/TextSpot.h"
#include "framework/plinth/Tooltip.h"
#include "game/board/BoardManager.h"
#include "game/board/Bonus.h"
#include "game/board/BonusInventory.h"
#include "game/board/CellGrid.h"
#include "game/board/CellViews.h"
#include "game/board/GameSound.h"
#include "game/board/animations/Controller.h"
#include "game/controls/BoardControl.h"
#include "game/controls/BonusTooltip.h"
#include "game/controls/ImageWithTextControl.h"

namespace zelvo::kandrel {

namespace {

using zelvo::plinth::Point;

// Multiplied by the step's dt to give whole pixels, so with dt in seconds this is pixels per
// second.
constexpr float kSlideSpeed = 100.0f;
constexpr const char* kButtonSkin = "root/bonuses/select/";

// Reports the use of a global bonus at the next update of the level's controllers.
class ActionController : public Controller {
public:
    // The controller keeps its own copy of the action. The action rebuilds the panel and so
    // destroys the button that queued it, so it must not depend on that button's copy.
    explicit ActionController(std::function<void()> action) : action_(std::move(action)) {}
    void update(float) override {
        if (is_finished()) return;
        // Finished before the action runs, so a further update cannot take a second unit for the
        // same use.
        finish();
        // An empty std::function would throw when called.
        if (action_) action_();
    }

private:
    std::function<void()> action_;
};

// A rectangle in screen coordinates. The right and bottom edges are outside: with left 10 and
// right 50, x from 10 to 49 hits, so two touching rectangles never claim the same pixel.
struct HitRect {
    int left, top, right, bottom;
    bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
};

// One kind's button: its picture and the number left.
class BonusControl_ : public zelvo::plinth::Control {
public:
    // The count's text is made once here, so a changed count shows only after the panel rebuilds
    // its buttons. The size set here is the picture's plus the text's width; rebuild then replaces
    // it with the skin's dimensions.
    BonusControl_(zelvo::plinth::Control& panel, const BonusInventory::Entry& entry,
                  BoardControl& board_control, std::function<void()> used, HitRect hit)
        : Control(panel, ""),
          entry_(entry),
          board_control_(board_control),
          used_(std::move(used)),
          image_(zelvo::plinth::skin()->image(kButtonSkin + entry.bonus->name()).GetImage()),
          font_(zelvo::plinth::skin()->font(std::string(kButtonSkin) + "font")),
          text_(std::to_string(entry.count)),
          hit_(hit) {
        const Point picture = zelvo::plinth::image_size(image_);
        set_size({font_->TextWidth(text_) + picture.x, picture.y});
    }

    // The bonus's own tooltip appears only while the cursor is in the hit rectangle, which need
    // not match the control's bounds.
    std::shared_ptr<zelvo::plinth::Control> tooltip() const override {
        if (!hovered_) return Control::tooltip();
        return make_bonus_tooltip(image_, entry_.bonus->name());
    }

    zelvo::plinth::EventResult accepts(zelvo::plinth::events::Event& event) override {
        return dynamic_cast<zelvo::plinth::events::CursorEvent*>(&event) != nullptr;
    }

    // Moves only update the hover state and return false, even inside the rectangle. A press
    // inside returns true even when use() does nothing because the board is busy.
    zelvo::plinth::EventResult handle(zelvo::plinth::events::Event& event) override {
        if (const auto* move = dynamic_cast<const zelvo::plinth::PositionEvent*>(&event)) {
            const bool inside = hit_.contains(move->position());
            // The cursor is changed only on crossing the edge, not on each move within the
            // rectangle.
            if (inside && !hovered_) zelvo::plinth::select_hand_cursor();
            if (!inside && hovered_) zelvo::plinth::release_hand_cursor();
            hovered_ = inside;
            return false;
        }
        const auto* press = dynamic_cast<const zelvo::plinth::SelectPressEvent*>(&event);
        if (!press || !hit_.contains(press->position())) return false;
        use();
        return true;
    }

    void draw(Plinth::Graphics& g) override {
        g.DrawImageAt(image_, 0, 0);
        const Point at = absolute_position();
        g.SetFont(font_);
        g.SetColor(Plinth::Color(0, 0, 0));
        // Centres the number in the hit rectangle. The rectangle is in screen coordinates and
        // drawing is relative to the control, hence the subtraction of its position. For a
        // rectangle from x 100 to 140 and text 10 wide, the text starts at screen x 115.
        g.DrawText(text_, hit_.left + (hit_.right - hit_.left - font_->TextWidth(text_)) / 2 - at.x,
                   hit_.top + (hit_.bottom - hit_.top - font_->GetHeight()) / 2 + font_->GetAscent() - at.y);
    }

private:
    // Neither branch takes the unit directly: the count drops only when the callback runs.
    void use() {
        const std::shared_ptr<Bonus>& bonus = entry_.bonus;
        if (!bonus->is_global()) {
            board_control_.set_armed_bonus(bonus, used_);
            return;
        }
        BoardManager& board = board_control_.board();
        // A press while a flower is still animated is dropped, and no unit is spent.
        if (!board_is_idle(board)) return;
        bonus->use(board, {});
        // Started through the board, so a payment still pending when the board goes goes with it.
        board.add_controller(std::make_shared<ActionController>(used_));
    }

    // Refers into the inventory, so the button must not be used once its entry is removed;
    // on_bonus_used rebuilds right after a removal.
    const BonusInventory::Entry& entry_;
    BoardControl& board_control_;
    std::function<void()> used_;
    Plinth::MemoryImage* image_;
    Plinth::Font* font_;
    std::string text_;
    HitRect hit_;
    bool hovered_ = false;
};

}  // namespace

// Stops at the first non-empty cell whose view is busy. A busy view on an empty cell does not keep
// a global bonus from being used.
bool board_is_idle(BoardManager& board) {
    const CellGrid& grid = board.cells();
    for (int r = 0; r < grid.height(); ++r) {
        for (int c = 0; c < grid.width(); ++c) {
            if (grid.at(c, r).type() != cell_empty && board.views().at(c, r).is_busy()) return false;
        }
    }
    return true;
}

// Holds the panel's state. The inventory, board control and panel are held by reference and must
// outlive it.
class SelectBonusControl::Impl {
public:
    Impl(SelectBonusControl& panel, std::string skin_key, BonusInventory& inventory,
         BoardControl& board_control)
        : background(zelvo::plinth::skin()->image(skin_key + "/back").GetImage()),
          inventory(inventory),
          board_control(board_control),
          panel(panel),
          skin_key(std::move(skin_key)) {}

    // Drops the old buttons and makes one per inventory entry, numbered from 0 in the inventory's
    // order. That number picks both the skin key, such as "/b0", and the entry to charge on use.
    void rebuild() {
        buttons.clear();
        zelvo::plinth::Skin* skin = zelvo::plinth::skin();
        const Point panel_at = panel.absolute_position();
        int n = 0;
        for (const auto& [name, entry] : inventory.entries()) {
            const std::string key = skin_key + "/b" + std::to_string(n);
            const Point target = skin->position(key + "/target");
            const Point target_size = skin->dimensions(key + "/target");
            // Fixed at the panel's present place: a panel at (600, 100) with a target at (10, 20)
            // sized 40 by 30 gives x 610 to 650 and y 120 to 150. Moving the panel while it has
            // buttons would leave these behind; the slide starts only when there are none.
            const HitRect hit{panel_at.x + target.x, panel_at.y + target.y,
                              panel_at.x + target.x + target_size.x, panel_at.y + target.y + target_size.y};
            // The index is captured by value because n goes on changing in the loop.
            auto button = std::make_shared<BonusControl_>(
                panel, entry, board_control, [this, n] { on_bonus_used(n); }, hit);
            button->set_position(skin->position(key));
            button->set_size(skin->dimensions(key));
            buttons.push_back(std::move(button));
            ++n;
        }
        // Also reached from the constructor, so a panel built on an empty inventory starts to
        // slide away at once.
        if (buttons.empty()) {
            play_game_sound("/bonuses/remove_board");
            sliding = true;
        }
    }

    // Finds the entry by its place in the inventory, which matches the button's index because both
    // were renewed by the last rebuild.
    void on_bonus_used(int n) {
        const BonusInventory::Entry& entry = std::next(inventory.entries().begin(), checked(n))->second;
        // The entry may go with the unit: hold on to the bonus while it is removed.
        const std::shared_ptr<Bonus> bonus = entry.bonus;
        inventory.remove(*bonus, 1);
        rebuild();
    }

    // The 0.5 rounds to the nearest pixel: a dt of 0.016 gives 1.6 and moves 2 pixels. The edge
    // test uses the position before the move, so the panel is gone one step after it has reached
    // the edge.
    void tick(float dt) {
        if (!sliding) return;
        const Point at = panel.position();
        panel.set_position({at.x + static_cast<int>(dt * kSlideSpeed + 0.5f), at.y});
        if (at.x >= zelvo::plinth::current_screen_size().x) {
            gone = true;
            sliding = false;
        }
    }

    Plinth::MemoryImage* background;
    bool hovered = false;
    bool sliding = false;
    bool gone = false;
    BonusInventory& inventory;
    BoardControl& board_control;
    SelectBonusControl& panel;
    std::vector<std::shared_ptr<BonusControl_>> buttons;
    // Declared after the background, whose initializer reads the constructor's argument before it
    // is moved into this member. Members are initialized in declaration order, so putting this
    // first would leave that argument moved from.
    std::string skin_key;

private:
    // The button's index, which must name a button.
    int checked(int n) const {
        (void)buttons.at(static_cast<size_t>(n));
        // An index outside the buttons, negative ones included, has already thrown
        // std::out_of_range in at(), before std::next could walk past the entries.
        return n;
    }
};

SelectBonusControl::SelectBonusControl(zelvo::plinth::Control& parent, const std::string& skin_key,
                                       BonusInventory& inventory, BoardControl& board_control)
    : Control(parent, skin_key), impl_(std::make_unique<Impl>(*this, skin_key, inventory, board_control)) {
    impl_->rebuild();
}

// Defined here because the unique_ptr needs the complete Impl to delete it.
SelectBonusControl::~SelectBonusControl() = default;

void SelectBonusControl::tick(float dt) { impl_->tick(dt); }

bool SelectBonusControl::is_gone() const { return impl_->gone; }

int SelectBonusControl::button_count() const { return static_cast<int>(impl_->buttons.size()); }

// Throws std::out_of_range for a bad index. The reference lasts only until the next rebuild, which
// replaces all the buttons.
zelvo::plinth::Control& SelectBonusControl::button(int n) const {
    return *impl_->buttons.at(static_cast<size_t>(n));
}

zelvo::plinth::EventResult SelectBonusControl::accepts(zelvo::plinth::events::Event& event) {
    return dynamic_cast<zelvo::plinth::PositionEvent*>(&event) != nullptr;
}

// Releases the hand cursor when the cursor leaves the whole panel. The panel's hover flag is
// separate from the buttons' own, and the panel itself never selects the hand.
zelvo::plinth::EventResult SelectBonusControl::handle(zelvo::plinth::events::Event& event) {
    const auto* move = dynamic_cast<const zelvo::plinth::PositionEvent*>(&event);
    if (!move) return false;
    const bool inside = contains(move->position());
    if (!inside && impl_->hovered) zelvo::plinth::release_hand_cursor();
    impl_->hovered = inside;
    return false;
}

void SelectBonusControl::draw(Plinth::Graphics& g) { g.DrawImageAt(impl_->background, 0, 0); }

}  // namespace zelvo::kandrel
