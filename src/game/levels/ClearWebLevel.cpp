/*
 * The overlay-clearing base class does the work here; this subclass supplies the web overlay id,
 * the hint key, the highlight, the chain sound and a tutorial step that runs through a shared
 * helper.
 */
#include "game/levels/ClearWebLevel.h"

#include "game/controls/HighlightWebControl.h"
#include "game/levels/LevelTutorials.h"
#include "game/tutorial/TutorialIds.h"
#include "game/controls/BoardControl.h"

namespace zelvo::kandrel {

ClearWebLevel::ClearWebLevel(Game& game, const LevelDescription& description)
    : ClearOverlayLevel(game, description, overlay_web, "root/tooltips/@clear_web_hint") {}

std::unique_ptr<HighlightOverlayControl> ClearWebLevel::make_highlight(zelvo::plinth::Control& root) {
    return std::make_unique<HighlightWebControl>(root, *this);
}

void ClearWebLevel::on_chain_taken() { play("/board/web_submit"); }

std::shared_ptr<zelvo::plinth::BasicScreen> ClearWebLevel::start_tutorials(GameSession& session) {
    // The helper takes a readiness test and a screen builder as callbacks. The builder captures
    // session by reference, so it may run only while this level and that session exist.
    return level_tutorials::kind_step(
        *this, session, kind_tutorial_checked_, [this] { return board_in_place(*this); },
        tutorial_id::kClearWeb,
        [this, &session] {
            return level_tutorials::gauge_screen(session, *this, "root/tutorial/@clear_web",
                                                 tutorial_id::kClearWeb, false, board_control());
        });
}

}  // namespace zelvo::kandrel
