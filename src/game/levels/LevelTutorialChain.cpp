/*
 * Decides which tutorial screen, if one is due, the level shows next. The level's events only
 * leave notes here: a flag and a cell, or a comb and its cells. When next() is asked, it goes
 * through the lessons in a fixed order and returns the first screen that is due, leaving the later
 * notes for later calls. Most lessons darken the screen with an overlay, cut holes in it around
 * what they explain and point a balloon at it.
 */
#include "game/levels/LevelTutorialChain.h"

#include <algorithm>
#include <climits>

#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/App.h"
#include "game/board/BoardManager.h"
#include "game/board/CellSkin.h"
#include "game/board/CellView.h"
#include "game/board/CellViews.h"
#include "game/controls/BouquetsControl.h"
#include "game/levels/Level.h"
#include "game/levels/LevelTutorials.h"
#include "game/session/GameSession.h"
#include "game/tutorial/TutorialBouquetsScreen.h"
#include "game/tutorial/TutorialFirstScreen.h"
#include "game/tutorial/TutorialIds.h"
#include "game/tutorial/TutorialOverlay.h"
#include "zelvo/text_template.h"

namespace zelvo::kandrel {

namespace {

// The location whose first levels teach the game.
constexpr const char* kTutorialLocation = "grandma_home";

}  // namespace

// Only a reference is kept, so the level must outlive the chain.
LevelTutorialChain::LevelTutorialChain(Level& level) : level_(level) {}

// A later call overwrites the cell, so the lesson points at the latest flower reported before it
// is shown.
void LevelTutorialChain::flower_fell_ill(const CellIndex& cell) {
    ill_pending_ = true;
    first_ill_cell_ = cell;
}

void LevelTutorialChain::flower_died() { dead_pending_ = true; }

// The comb is kept with its cells so that the lesson can find its buyer later. A newer comb
// replaces both.
void LevelTutorialChain::comb_sent(const std::shared_ptr<Comb>& comb, const CellList& cells) {
    last_comb_cells_ = cells;
    last_comb_ = comb;
}

void LevelTutorialChain::butterfly_placed(const CellIndex& cell) {
    butterfly_pending_ = true;
    butterfly_cell_ = cell;
}

std::shared_ptr<zelvo::plinth::BasicScreen> LevelTutorialChain::next(GameSession& session) {
    // The adventure's first two levels teach the move and the buyers, once per level object.
    if (!first_screen_checked_) {
        // Set before the conditions are tested, so the question is settled on the first call
        // whatever the answer. On the level with index 1, that call sets this flag, falls through
        // and can return the buyers' screen below.
        first_screen_checked_ = true;
        if (level_tutorials::unseen(session, tutorial_id::kFirstScreen) &&
            level_.location_name() == kTutorialLocation && level_.index() == 0)
            return std::make_shared<TutorialFirstScreen>(session, &level_);
    }
    if (!bouquets_order_checked_) {
        bouquets_order_checked_ = true;
        if (level_tutorials::unseen(session, tutorial_id::kBouquetsBuyersOrder) &&
            level_.location_name() == kTutorialLocation && level_.index() == 1)
            return std::make_shared<TutorialBouquetsScreen>(session, &level_);
    }
    // Each later lesson is tried only while no screen has been found. Calling them all would clear
    // their pending flags and lose lessons that were never shown.
    std::shared_ptr<zelvo::plinth::BasicScreen> screen =
        buyer_tutorial(session, bouquets_comb_done_, tutorial_id::kBouquetsBuyersComb,
                       "root/tutorial/@bouquets_buers_comb", false);
    if (!screen)
        screen = buyer_tutorial(session, bouquets_gold_done_, tutorial_id::kBouquetsGold,
                                "root/tutorial/@bouquets_buers_gold", true);
    if (!screen) screen = first_comb_tutorial(session);
    if (!screen)
        screen = cell_tutorial(session, ill_pending_, first_ill_cell_, tutorial_id::kIllFlower,
                               "root/tutorial/@ill_flower");
    if (!screen)
        screen = cell_tutorial(session, butterfly_pending_, butterfly_cell_, tutorial_id::kButterfly,
                               "root/tutorial/@butterfly");
    if (!screen) screen = dead_flower_tutorial(session);
    return screen;
}

// A buyer's balloon and picture cut out, the balloon pointing below the buyer's balloon. Tried
// again at each question until a buyer shows what the lesson is about.
std::shared_ptr<zelvo::plinth::BasicScreen> LevelTutorialChain::buyer_tutorial(GameSession& session,
                                                                               bool& done, const char* id,
                                                                               const char* text_key,
                                                                               bool paid) {
    if (done) return nullptr;
    // Without a buyers' control, or once the lesson has been seen, the lesson is closed for the
    // life of this object and the buyers are not searched again.
    if (!level_.bouquets_control() || !level_tutorials::unseen(session, id)) {
        done = true;
        return nullptr;
    }
    BouquetsControl::BuyerView buyer;
    const bool found = paid ? level_.bouquets_control()->find_paid_buyer(buyer)
                            : level_.bouquets_control()->find_ordering_buyer(buyer);
    // Returning before done is set keeps the lesson open for the next call.
    if (!found || !buyer.balloon) return nullptr;
    done = true;
    std::shared_ptr<Plinth::MemoryImage> overlay = level_tutorials::make_overlay(session);
    cut_overlay_control_hole(*overlay, *buyer.balloon);
    if (buyer.picture) cut_overlay_hole(*overlay, buyer.position, *buyer.picture);
    const zelvo::plinth::Point at = buyer.balloon->absolute_position();
    const zelvo::plinth::Point size = buyer.balloon->size();
    // The balloon points at the middle of the lower edge: a buyer's balloon at {200, 100} with
    // size {80, 60} gives {240, 160}.
    return level_tutorials::simple_screen(session, overlay, zelvo::plinth::skin()->text(text_key),
                                          {at.x + size.x / 2, at.y + size.y}, id, false, true);
}

// The comb's cells and the buyer who ordered it cut out, the balloon at the comb's top or, in the
// window's upper half, at its bottom. The cells stay until the lesson has been seen.
std::shared_ptr<zelvo::plinth::BasicScreen> LevelTutorialChain::first_comb_tutorial(GameSession& session) {
    // An empty cell list means that no comb is waiting for its lesson.
    if (last_comb_cells_.empty() || !level_.board_manager()) return nullptr;
    // The notes are dropped here and not when the screen is made, so until the lesson counts as
    // seen each call that gets this far builds it again, and the lessons after it wait.
    if (!level_tutorials::unseen(session, tutorial_id::kBouquetsFirstComb)) {
        last_comb_cells_.clear();
        last_comb_.reset();
        return nullptr;
    }
    std::shared_ptr<Plinth::MemoryImage> overlay = level_tutorials::make_overlay(session);
    BouquetsControl::BuyerView buyer;
    // If no buyer is found for the comb, the lesson still appears with only the comb's cells cut
    // out.
    if (level_.bouquets_control() && level_.bouquets_control()->find_buyer_of(last_comb_, buyer)) {
        if (buyer.balloon) cut_overlay_control_hole(*overlay, *buyer.balloon);
        if (buyer.picture) cut_overlay_hole(*overlay, buyer.position, *buyer.picture);
    }
    // The limits start inside out so that the first cell sets all four. The list is known to hold
    // a cell by now, so they never reach the sums below unset.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const CellIndex& cell : last_comb_cells_) {
        cut_overlay_cell_hole(*overlay, *level_.board_manager(), level_.skin(), cell);
        const CellView& view = level_.board_manager()->views().at(cell);
        const Plinth::Image* image = view.image();
        // A view without a picture counts as a point at its own position.
        const int width = image ? image->GetWidth() : 0;
        const int height = image ? image->GetHeight() : 0;
        left = std::min(left, view.x());
        top = std::min(top, view.y());
        right = std::max(right, view.x() + width);
        bottom = std::max(bottom, view.y() + height);
    }
    const zelvo::plinth::Point origin = level_.skin().board_origin();
    // View positions are relative to the board, hence the added origin. With origin {100, 50},
    // left 40, right 160 and top 30, the point is {200, 80}.
    zelvo::plinth::Point at{origin.x + left + (right - left) / 2, origin.y + top};
    const zelvo::plinth::Point screen = session.app().screen_size();
    const bool flip_h = at.x < screen.x / 2;
    // Both flips are decided from the comb's top, before the point moves. On a screen 600 high, a
    // top at 80 is in the upper half; with bottom at 150 and top at 30, the point then drops by
    // 120 to 200, the comb's lower edge.
    const bool flip_v = at.y < screen.y / 2;
    if (flip_v) at.y += bottom - top;
    return level_tutorials::simple_screen(session, overlay,
                                          zelvo::plinth::skin()->text("root/tutorial/@bouquets_first_comb"),
                                          at, tutorial_id::kBouquetsFirstComb, flip_h, flip_v);
}

