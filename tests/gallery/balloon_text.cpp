/*
 * Measures how well words are centred in balloons by painting each shown balloon of static text
 * twice, without and with its words, and taking the pixels that differ as the words' ink. The
 * wordless picture then gives the stretch of paper around the ink's middle row. Both ranges are
 * columns relative to the balloon, so the check can compare their centres without knowing where
 * the balloon stands in the window.
 */
#include "gallery/balloon_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <typeinfo>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/widgets/WidgetContainer.h"
#include "framework/plinth/Point.h"
#include "framework/plinth/StaticText.h"
#include "framework/plinth/Tooltip.h"
#include "gallery/screen_snapshot.h"
#include "game_player.h"
#include "support/framework_app.h"

namespace kandrel::test {

namespace {

// The paper is one colour; its edge begins where a pixel differs more than this in a channel.
constexpr int kPaperLevels = 24;
// Half a pixel each way, in doubled columns.
constexpr int kCentreSlack = 2;

// The balloon painted alone over transparent black, with or without its words.
std::vector<uint32_t> PaintBalloon(zelvo::plinth::Tooltip& tip, bool with_words) {
    const zelvo::plinth::Point size = tip.size();
    Plinth::MemoryImage image;
    image.Allocate(size.x, size.y);
    image.ClearPixels();
    Plinth::Graphics g(&image);
    Plinth::PassFlags flags;
    flags.mModalReached = true;
    flags.mAtOrAboveModal = Plinth::PASS_DRAW | Plinth::PASS_CLIP;
    zelvo::plinth::Control* words = tip.content();
    const bool shown = words->is_visible();
    // Words already hidden stay hidden in both pictures, so such a balloon shows no ink.
    words->set_visible(with_words && shown);
    tip.widget().PaintTree(&flags, g);
    // Put back as found, since the control belongs to the running game and is painted again for
    // the second picture.
    words->set_visible(shown);
    return std::vector<uint32_t>(image.GetPixels(), image.GetPixels() + size_t(size.x) * size_t(size.y));
}

// Compares all four bytes, alpha included, so a fade to transparent ends the paper too. Against a
// channel of 200, 176 still passes and 175 does not.
bool LikePaper(uint32_t pixel, uint32_t paper) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((pixel >> shift) & 0xFF) - int((paper >> shift) & 0xFF)) > kPaperLevels)
            return false;
    return true;
}

}  // namespace

std::vector<BalloonText> CaptureBalloonTexts(const std::string& state, GamePlayer& game) {
    std::vector<BalloonText> found;
    ForEachShownControl(game, [&](zelvo::plinth::Control& control) {
        auto* tip = dynamic_cast<zelvo::plinth::Tooltip*>(&control);
        if (!tip || !dynamic_cast<zelvo::plinth::StaticText*>(tip->content())) return;
        const zelvo::plinth::Point size = tip->size();
        const std::vector<uint32_t> frame = PaintBalloon(*tip, false), whole = PaintBalloon(*tip, true);
        // The bounds start inside out, so the first differing pixel sets all four.
        int top = size.y, bottom = -1;
        BalloonText b;
        b.state = state;
        b.ink_left = size.x;
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x) {
                const size_t i = size_t(y) * size_t(size.x) + size_t(x);
                if (frame[i] == whole[i]) continue;
                b.ink_left = std::min(b.ink_left, x);
                b.ink_right = std::max(b.ink_right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        // Without ink there is nothing to centre, and the balloon must not count as one of words
        // for its state.
        if (b.ink_right < b.ink_left) return;
        const zelvo::plinth::Point at = tip->absolute_position();
        b.name = ClassName(typeid(*tip)) + " " + tip->skin_path() + " at (" + std::to_string(at.x) + ", " +
                 std::to_string(at.y) + ") " + std::to_string(size.x) + "x" + std::to_string(size.y);
        // The paper on the ink's middle row, from the middle of the ink out to the frame's edges.
        const int row = (top + bottom) / 2, middle = (b.ink_left + b.ink_right) / 2;
        // Read from the wordless picture, where letters cannot cut the run of paper short.
        const uint32_t* line = frame.data() + size_t(row) * size_t(size.x);
        const uint32_t paper = line[middle];
        b.paper_left = b.paper_right = middle;
        while (b.paper_left > 0 && LikePaper(line[b.paper_left - 1], paper)) --b.paper_left;
        while (b.paper_right + 1 < size.x && LikePaper(line[b.paper_right + 1], paper)) ++b.paper_right;
        found.push_back(b);
    });
    return found;
}

void EveryBalloonsWordsStandInTheMiddleOfItsPaper(const std::vector<BalloonText>& texts,
                                                  const std::vector<std::string>& states_with_words) {
    // Without this, a state that captured no balloons would pass the loop below unnoticed.
    for (const std::string& state : states_with_words)
        EXPECT_TRUE(
            std::any_of(texts.begin(), texts.end(), [&](const BalloonText& b) { return b.state == state; }))
            << "no balloon of words in " << state;
    for (const BalloonText& b : texts) {
        // In doubled columns, so that half pixels count.
        const int off = (b.ink_left + b.ink_right) - (b.paper_left + b.paper_right);
        // Ink 10-30 in paper 4-38 gives 40 - 42 = -2, one pixel left of the middle, and passes;
        // ink 10-29 gives -3 and fails.
        EXPECT_LE(std::abs(off), kCentreSlack)
            << b.name << " in " << b.state << ": its words' ink " << b.ink_left << "-" << b.ink_right
            << " stands " << off / 2.0 << " px right of the middle of its paper " << b.paper_left << "-"
            << b.paper_right;
    }
}

}  // namespace kandrel::test
