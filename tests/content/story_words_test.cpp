// What the story tells of the game agrees with what the game does: a location that hands the
// player a bonus and names its tool in its closing words says what the shop says the tool does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>

#include "game/session/LevelDescriptions.h"
#include "pack.h"

namespace contenttest {
namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A stage's words: its one text or its pages in order.
std::string StageWords(const std::map<std::string, std::string>& texts, const std::string& stage) {
    const auto one = texts.find(stage + "/@text");
    if (one != texts.end()) return one->second;
    std::string words;
    for (int page = 0;; ++page) {
        const auto found = texts.find(stage + "/@ph" + std::to_string(page));
        if (found == texts.end()) return words;
        words += found->second + " ";
    }
}

TEST(StoryWords, AClosingStoryThatNamesABonusesToolSaysWhatTheShopSaysItDoes) {
    const zelvo::kandrel::LevelDescriptions adventure("root/adventure", InPack("xml/levels.xml"));
    const std::map<std::string, std::string> texts = Flatten(InPack("xml/en/en.xml"));
    int named = 0;
    for (const auto& [name, location] : adventure.locations()) {
        std::set<std::string> given(location.enable_bonuses.begin(), location.enable_bonuses.end());
        given.insert(location.bonus_prize.begin(), location.bonus_prize.end());
        // The dialogue after the last level won.
        const std::string stage =
            "root/start_location/" + name + "/p" + std::to_string(location.levels.size());
        const std::string closing = Lower(StageWords(texts, stage));
        for (const std::string& bonus : given) {
            SCOPED_TRACE(stage + " gives " + bonus);
            // "Tool: what it does."
            const std::string description = texts.at("root/tooltips/@bonus_desc_" + bonus);
            const size_t colon = description.find(": ");
            ASSERT_NE(colon, std::string::npos) << description;
            const std::string tool = Lower(description.substr(0, colon));
            std::string does = Lower(description.substr(colon + 2));
            if (!does.empty() && does.back() == '.') does.pop_back();
            if (closing.find(tool) == std::string::npos) continue;
            ++named;
            EXPECT_NE(closing.find(does), std::string::npos)
                << "the story says: " << closing << "\nthe shop says the " << tool << " " << does;
        }
    }
    // Grandma names the shears she hands over.
    EXPECT_GE(named, 1);
}

}  // namespace
}  // namespace contenttest
