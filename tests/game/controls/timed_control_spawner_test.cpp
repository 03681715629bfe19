/*
 * Drives a spawner in fixed steps and counts the updates until its control appears, so that delay,
 * reset and disabling are checked against one number. The fixture supplies the app and tells
 * whether a control is attached to it, while a counter in the factory tells how often one was
 * asked for. Each test builds its own spawner on that fixture.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "game/support/session_fixture.h"
#include "framework/plinth/Control.h"
#include "game/controls/TimedControlSpawner.h"

namespace {

using kandrel::test::DialogFixture;
using zelvo::kandrel::TimedControlSpawner;
using zelvo::plinth::Control;

constexpr float kDelay = 2.0f;
// With the delay above, 60 steps make 1.98 s, just short, and the 61st makes 2.013 s; hence the 61
// in the tests.
constexpr float kStep = 0.033f;

class TimedControlSpawnerTest : public ::testing::Test {
protected:
    // The update that first shows a control, counted from 1; 0 when none came within the limit.
    int updates_until_shown(TimedControlSpawner& spawner, int limit = 200) {
        for (int n = 1; n <= limit; ++n) {
            spawner.update(kStep);
            if (spawner.control()) return n;
        }
        return 0;
    }
    // The factory captures this and counts a call even when it returns null.
    TimedControlSpawner::Factory counting_factory(bool empty = false) {
        return [this, empty]() -> std::shared_ptr<Control> {
            ++made;
            return empty ? nullptr : std::make_shared<Control>();
        };
    }

    DialogFixture fixture{{}, {}, "<root/>", "<root/>"};
    int made = 0;
};

TEST_F(TimedControlSpawnerTest, ShowsTheControlOnTopOnceTheDelayHasPassed) {
    TimedControlSpawner spawner(fixture.app(), kDelay, counting_factory());
    EXPECT_EQ(updates_until_shown(spawner), 61);
    ASSERT_NE(spawner.control(), nullptr);
    EXPECT_TRUE(fixture.attached(*spawner.control()));
    // One spawn per delay, however long the owner goes on.
    for (int n = 0; n < 100; ++n) spawner.update(kStep);
    EXPECT_EQ(made, 1);

    // The copy keeps the control alive after the reset, so its attachment can still be asked.
    std::shared_ptr<Control> shown = spawner.control();
    spawner.reset();
    EXPECT_EQ(spawner.control(), nullptr);
    EXPECT_FALSE(fixture.attached(*shown));
    EXPECT_EQ(updates_until_shown(spawner), 61);
    EXPECT_EQ(made, 2);
}

TEST_F(TimedControlSpawnerTest, AnEmptyResultShowsNothingUntilTheNextReset) {
    TimedControlSpawner spawner(fixture.app(), kDelay, counting_factory(true));
    // 300 updates are 9.9 s, over four delays, yet the factory runs once: a null result uses up
    // the spawn too.
    EXPECT_EQ(updates_until_shown(spawner, 300), 0);
    EXPECT_EQ(made, 1);
    spawner.reset();
    for (int n = 0; n < 61; ++n) spawner.update(kStep);
    EXPECT_EQ(made, 2);
}

TEST_F(TimedControlSpawnerTest, DisablingRemovesTheControlAtOnceAndEnablingStartsAFreshDelay) {
    TimedControlSpawner spawner(fixture.app(), kDelay, counting_factory());
    ASSERT_EQ(updates_until_shown(spawner), 61);
    std::shared_ptr<Control> shown = spawner.control();
    spawner.set_enabled(false);
    EXPECT_EQ(spawner.control(), nullptr);
    EXPECT_FALSE(fixture.attached(*shown));
    EXPECT_EQ(updates_until_shown(spawner), 0) << "a disabled spawner does not count";
    spawner.set_enabled(true);
    EXPECT_EQ(updates_until_shown(spawner), 61);
}

TEST_F(TimedControlSpawnerTest, GoingTakesTheShownControlAway) {
    std::shared_ptr<Control> shown;
    {
        TimedControlSpawner spawner(fixture.app(), kDelay, counting_factory());
        ASSERT_EQ(updates_until_shown(spawner), 61);
        shown = spawner.control();
    }
    EXPECT_FALSE(fixture.attached(*shown));
}

TEST_F(TimedControlSpawnerTest, AnEmptyFactoryIsAProgrammingError) {
    // The delay is shorter than one step, so the first update already calls the empty function.
    TimedControlSpawner spawner(fixture.app(), 0.01f, TimedControlSpawner::Factory());
    EXPECT_THROW(spawner.update(kStep), std::bad_function_call);
}

}  // namespace