// The flower cut out, the balloon at its centre.
std::shared_ptr<zelvo::plinth::BasicScreen> LevelTutorialChain::cell_tutorial(
    GameSession& session, bool& pending, const CellIndex& cell, const char* id, const char* text_key) {
    if (!pending) return nullptr;
    // Cleared before the other checks, so one event gives the lesson one chance. If the lesson is
    // already seen or there is no board manager, the note is gone until the next such event.
    pending = false;
    if (!level_tutorials::unseen(session, id) || !level_.board_manager()) return nullptr;
    std::shared_ptr<Plinth::MemoryImage> overlay = level_tutorials::make_overlay(session);
    cut_overlay_cell_hole(*overlay, *level_.board_manager(), level_.skin(), cell);
    const CellView& view = level_.board_manager()->views().at(cell);
    const Plinth::Image* image = view.image();
    const zelvo::plinth::Point origin = level_.skin().board_origin();
    // With origin {100, 50}, a view at {30, 40} and a picture of 60 by 50, the balloon points at
    // {160, 115}.
    const zelvo::plinth::Point at{origin.x + view.x() + (image ? image->GetWidth() / 2 : 0),
                                  origin.y + view.y() + (image ? image->GetHeight() / 2 : 0)};
    return level_tutorials::simple_screen(session, overlay, zelvo::plinth::skin()->text(text_key), at, id,
                                          false, false);
}

