// The lessons' and the map's speech balloon points with a tail: whichever way its frame is
// flipped, the tail ends at the point the balloon is placed by, and the body keeps clear of a
// flower centred there.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/StaticImage.h"
#include "framework/plinth/Tooltip.h"
#include "game/tutorial/TutorialBalloon.h"
#include "pack.h"

namespace contenttest {
namespace {

using zelvo::plinth::Point;

constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 600;
// A lesson's content: the grandmother's picture beside a few lines of text.
constexpr int kContentWidth = 324;
constexpr int kContentHeight = 110;
// A pixel at least this opaque is seen.
constexpr uint32_t kSolidAlpha = 128;
// The tail's tip may stop this far from the point.
constexpr double kTipReach = 2.5;

struct Box {
    int x = INT_MAX, y = INT_MAX, right = INT_MIN, bottom = INT_MIN;

    bool holds(int px, int py) const { return px >= x && px < right && py >= y && py < bottom; }
    bool meets(const Box& o) const { return o.x < right && x < o.right && o.y < bottom && y < o.bottom; }
    void add(int px, int py) {
        x = std::min(x, px), y = std::min(y, py);
        right = std::max(right, px + 1), bottom = std::max(bottom, py + 1);
    }
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "(" << b.x << ", " << b.y << ") to (" << b.right << ", " << b.bottom << ")";
}

class BalloonTail : public PackSkin {
protected:
    void SetUp() override {
        PackSkin::SetUp();
        ASSERT_NO_THROW(skin->load_resources("Loading")) << resources.ErrorText();
        ASSERT_NO_THROW(skin->load_resources("Common")) << resources.ErrorText();
    }
};

TEST_F(BalloonTail, EndsAtThePointAndTheBodyClearsTheFlowerThere) {
    const Point cell = skin->dimensions("root/cell_skin/simple/cell");
    ASSERT_GT(cell.x * cell.y, 0);
    Plinth::MemoryImage picture;
    picture.Allocate(kContentWidth, kContentHeight);
    auto content = std::make_shared<zelvo::plinth::StaticImage>(nullptr);
    content->set_image(&picture);
    const Point point{kWindowWidth / 2, kWindowHeight / 2};
    const Box flower{point.x - cell.x / 2, point.y - cell.y / 2, point.x + cell.x - cell.x / 2,
                     point.y + cell.y - cell.y / 2};
    for (const bool flip_h : {false, true}) {
        for (const bool flip_v : {false, true}) {
            SCOPED_TRACE(testing::Message() << "flipped " << flip_h << " " << flip_v);
            zelvo::plinth::Tooltip balloon("root/tooltips/baloon");
            if (flip_h) balloon.flip_horizontally();
            if (flip_v) balloon.flip_vertically();
            balloon.set_content(content);
            const Point at = zelvo::kandrel::balloon_position(balloon, point);
            const Point size = balloon.size();
            Plinth::MemoryImage window;
            window.Allocate(kWindowWidth, kWindowHeight);
            window.ClearPixels();
            Plinth::Graphics g(&window);
            g.MoveOrigin(at.x, at.y);
            balloon.draw(g);

            // The frame's corner at the point holds the tail; the rest is the body.
            const int tail_w = flip_h ? balloon.border_left() : balloon.border_right();
            const int tail_h = flip_v ? balloon.border_top() : balloon.border_bottom();
            Box tail;
            tail.add(flip_h ? at.x : at.x + size.x - tail_w, flip_v ? at.y : at.y + size.y - tail_h);
            tail.add(flip_h ? at.x + tail_w - 1 : at.x + size.x - 1,
                     flip_v ? at.y + tail_h - 1 : at.y + size.y - 1);
            Box body;
            double tip = 1e9;
            const uint32_t* pixels = window.GetPixels();
            for (int y = 0; y < kWindowHeight; ++y) {
                for (int x = 0; x < kWindowWidth; ++x) {
                    if ((pixels[y * kWindowWidth + x] >> 24) < kSolidAlpha) continue;
                    if (tail.holds(x, y))
                        tip = std::min(tip, std::hypot(x + 0.5 - point.x, y + 0.5 - point.y));
                    else
                        body.add(x, y);
                }
            }
            EXPECT_LE(tip, kTipReach);
            EXPECT_FALSE(body.meets(flower)) << "body " << body << ", flower " << flower;
        }
    }
}

}  // namespace
}  // namespace contenttest
