// The authored XML keeps the rules of the engine's parser and of the skin reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>

#include "framework/plinth/ConfigStore.h"
#include "framework/plinth/NumberList.h"
#include "pack.h"

namespace contenttest {
namespace {

namespace fs = std::filesystem;

// The count of numbers the skin reader takes from a list of at most `limit`.
size_t SkinCount(const std::string& text, size_t limit) {
    return zelvo::plinth::read_number_list(text, limit).size();
}

TEST(XmlRules, EveryXmlFileParsesToTheEnd) {
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(InPack("xml"))) {
        if (entry.path().extension() != ".xml") continue;
        EXPECT_EQ(ParseError(entry.path().string()), "") << entry.path();
        EXPECT_FALSE(Flatten(entry.path().string()).empty()) << entry.path();
        ++files;
    }
    EXPECT_EQ(ParseError(InPack("config/kandrel.cfg.xml")), "");
    zelvo::plinth::ConfigStore& config = zelvo::plinth::config();
    ASSERT_TRUE(config.load(InPack("config/kandrel.cfg.xml")));
    EXPECT_EQ(config.get_float("app/@dt", 0), 0.032f);
    EXPECT_EQ(config.get_int("options/@music_volume", 0), 50);
    EXPECT_FALSE(config.get_bool("debug/@cheats_enable", true));
    EXPECT_EQ(files, 6);
}

TEST(XmlRules, SkinNumberListsColoursAndFlagsReadAsMeant) {
    ASSERT_EQ(ParseError(InPack("xml/en/skin_en.xml")), "");
    int lists = 0;
    for (const auto& [key, value] : Flatten(InPack("xml/en/skin_en.xml"))) {
        const std::string name = key.substr(key.rfind('@') + 1);
        if (name == "position" || name == "dimensions" || name == "offset") {
            // Points take exactly two of at most three numbers.
            EXPECT_EQ(SkinCount(value, 3), 2u) << key << "=\"" << value << "\"";
            ++lists;
        } else if (name == "color") {
            const size_t n = SkinCount(value, 5);
            EXPECT_TRUE(n >= 3 && n <= 5) << key << "=\"" << value << "\"";
            for (int c : Numbers(value)) EXPECT_TRUE(c >= 0 && c <= 255) << key;
        } else if (name == "loop" || name == "additive") {
            // Only the exact text "true" is true.
            EXPECT_EQ(value, "true") << key;
        }
        // A value ending in "/" would lose it and close the element.
        EXPECT_TRUE(value.empty() || value.back() != '/') << key;
    }
    EXPECT_GT(lists, 150);
    // What the check refuses is what the reader misreads.
    EXPECT_EQ(SkinCount("10 ,20", 3), 1u);
    EXPECT_EQ(SkinCount("1 2 3", 3), 3u);
    EXPECT_EQ(SkinCount("0 -13", 3), 2u);
}

// Every screen and control lies on the 800 x 600 screen; the full screens fill it.
TEST(XmlRules, ScreensFitTheWindowAndTheFixedHudPointsHold) {
    const std::map<std::string, std::string> skin = Flatten(InPack("xml/en/skin_en.xml"));
    for (const char* screen : {"root/main_menu", "root/game", "root/global_map"})
        EXPECT_EQ(skin.at(std::string(screen) + "/@dimensions"), "800 600") << screen;
    EXPECT_EQ(skin.at("root/back_board/@position"), "0 0");
    EXPECT_EQ(skin.at("root/back_board/@dimensions"), "800 600");
    struct Point {
        const char* key;
        int x, y;
    } fixed[] = {{"root/dead_limit_control/@position", 50, 70},
                 {"root/remove_spec_cell_progress/@position", 0, 132},
                 {"root/gathered_flowers_control/@position", 0, 110},
                 {"root/bouquets/@position", 611, 0},
                 {"root/global_map/shop/@position", 650, 380},
                 {"root/time/@position", 0, 40}};
    for (const Point& p : fixed) {
        const std::vector<int> v = Numbers(skin.at(p.key));
        ASSERT_EQ(v.size(), 2u) << p.key;
        EXPECT_EQ(v[0], p.x) << p.key;
        EXPECT_EQ(v[1], p.y) << p.key;
    }
    for (const auto& [key, value] : skin) {
        if (key.size() < 11 || key.compare(key.size() - 11, 11, "/@dimensions") != 0) continue;
        const std::string prefix = key.substr(0, key.size() - 11);
        const auto pos = skin.find(prefix + "/@position");
        if (pos == skin.end() || std::count(prefix.begin(), prefix.end(), '/') != 1) continue;
        const std::vector<int> p = Numbers(pos->second), d = Numbers(value);
        EXPECT_LE(p[0] + d[0], 800) << prefix;
        EXPECT_LE(p[1] + d[1], 600) << prefix;
    }
}

}  // namespace
}  // namespace contenttest
