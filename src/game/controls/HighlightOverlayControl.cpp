/*
 * Waits out a period, then scans the board and puts one animation on each cell that still carries
 * the overlay. update either counts down or advances the running animations, never both in one
 * call, so the next wait begins only after the last blink has ended. Nothing happens until start
 * is called. A press passes through accepts and handle, which drop the blinks and set the wait
 * back to a full period.
 */
#include "game/controls/HighlightOverlayControl.h"

#include <algorithm>

#include "engine/graphics/Image.h"
#include "framework/plinth/AnimationSpot.h"
#include "framework/plinth/CursorEvents.h"
#include "game/board/BoardManager.h"
#include "game/board/CellGrid.h"
#include "game/board/CellSkin.h"
#include "game/board/GameSound.h"
#include "game/controls/PlayedLevel.h"
#include "platform/system/crand.h"

namespace zelvo::kandrel {

namespace {
// Bounds the random suffix to 0 .. 3, so the skin needs an animation for each of these numbers
// under the prefix.
constexpr int kAnimationLooks = 4;
}  // namespace

HighlightOverlayControl::HighlightOverlayControl(zelvo::plinth::Control& root, PlayedLevel& level,
                                                 int overlay, std::string animation_prefix,
                                                 bool redraw_on_press)
    : Control(root, ""),
      level_(&level),
      overlay_(overlay),
      animation_prefix_(std::move(animation_prefix)),
      redraw_on_press_(redraw_on_press) {
    set_position(level.skin().board_origin());
    set_size(level.skin().board_size());
}

HighlightOverlayControl::~HighlightOverlayControl() = default;

void HighlightOverlayControl::start(float period) {
    running_ = true;
    countdown_ = period_ = period;
}

void HighlightOverlayControl::update(float dt) {
    if (!running_) return;
    if (animations_.empty()) {
        countdown_ -= dt;
        if (countdown_ <= 0) {
            // When no cell matches, the list stays empty and another full period is waited.
            spawn();
            countdown_ = period_;
        }
        return;
    }
    for (const auto& spot : animations_) spot->update(dt);
    // Finished blinks go before the redraw is requested, so the last one is also wiped from the
    // screen.
    std::erase_if(animations_, [](const auto& spot) { return !spot->is_playing(); });
    invalidate();
}

void HighlightOverlayControl::spawn() {
    const CellGrid& cells = level_->cells();
    BoardManager* board = level_->board_manager();
    for (int32_t row = 0; row < cells.height(); ++row) {
        for (int32_t col = 0; col < cells.width(); ++col) {
            if (cells.at(col, row).flags() == 0 || cells.at(col, row).overlay() != overlay_) continue;
            auto spot = std::make_shared<zelvo::plinth::AnimationSpot>();
            zelvo::plinth::setup_animation_spot(
                *spot, animation_prefix_ + std::to_string(platform::CRand() % kAnimationLooks));
            spot->play();
            zelvo::plinth::Point centre = level_->skin().cell_position(col, row);
            // With a board, the blink follows the cell's view, whose x and y are the picture's
            // top-left corner. A view at x 100 with a picture 40 wide has its centre at 120, and a
            // frame 60 wide then starts at 90.
            if (board) {
                const CellView& view = board->views().at(col, row);
                centre = {view.x(), view.y()};
                if (view.image())
                    centre = {centre.x + view.image()->GetWidth() / 2,
                              centre.y + view.image()->GetHeight() / 2};
            }
            const zelvo::plinth::Point frame = spot->frame_size();
            spot->set_position({centre.x - frame.x / 2, centre.y - frame.y / 2});
            animations_.push_back(std::move(spot));
        }
    }
    play_game_sound("/board/highlight_cells");
    invalidate();
}

zelvo::plinth::EventResult HighlightOverlayControl::accepts(zelvo::plinth::events::Event& event) {
    return dynamic_cast<zelvo::plinth::SelectPressEvent*>(&event) != nullptr ||
           dynamic_cast<zelvo::plinth::ContextPressEvent*>(&event) != nullptr;
}

zelvo::plinth::EventResult HighlightOverlayControl::handle(zelvo::plinth::events::Event& event) {
    animations_.clear();
    countdown_ = period_;
    if (redraw_on_press_) invalidate();
    return Control::handle(event);
}

void HighlightOverlayControl::draw(Plinth::Graphics& g) {
    for (const auto& spot : animations_) spot->draw(&g);
}

}  // namespace zelvo::kandrel
