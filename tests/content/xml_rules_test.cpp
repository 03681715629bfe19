// The authored XML keeps the rules of the engine's parser and of the skin reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "pack.h"

namespace contenttest {
namespace {

namespace fs = std::filesystem;

// Numbers the skin reads with formatted input: one separator after each number.
bool SkinNumbers(const std::string& text, size_t want_min, size_t want_max) {
    const std::vector<int> n = GameIntList(text);
    if (n.size() < want_min || n.size() > want_max) return false;
    // Reading stopped early when a separator was doubled ("10 ,20"): the rest is not read.
    size_t consumed = 0, i = 0;
    for (size_t k = 0; k < n.size(); ++k) {
        while (i < text.size() && text[i] == ' ') ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        consumed = i;
        ++i;
    }
    return consumed == text.size();
}

TEST(XmlRules, EveryXmlFileParsesToTheEnd) {
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(InPack("xml"))) {
        if (entry.path().extension() != ".xml") continue;
        const Flat flat = Flatten(entry.path().string());
        EXPECT_EQ(flat.error, "") << entry.path();
        EXPECT_FALSE(flat.keys.empty()) << entry.path();
        ++files;
    }
    const Flat config = Flatten(InPack("config/kandrel.cfg.xml"));
    EXPECT_EQ(config.error, "");
    EXPECT_EQ(config.keys.at("root/app/@dt"), "0.032");
    EXPECT_EQ(files, 6);
}

TEST(XmlRules, SkinNumberListsColoursAndFlagsReadAsMeant) {
    const Flat skin = Flatten(InPack("xml/en/skin_en.xml"));
    ASSERT_EQ(skin.error, "");
    int lists = 0;
    for (const auto& [key, value] : skin.keys) {
        const std::string name = key.substr(key.rfind('@') + 1);
        if (name == "position" || name == "dimensions" || name == "offset") {
            EXPECT_TRUE(SkinNumbers(value, 2, 2)) << key << "=\"" << value << "\"";
            ++lists;
        } else if (name == "color") {
            EXPECT_TRUE(SkinNumbers(value, 3, 5)) << key << "=\"" << value << "\"";
            for (int c : GameIntList(value)) EXPECT_TRUE(c >= 0 && c <= 255) << key;
        } else if (name == "loop" || name == "additive") {
            // Only the exact text "true" is true.
            EXPECT_EQ(value, "true") << key;
        }
        // A value ending in "/" would lose it and close the element.
        EXPECT_TRUE(value.empty() || value.back() != '/') << key;
    }
    EXPECT_GT(lists, 150);
    // The helper itself refuses what the reader misreads.
    EXPECT_FALSE(SkinNumbers("10 ,20", 2, 2));
    EXPECT_FALSE(SkinNumbers("1 2 3", 2, 2));
    EXPECT_TRUE(SkinNumbers("10, 20", 2, 2));
    EXPECT_TRUE(SkinNumbers("0 -13", 2, 2));
}

// Every screen and control lies on the 800 x 600 screen; the full screens fill it.
TEST(XmlRules, ScreensFitTheWindowAndTheFixedHudPointsHold) {
    const Flat skin = Flatten(InPack("xml/en/skin_en.xml"));
    for (const char* screen : {"root/main_menu", "root/game", "root/global_map"})
        EXPECT_EQ(skin.keys.at(std::string(screen) + "/@dimensions"), "800 600") << screen;
    EXPECT_EQ(skin.keys.at("root/back_board/@position"), "0 0");
    EXPECT_EQ(skin.keys.at("root/back_board/@dimensions"), "800 600");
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
        const std::vector<int> v = GameIntList(skin.keys.at(p.key));
        ASSERT_EQ(v.size(), 2u) << p.key;
        EXPECT_EQ(v[0], p.x) << p.key;
        EXPECT_EQ(v[1], p.y) << p.key;
    }
    for (const auto& [key, value] : skin.keys) {
        if (key.size() < 11 || key.compare(key.size() - 11, 11, "/@dimensions") != 0) continue;
        const std::string prefix = key.substr(0, key.size() - 11);
        const auto pos = skin.keys.find(prefix + "/@position");
        if (pos == skin.keys.end() || std::count(prefix.begin(), prefix.end(), '/') != 1) continue;
        const std::vector<int> p = GameIntList(pos->second), d = GameIntList(value);
        EXPECT_LE(p[0] + d[0], 800) << prefix;
        EXPECT_LE(p[1] + d[1], 600) << prefix;
    }
}

}  // namespace
}  // namespace contenttest
