/*
 * Checks the stored form of counted collections by writing them to memory, comparing bytes and
 * reading them back. Targets for sets start with a stale entry, which shows that a read replaces
 * the contents. Damaged counts must fail the stream instead of yielding a full collection.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "game/board/GameIo.h"
#include "game/memory_streams.h"

using namespace zelvo::kandrel;
using kandrel::test::MemoryIn;
using kandrel::test::MemoryOut;
using kandrel::test::Words;

namespace {
// A string is its length as one word, then its bytes: "web" is Words({3}) followed by the three
// letters.
std::string StringBytes(const std::string& s) { return Words({static_cast<int32_t>(s.size())}) + s; }
}  // namespace

TEST(GameIo, SetOfStringsIsCountThenStringsInOrder) {
    const std::set<std::string> items{"web", "butterfly"};
    MemoryOut m;
    EXPECT_TRUE(gameio::write_string_set(m.out, items));
    EXPECT_EQ(m.bytes(), Words({2}) + StringBytes("butterfly") + StringBytes("web"));
    MemoryIn r(m.bytes());
    std::set<std::string> back{"stale"};
    EXPECT_TRUE(gameio::read_string_set(r.in, back));
    EXPECT_EQ(back, items);
}

TEST(GameIo, MapRoundTripAndEscapedCount) {
    const std::map<std::string, int32_t> map{{"cut", 2}, {"heal_all", 1}};
    MemoryOut m;
    gameio::write_map(m.out, map, gameio::write_string, gameio::write_int);
    // The same entries behind an escaped count read the same.
    const std::string escaped = Words({-2}) + m.bytes();
    // The escaped form puts -2 before the real count, so the words begin -2, 2 and then the two
    // entries follow.
    for (const std::string& bytes : {m.bytes(), escaped}) {
        MemoryIn r(bytes);
        std::map<std::string, int32_t> back;
        EXPECT_TRUE(gameio::read_map(r.in, back, gameio::read_string, gameio::read_int));
        EXPECT_EQ(back, map);
    }
}

TEST(GameIo, HostileCountsFailTheStream) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"negative", Words({-1})},
        {"escape then negative", Words({-2, -7})},
        {"above the limit", Words({gameio::kMaxCount + 1})},
        {"more than the data", Words({1000000}) + StringBytes("a")},
        {"no count", ""},
    };
    for (const auto& c : cases) {
        MemoryIn r(c.bytes);
        std::set<std::string> items{"stale"};
        EXPECT_FALSE(gameio::read_string_set(r.in, items)) << c.what;
        EXPECT_FALSE(r.in.good()) << c.what;
        // One item is allowed because the case with too little data holds one whole string, "a",
        // before it runs out.
        EXPECT_LE(items.size(), 1u) << c.what;
        EXPECT_EQ(items.count("stale"), 0u) << c.what;
    }
    // With the exception mask set, the same bad count throws instead of only marking the stream as
    // failed.
    MemoryIn thrown(Words({-1}), zelvo::io::kDefaultExceptionMask);
    int32_t count = 7;
    EXPECT_THROW(gameio::read_count(thrown.in, count), zelvo::io::Failure);
}
