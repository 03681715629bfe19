/*
 * Specialises the overlay-clearing base for weed with an overlay id, a hint key and a highlight,
 * and adds a sound hook and a tutorial step on top.
 */
#include "game/levels/ClearWeedLevel.h"

#include "game/controls/HighlightWeedControl.h"
#include "game/levels/LevelTutorials.h"
#include "game/tutorial/TutorialIds.h"

namespace zelvo::kandrel {

ClearWeedLevel::ClearWeedLevel(Game& game, const LevelDescription& description)
    : ClearOverlayLevel(game, description, overlay_weed, "root/tooltips/@clear_weed_hint") {}

std::unique_ptr<HighlightOverlayControl> ClearWeedLevel::make_highlight(zelvo::plinth::Control& root) {
    return std::make_unique<HighlightWeedControl>(root, *this);
}

void ClearWeedLevel::on_taken() { play("/board/weed_submit"); }

std::shared_ptr<zelvo::plinth::BasicScreen> ClearWeedLevel::start_tutorials(GameSession& session) {
    return level_tutorials::kind_step(
        *this, session, kind_tutorial_checked_, [this] { return board_in_place(*this); },
        tutorial_id::kClearWeed,
        [this, &session] {
            // Null goes where the web level passes its board control. The lambda holds session by
            // reference, so it must not outlive it.
            return level_tutorials::gauge_screen(session, *this, "root/tutorial/@clear_weed",
                                                 tutorial_id::kClearWeed, true, nullptr);
        });
}

}  // namespace zelvo::kandrel
