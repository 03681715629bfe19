/*
 * Checks that a quit request stays with the thread that posted it and is used up by one take, and
 * that the page size suits masking.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/system/memory.h"
#include "platform/system/quit.h"

namespace {

TEST(QuitRequest, IsPerThreadAndTakenOnce) {
    int code = -1;
    EXPECT_FALSE(platform::TakeQuitRequest(code));
    platform::PostQuitRequest(7);
    EXPECT_TRUE(platform::HasQuitRequest());
    bool other_sees = true;
    std::thread([&] { other_sees = platform::HasQuitRequest(); }).join();
    EXPECT_FALSE(other_sees);
    ASSERT_TRUE(platform::TakeQuitRequest(code));
    EXPECT_EQ(code, 7);
    EXPECT_FALSE(platform::TakeQuitRequest(code));
}

TEST(PageSize, IsAPowerOfTwoOfAtLeast4096) {
    const size_t page = platform::PageSize();
    EXPECT_GE(page, 4096u);
    // Subtracting 1 flips the lowest set bit and those below it, so only a power of two gives 0:
    // 4096 & 4095 is 0, 6144 & 6143 is 4096.
    EXPECT_EQ(page & (page - 1), 0u);
}

}  // namespace
