#include "gallery/balloon_inside.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/widgets/WidgetContainer.h"
#include "framework/plinth/Point.h"
#include "framework/plinth/Tooltip.h"
#include "game_player.h"
#include "support/framework_app.h"

namespace kandrel::test {

namespace {

constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
// An opaque pixel drawn keeps 255/256 of itself and takes 1/256 of what it covers: a level of the
// ground for the frame's body, and another for the words blended over it.
constexpr int kOpaqueLevels = 2;
// The smooth stretch shrinking a frame rounds each share of its weights down: its opaque body
// may let a few levels of the ground through, which no player sees. A translucent body or an
// undrawn column lets far more through.
constexpr int kSmoothShrinkLevels = 6;
// Failures named for one balloon before the rest of it is passed over.
constexpr int kReportedPixels = 3;

std::vector<uint32_t> Cut(const uint32_t* pixels, int width, const Box& box) {
    std::vector<uint32_t> cut;
    cut.reserve(size_t(box.w) * size_t(box.h));
    for (int y = box.y; y < box.bottom(); ++y)
        cut.insert(cut.end(), pixels + size_t(y) * size_t(width) + size_t(box.x),
                   pixels + size_t(y) * size_t(width) + size_t(box.right()));
    return cut;
}

// The balloon with its content, painted alone on a ground of one colour as large as it is; the
// part within its borders, at `inside` (relative to the balloon).
std::vector<uint32_t> PaintAlone(zelvo::plinth::Tooltip& tip, const Box& inside, uint32_t ground,
                                 bool quick) {
    const zelvo::plinth::Point size = tip.size();
    Plinth::MemoryImage image;
    image.Allocate(size.x, size.y);
    std::fill(image.GetPixels(), image.GetPixels() + size_t(size.x) * size_t(size.y), ground);
    image.NotePixelsChanged();
    Plinth::Graphics g(&image);
    g.SetQuickStretch(quick);
    Plinth::PassFlags flags;
    flags.mModalReached = true;
    flags.mAtOrAboveModal = Plinth::PASS_DRAW | Plinth::PASS_CLIP;
    tip.widget().PaintTree(&flags, g);
    return Cut(image.GetPixels(), size.x, inside);
}

bool Near(uint32_t a, uint32_t b, int levels) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > levels) return false;
    return true;
}

// Where the two pictures of a balloon's inside differ, a few pixels of it at most.
void ExpectSame(const BalloonInside& b, const std::vector<uint32_t>& got, const std::vector<uint32_t>& want,
                int levels, const std::string& what) {
    int reported = 0;
    for (size_t i = 0; i < got.size() && i < want.size() && reported < kReportedPixels; ++i) {
        if (Near(got[i], want[i], levels)) continue;
        ++reported;
        const int x = b.inside.x + int(i % size_t(b.inside.w)), y = b.inside.y + int(i / size_t(b.inside.w));
        ADD_FAILURE() << b.name << " in " << b.state << ": " << what << " at (" << x << ", " << y << ")"
                      << std::hex << ": " << got[i] << " against " << want[i];
    }
}

// Something painted after the balloon, not a part of it, draws over its inside: a dialogue's
// shade, a lesson's screen.
bool Covered(const BalloonInside& b, const std::vector<ScreenSnapshot>& shots) {
    for (const ScreenSnapshot& shot : shots) {
        if (shot.name != b.state) continue;
        bool after = false;
        for (const ControlShot& c : shot.controls) {
            const bool same = c.bounds.x == b.bounds.x && c.bounds.y == b.bounds.y &&
                              c.bounds.w == b.bounds.w && c.bounds.h == b.bounds.h;
            if (after && !b.bounds.contains(c.bounds) && c.drawn.meets(b.inside)) return true;
            after = after || (c.balloon && same);
        }
    }
    return false;
}

}  // namespace

std::vector<BalloonInside> CaptureBalloonInsides(const std::string& state, GamePlayer& game) {
    std::vector<BalloonInside> found;
    const std::vector<uint32_t> frame = game.frame(1);
    ForEachShownControl(game, [&](zelvo::plinth::Control& control) {
        auto* tip = dynamic_cast<zelvo::plinth::Tooltip*>(&control);
        if (!tip) return;
        const zelvo::plinth::Point at = tip->absolute_position(), size = tip->size();
        BalloonInside b;
        b.state = state;
        b.bounds = {at.x, at.y, size.x, size.y};
        const Box inside{tip->border_left(), tip->border_top(),
                         size.x - tip->border_left() - tip->border_right(),
                         size.y - tip->border_top() - tip->border_bottom()};
        b.inside = {at.x + inside.x, at.y + inside.y, inside.w, inside.h};
        b.name = ClassName(typeid(*tip)) + " " + tip->skin_path() + " at " + b.bounds.str();
        // What lies partly outside the window is checked where it can be seen in it alone.
        if (inside.empty() || !Box{0, 0, kWindowWidth, kWindowHeight}.contains(b.inside)) return;
        b.shown = Cut(frame.data(), kWindowWidth, b.inside);
        b.quick_over_black = PaintAlone(*tip, inside, kBlack, true);
        b.quick_over_white = PaintAlone(*tip, inside, kWhite, true);
        b.smooth_over_black = PaintAlone(*tip, inside, kBlack, false);
        b.smooth_over_white = PaintAlone(*tip, inside, kWhite, false);
        found.push_back(std::move(b));
    });
    return found;
}

void EveryBalloonHidesWhatLiesUnderIt(const std::vector<BalloonInside>& balloons,
                                      const std::vector<ScreenSnapshot>& shots,
                                      const std::string& tooltip_over_text_state) {
    for (const BalloonInside& b : balloons) {
        ExpectSame(b, b.quick_over_white, b.quick_over_black, kOpaqueLevels, "over white and over black");
        ExpectSame(b, b.smooth_over_white, b.smooth_over_black, kSmoothShrinkLevels,
                   "smoothly stretched, over white and over black");
        if (!Covered(b, shots))
            ExpectSame(b, b.shown, b.quick_over_black, kOpaqueLevels, "in the window and alone over black");
    }
    // The state shows one balloon's inside over another's words.
    bool over = false;
    for (const BalloonInside& top : balloons)
        for (const BalloonInside& under : balloons)
            if (&top != &under && top.state == tooltip_over_text_state && under.state == top.state &&
                top.inside.meets(under.bounds))
                over = true;
    std::string seen;
    for (const BalloonInside& b : balloons)
        if (b.state == tooltip_over_text_state) seen += "\n  " + b.name + ", inside " + b.inside.str();
    EXPECT_TRUE(over) << "no balloon lies over another in " << tooltip_over_text_state << "; shown:" << seen;
}

}  // namespace kandrel::test
