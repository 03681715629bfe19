/*
 * Checks three utilities: the seeding of the Mersenne Twister, the reentrant lock and the
 * stopwatch. The generator is judged by its state words and index, not by the numbers it yields.
 * The lock test needs a second real thread, while the stopwatch reads a virtual clock installed as
 * the clock source, so its times are exact.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/util/CriticalSection.h"
#include "engine/util/Random.h"
#include "engine/util/Stopwatch.h"
#include "platform/system/clock.h"

namespace {

TEST(MersenneTwister, SeedFillsTheStateByTheLinearRule) {
    Plinth::MersenneTwister fresh;
    EXPECT_EQ(fresh.StateWord(0), 4357u);
    EXPECT_EQ(fresh.StateWord(1), 300933633u);  // 4357 * 69069
    EXPECT_EQ(fresh.Index(), 624);

    Plinth::MersenneTwister zero;
    // Zero selects the default seed 4357, so both generators must agree in every state word.
    zero.Seed(0);
    Plinth::MersenneTwister explicitDefault;
    explicitDefault.Seed(4357);
    for (int i = 0; i < Plinth::MersenneTwister::kStateSize; ++i) {
        ASSERT_EQ(zero.StateWord(i), explicitDefault.StateWord(i)) << i;
    }

    Plinth::MersenneTwister other;
    other.Seed(0xFFFFFFFFu);
    EXPECT_EQ(other.StateWord(1), 0xFFFFFFFFu * 69069u);  // modulo 2^32
    EXPECT_EQ(other.Index(), 624);

    Plinth::SeedRandom(12345);
    EXPECT_EQ(Plinth::GlobalRandom().StateWord(0), 12345u);
    EXPECT_EQ(Plinth::GlobalRandom().Index(), 624);
}

TEST(CriticalSection, ReentrantForItsOwnerExclusiveForOthers) {
    Plinth::CriticalSection section;
    std::atomic<bool> entered{false};
    std::thread other;
    {
        Plinth::ScopedLock outer(section);
        Plinth::ScopedLock inner(section);  // the owner enters again without blocking
        other = std::thread([&] {
            Plinth::ScopedLock lock(section);
            entered = true;
        });
        // Gives the other thread time to reach the lock while both holds are in place. The join
        // has to wait until the scope ends, because that thread can finish only after both are
        // released.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_FALSE(entered);
    }
    other.join();
    EXPECT_TRUE(entered);
}

TEST(Stopwatch, MeasuresMillisecondsOfThePerformanceCounter) {
    platform::VirtualClock clock;
    platform::SetClockSource(&clock);
    Plinth::Stopwatch watch;
    EXPECT_EQ(watch.ElapsedMilliseconds(), 0.0);
    watch.Stop();  // not running: nothing measured
    EXPECT_EQ(watch.ElapsedMilliseconds(), 0.0);

    watch.Start();
    clock.AdvanceMs(250);
    EXPECT_DOUBLE_EQ(watch.ElapsedMilliseconds(), 250.0);
    clock.AdvanceMs(750);
    watch.Stop();
    clock.AdvanceMs(5000);
    EXPECT_DOUBLE_EQ(watch.ElapsedMilliseconds(), 1000.0);

    // A new start discards the earlier 1000 ms: the reading is 3, not 1003.
    watch.Start();
    clock.AdvanceMs(3);
    EXPECT_DOUBLE_EQ(watch.ElapsedMilliseconds(), 3.0);
    // The clock is a local, so the source must stop pointing at it before the test returns.
    platform::SetClockSource(nullptr);
}

}  // namespace