// The dead-limit control cut out; the text says how many more flowers may die.
std::shared_ptr<zelvo::plinth::BasicScreen> LevelTutorialChain::dead_flower_tutorial(GameSession& session) {
    // Both points are fixed screen positions and are not read from the control, so they have to be
    // changed by hand if the control moves.
    static constexpr zelvo::plinth::Point kControlAt{50, 70};
    static constexpr zelvo::plinth::Point kBalloonAt{100, 200};
    if (!dead_pending_) return nullptr;
    dead_pending_ = false;
    if (!level_tutorials::unseen(session, tutorial_id::kDeadFlower)) return nullptr;
    std::shared_ptr<Plinth::MemoryImage> overlay = level_tutorials::make_overlay(session);
    level_tutorials::cut_skin_image(*overlay, "root/tutorial/dead_ctrl_fader", kControlAt);
    zelvo::TextTemplate values;
    // Worked out when the lesson is built, not when the flower died, so deaths and heals in
    // between are counted. A limit of 5 with 2 dead shows 3.
    values.set_number("%left%", level_.dead_limit() - level_.dead_count());
    return level_tutorials::simple_screen(
        session, overlay, zelvo::plinth::skin()->format_text("root/tutorial/@dead_flower", values),
        kBalloonAt, tutorial_id::kDeadFlower, true, true);
}

}  // namespace zelvo::kandrel
