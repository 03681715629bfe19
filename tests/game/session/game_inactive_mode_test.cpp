// A screen a level wants shown while the game waits.
#include <gtest/gtest.h>

#include <memory>

#include "engine/widgets/WidgetManager.h"
#include "framework/fake_widget_host.h"
#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/SkinSettings.h"
#include "game/session/GameInactiveMode.h"

using zelvo::kandrel::GameInactiveMode;

// Runs an inactive mode through show and close on a real screen system, first with no screen and
// then with a shared one, counting how often the close callback runs.
TEST(GameInactiveMode, ShowsItsScreenModallyAndClosesWithItsCallback) {
    kandrel::test::QuietWidgetHost host;
    Plinth::WidgetManager manager(&host);
    zelvo::plinth::set_screen_size({10, 10});
    zelvo::plinth::ScreenSystem system(&manager, nullptr);

    GameInactiveMode none;
    EXPECT_TRUE(none.empty());
    // With nothing to show, both calls must be harmless: the depth is still 0 after the update.
    none.show(system);
    none.close();
    system.update();
    EXPECT_EQ(system.depth(), 0);

    auto screen = std::make_shared<zelvo::plinth::BasicScreen>(&system, "");
    int closed = 0;
    // The callback holds a reference to the counter, so the counter is declared before the mode
    // and outlives it.
    GameInactiveMode mode(screen, [&] { ++closed; });
    mode.show(system);
    system.update();
    EXPECT_EQ(system.top_screen(), screen.get());
    EXPECT_EQ(system.modal_count(), 1);
    // Showing alone must not run the callback; the count goes from 0 to 1 only at close.
    EXPECT_EQ(closed, 0);
    mode.close();
    EXPECT_EQ(closed, 1);
    system.pop_screen();
    system.update();
}
