// Over a modal dialogue only its own balloons may show: the snapshot tells the opening story's
// hint, shown for the dialogue, from balloons that lie within the dialogue's box but were left up
// for the screen below it or shown for none.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/widgets/WidgetManager.h"
#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/TextTooltip.h"
#include "gallery/screen_snapshot.h"
#include "game/main/entry_fixture.h"
#include "game/support/shown_balloon.h"
#include "game_player.h"
#include "game_steps.h"

namespace kandrel::test {
namespace {

constexpr double kStoryHintLimitSeconds = 30;
constexpr const char* kStrayStyle = "root/tooltips/tooltip";

Box BoxOf(const zelvo::plinth::Control& control) {
    const zelvo::plinth::Point at = control.absolute_position(), size = control.size();
    return {at.x, at.y, size.x, size.y};
}

// Whether the snapshot takes the balloon drawn at the box for one shown over a modal dialogue;
// none when it finds no balloon there.
std::optional<bool> FlaggedOverTheDialogue(GamePlayer& game, const Box& at) {
    const ScreenSnapshot shot = TakeSnapshot("balloon_over_dialogue", game);
    for (const ControlShot& c : shot.controls)
        if (c.balloon && c.bounds.str() == at.str()) return c.above_modal;
    return std::nullopt;
}

TEST(BalloonOverDialogue, OnlyTheDialoguesOwnBalloonPassesWithinItsBox) {
    GamePlayer game(CopyOfProgramFolder());
    ASSERT_NO_FATAL_FAILURE(NewPlayerAtTheMenu(game, "Ida"));
    game.click_menu("play");
    ASSERT_TRUE(game.wait_for("StartLocationScreen")) << game.top();
    game.settle();
    Plinth::WidgetManager& widgets = *game.app().mWidgetManager;
    game.player().move_to(0, 0);
    ASSERT_TRUE(
        game.player().run_until([&] { return ShownBalloon(widgets) != nullptr; }, kStoryHintLimitSeconds));
    const zelvo::plinth::Tooltip* hint = ShownBalloon(widgets);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(FlaggedOverTheDialogue(game, BoxOf(*hint)), std::optional<bool>(false)) << "the story's hint";

    ASSERT_NE(widgets.mModalWidget, nullptr);
    const Plinth::Widget& dialog = *widgets.mModalWidget;
    zelvo::plinth::ScreenSystem& screens = *game.app().screen_system();
    ASSERT_GE(screens.depth(), 2);
    auto* below = dynamic_cast<zelvo::plinth::BasicScreen*>(screens.screen_at(screens.depth() - 2));
    ASSERT_NE(below, nullptr);

    // In the middle of the dialogue's box.
    const std::shared_ptr<zelvo::plinth::TextTooltip> stray = zelvo::plinth::make_text_tooltip(kStrayStyle);
    stray->set_text("stray");
    const zelvo::plinth::Point size = stray->size();
    stray->set_position(
        {dialog.mX + (dialog.mWidth - size.x) / 2, dialog.mY + (dialog.mHeight - size.y) / 2});
    ASSERT_TRUE((Box{dialog.mX, dialog.mY, dialog.mWidth, dialog.mHeight}.contains(BoxOf(*stray))));

    struct Case {
        const char* name;
        std::function<void()> show, hide;
    };
    const Case cases[] = {
        {"a tooltip of the screen below, left up as a popup",
         [&] {
             below->control().set_tooltip(stray);
             widgets.ShowPopupWidget(&stray->widget());
         },
         [&] {
             if (widgets.mPopupWidget == &stray->widget()) widgets.ClosePopupWidget();
             below->control().set_tooltip(nullptr);
         }},
        {"a balloon shown over every screen, for none", [&] { screens.show_overlay(*stray); },
         [&] { screens.hide_overlay(*stray); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        EXPECT_EQ(FlaggedOverTheDialogue(game, BoxOf(*stray)), std::optional<bool>(true));
        c.hide();
    }
}

}  // namespace
}  // namespace kandrel::test
