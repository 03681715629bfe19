/*
 * Drives the board's animation controllers by hand with chosen time steps, so no clock, window or
 * frame loop takes part. Most tests build a small board whose cell views sit at known pixels, pass
 * it to a controller and call update(), then read the result back from the view's position, scale
 * or alpha and from the completion callback. The floating points are checked by drawing them into
 * a memory image and sampling its pixels. Step counts matter throughout: several controllers reach
 * their end state in one update and report completion only in the following one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../../engine/graphics/test_helpers.h"
#include "engine/graphics/MemoryImage.h"
#include "game/board/CellViews.h"
#include "game/board/animations/ArriveCellController.h"
#include "game/board/animations/ControllerList.h"
#include "game/board/animations/DefferedAddFloatPoints.h"
#include "game/board/animations/FallCellController.h"
#include "game/board/animations/FloatPointsController.h"
#include "game/board/animations/RemoveCellController.h"
#include "game/board/animations/Shake.h"
#include "game/board/animations/SwapCellController.h"
#include "game/controls/FloatPointsControl.h"
#include "engine/widgets/Widget.h"
#include "support/board_picture.h"
#include "zelvo/failure.h"

using namespace zelvo::kandrel;
using kandrel::test::GridFromPicture;

namespace {

// A board of three flowers in a row, 10 pixels apart, with no pictures.
struct Board {
    // Cell (c, r) is placed at (10c, 10r), so (2, 1) is at (20, 10). The expected coordinates in
    // the tests below follow from this.
    Board() : grid(GridFromPicture("1 2 3\n . . .")), views(grid, nullptr) {
        for (int r = 0; r < 2; ++r) {
            for (int c = 0; c < 3; ++c) views.at(c, r).set_position({c * 10, r * 10});
        }
    }
    // Must stay declared before views: members are initialised in declaration order, and views is
    // built from the grid.
    CellGrid grid;
    CellViews views;
};

// Updates until the controller finishes, at most `limit` times; the number of updates.
int UpdatesUntilFinished(Controller& controller, float dt, int limit = 1000) {
    int updates = 0;
    // The limit keeps a controller that never finishes from hanging the test; the count returned
    // is then the limit itself. A controller already finished gives 0.
    while (!controller.is_finished() && updates < limit) {
        controller.update(dt);
        ++updates;
    }
    return updates;
}

}  // namespace

TEST(ArriveCellController, GrowsPastFullSizeAndCompletesOnTheUpdateAfter) {
    Board b;
    int completions = 0;
    ArriveCellController arrive(b.views, {1, 1}, nullptr, [&](const CellIndex& c) {
        EXPECT_EQ(c, CellIndex(1, 1));
        ++completions;
    });
    EXPECT_EQ(b.views.at(1, 1).scale(), 0.0f);
    // Eight steps make 0.264 s. The flower is then at 1.2 or more of its size but completion is
    // not yet reported; the ninth step does that.
    for (int i = 0; i < 8; ++i) arrive.update(0.033f);
    EXPECT_EQ(completions, 0);
    EXPECT_GE(b.views.at(1, 1).scale(), 1.2f);
    arrive.update(0.033f);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(arrive.is_finished());
}

TEST(FallCellController, MovesTheFlowerDownInAQuarterSecond) {
    Board b;
    std::string trace;
    FallCellController fall(b.views, {0, 0}, {0, 1}, nullptr,
                            [&](const CellIndex& from, const CellIndex& to) {
                                trace += std::to_string(from.row) + ">" + std::to_string(to.row);
                            });
    // Ten pixels in 0.25 s is 40 a second, so 0.1 s gives 4. The next two steps reach 0.2 s and
    // then 0.3 s, past the end, hence two more updates.
    fall.update(0.1f);
    EXPECT_FLOAT_EQ(b.views.at(0, 0).fy(), 4.0f);
    EXPECT_TRUE(b.views.at(0, 0).uses_float());
    EXPECT_EQ(UpdatesUntilFinished(fall, 0.1f), 2);
    EXPECT_EQ(trace, "0>1");
    EXPECT_EQ(b.views.at(0, 0).y(), 10);

    Board once;
    // A single step longer than the whole fall must stop at the target: 0.3 s at 40 pixels a
    // second would be 12, but the flower ends at 10. The missing completion callback is also
    // accepted here.
    FallCellController big(once.views, {2, 0}, {2, 1}, nullptr, nullptr);
    EXPECT_EQ(UpdatesUntilFinished(big, 0.3f), 1);
    EXPECT_EQ(once.views.at(2, 0).fx(), 20.0f);
    EXPECT_EQ(once.views.at(2, 0).fy(), 10.0f);
}

TEST(RemoveCellController, TheThreeKinds) {
    struct Case {
        int kind;
        float dt;
        int updates;
        float alpha_after;
    };
    // The step 0.0625 is exact in binary, so the sums carry no rounding: three steps make 0.1875
    // s, short of 0.2, and the fourth makes 0.25. Even at_once needs one update, as it does not
    // finish on construction.
    const Case cases[] = {
        {RemoveCellController::fade, 0.1f, 4, 0.0f},     // 0.4 s, ends when the alpha is 0
        {RemoveCellController::hold, 0.0625f, 4, 1.0f},  // 0.2 s, the flower is not touched
        {RemoveCellController::at_once, 0.0625f, 1, 1.0f},
    };
    for (const auto& c : cases) {
        Board b;
        int completions = 0;
        RemoveCellController remove(b.views, {1, 0}, c.kind, nullptr,
                                    [&](const CellIndex&) { ++completions; });
        EXPECT_EQ(UpdatesUntilFinished(remove, c.dt), c.updates) << c.kind;
        EXPECT_EQ(completions, 1) << c.kind;
        EXPECT_EQ(b.views.at(1, 0).alpha(), c.alpha_after) << c.kind;
    }
    Board b;
    // Built outside the try block: the constructor takes an unknown kind without complaint, and
    // the exception is expected from the first update.
    RemoveCellController unknown(b.views, {1, 0}, 3, nullptr, nullptr);
    try {
        unknown.update(0.1f);
        ADD_FAILURE() << "no throw";
    } catch (const zelvo::Exception& e) {
        EXPECT_STREQ(e.what(), "Unknown remove type");
    }
}

TEST(SwapCellController, EachFlowerTravelsToTheNextCellAndTheLastToTheFirst) {
    Board b;
    // The list is a cycle: (0, 0) goes to (1, 0), that one to (0, 1), and that one back to (0, 0).
    // Views keep their index while they move, so at(0, 0) ends at x 10.
    const CellList cells{{0, 0}, {1, 0}, {0, 1}};
    int completions = 0;
    SwapCellController swap(b.views, cells, nullptr, [&](const CellList& done) {
        EXPECT_EQ(done, cells);
        ++completions;
    });
    // A leg lasts 1/7 s whatever its length: after the second half-step the flower from (1, 0) has
    // gone 10 across and 10 down while the others went 10 pixels.
    swap.update(0.5f / 7);
    EXPECT_FLOAT_EQ(b.views.at(0, 0).fx(), 5.0f);  // half-way to (1, 0)
    swap.update(0.5f / 7);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(b.views.at(0, 0).x(), 10);
    EXPECT_EQ(b.views.at(1, 0).x(), 0);
    EXPECT_EQ(b.views.at(1, 0).y(), 10);
    EXPECT_EQ(b.views.at(0, 1).y(), 0);
    // The completion comes one update after the last arrival.
    swap.update(0.5f / 7);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(swap.is_finished());
}

namespace {

// Records its updates into a trace; finishes after `lifetime` updates, and may start another
// controller from its update, as completions do.
class Traced : public Controller {
public:
    // The lifetime must be at least 1. The counter is decremented before it is compared with 0, so
    // starting from 0 it would go negative and the controller would not finish.
    Traced(std::string name, std::string& trace, int lifetime)
        : name_(name), trace_(trace), left_(lifetime) {}
    void update(float) override {
        trace_ += name_;
        if (--left_ == 0) {
            finish();
            // Adds to the list while that list is still walking its controllers, which is the case
            // under test. Whoever sets then must set list as well.
            if (then) list->add(then);
        }
    }
    std::shared_ptr<Controller> then;
    ControllerList* list = nullptr;

private:
    std::string name_;
    // Held by reference so that several controllers write into one string, which shows the order
    // they ran in. The string has to outlive them.
    std::string& trace_;
    int left_;
};

}  // namespace

TEST(ControllerList, FinishedGoNextWalkAndAddedOnesRunInTheSameWalk) {
    std::string trace;
    ControllerList list;
    auto a = std::make_shared<Traced>("a", trace, 1);
    auto b = std::make_shared<Traced>("b", trace, 3);
    a->then = std::make_shared<Traced>("c", trace, 1);
    a->list = &list;
    list.add(a);
    list.add(b);
    // a runs, finishes and adds c behind b; b runs; c is reached in the same walk and finishes
    // too. The second walk drops a and c and runs b alone, adding one more "b".
    list.update(0.033f);
    EXPECT_EQ(trace, "abc");
    EXPECT_EQ(list.size(), 3u);  // a and c finished in this walk and stay until the next
    std::weak_ptr<Traced> gone = a;
    // Gives up the test's own reference, so the weak pointer can expire only if the list has let
    // go of the controller too.
    a.reset();
    list.update(0.033f);
    EXPECT_EQ(trace, "abcb");
    EXPECT_EQ(list.size(), 1u);
    EXPECT_TRUE(gone.expired());
}

TEST(FloatPointsController, ATextRisesForASecondAndGoesOnTheUpdateAfter) {
    FloatPointsController texts;
    auto image = std::make_shared<Plinth::MemoryImage>(nullptr);
    image->Allocate(2, 2);
    texts.add(image, {40, 300});
    // Four steps of 0.25 s add up to exactly one second, and the text is still counted; the fifth
    // removes it.
    for (int i = 0; i < 4; ++i) texts.update(0.25f);
    EXPECT_EQ(texts.text_count(), 1u);
    texts.update(0.25f);
    EXPECT_EQ(texts.text_count(), 0u);
    // An empty controller stays unfinished, so a list would not drop it and it can take later
    // texts.
    EXPECT_FALSE(texts.is_finished());
}

TEST(FloatPointsController, DrawsEachTextAtItsRisingPoint) {
    FloatPointsController texts;
    auto image = std::make_shared<Plinth::MemoryImage>(nullptr);
    kandrel::test::Fill(*image, 4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF));
    texts.add(image, {3, 60});
    texts.update(0.5f);
    Plinth::MemoryImage target(nullptr);
    kandrel::test::Fill(target, 8, 64, std::vector<uint32_t>(8 * 64, 0));
    Plinth::Graphics g(&target);
    texts.draw(g);
    const auto pixels = kandrel::test::PixelsOf(target);
    // Pixels are indexed as y * width + x, with alpha in the top byte. Row 61 would still be
    // covered if the text had stayed at its starting height.
    EXPECT_EQ(pixels[11 * 8 + 4] >> 24, 0xFFu);  // half-way up: 60 - 50
    EXPECT_EQ(pixels[61 * 8 + 4], 0u);
}

TEST(DefferedAddFloatPoints, PointsOfOneCellMakeOneTextInTheNextStep) {
    auto texts = std::make_shared<FloatPointsController>();
    kandrel::test::FixedFont font(6, 8, 10);
    DefferedAddFloatPoints collector(texts, &font);
    collector.add(5, {100, 50}, {2, 3});
    // The far-off point shows that amounts are grouped by cell, not by position: 5 and 10 for cell
    // (2, 3) become one "+15".
    collector.add(10, {999, 999}, {2, 3});
    collector.add(1, {30, 20}, {1, 4});
    EXPECT_EQ(texts->text_count(), 0u);
    collector.update(0.033f);
    EXPECT_TRUE(collector.is_finished());
    EXPECT_EQ(texts->text_count(), 2u);
    // Column-major: the cell of column 1 first.
    ASSERT_EQ(font.calls.size(), 2u);
    EXPECT_EQ(font.calls[0].text, "+1");
    EXPECT_EQ(font.calls[1].text, "+15");
    EXPECT_EQ(font.calls[1].y, 8);  // the base line at the ascent
    EXPECT_EQ(font.calls[1].color.mRed, 255);
    const auto image = DefferedAddFloatPoints::text_image(font, 15);
    // Three characters of 6 pixels each, as high as the font's 10.
    EXPECT_EQ(image->GetWidth(), 18);
    EXPECT_EQ(image->GetHeight(), 10);
}

// Each text's box is centred on its cell's point: "+15" is 18 x 10, "+1" 12 x 10.
TEST(DefferedAddFloatPoints, EachTextIsCentredOnItsCell) {
    // Fills each text's box, so that the drawn texts show where they are.
    struct BoxFont : kandrel::test::FixedFont {
        void DrawText(Plinth::Graphics* g, int x, int y, const std::string& text, const Plinth::Color&,
                      const Plinth::Rect&) override {
            g->SetColor(Plinth::Color(255, 255, 255));
            // The y passed in is the base line, so the top of the box lies one ascent above it.
            g->FillRect(x, y - mAscent, TextWidth(text), mHeight);
        }
    } font;
    auto texts = std::make_shared<FloatPointsController>();
    DefferedAddFloatPoints collector(texts, &font);
    collector.add(15, {100, 50}, {2, 3});
    collector.add(1, {30, 20}, {1, 4});
    collector.update(0.033f);
    Plinth::MemoryImage target(nullptr);
    kandrel::test::Fill(target, 128, 64, std::vector<uint32_t>(128 * 64, 0));
    {
        Plinth::Graphics g(&target);
        // Drawn without updating the texts first, so they have not begun to rise and their boxes
        // are still centred on the given points.
        texts->draw(g);
    }
    const auto pixels = kandrel::test::PixelsOf(target);
    const auto opaque = [&](int x, int y) { return pixels[y * 128 + x] >> 24 == 0xFF; };
    // "+15" from (91, 45) to (108, 54) around (100, 50); "+1" from (24, 15) to (35, 24) around
    // (30, 20).
    const struct {
        int left, top, right, bottom, centre_x, centre_y;
    } boxes[] = {{91, 45, 108, 54, 100, 50}, {24, 15, 35, 24, 30, 20}};
    // A box shifted by one pixel either uncovers its top-left corner or covers a pixel just
    // outside, so any such shift fails.
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.left);
        EXPECT_TRUE(opaque(box.left, box.top));
        EXPECT_TRUE(opaque(box.centre_x, box.centre_y));
        EXPECT_FALSE(opaque(box.left - 1, box.top));
        EXPECT_FALSE(opaque(box.left, box.top - 1));
        EXPECT_FALSE(opaque(box.right + 1, box.bottom));
        EXPECT_FALSE(opaque(box.right, box.bottom + 1));
    }
}

// Worked out by hand, in steps of 1/16 s: out at 8 a second, back at 8 - 2, then the other way
// at half the amplitude and 6 - 2, back at 4 - 2 = 2 a second, and over when the amplitude
// reaches 0.
TEST(Shake, TurnsAtEachEndSlowerByTheSpeedStep) {
    // One sixteenth is exact in binary, and so are the products below, which lets the positions be
    // compared with EXPECT_EQ.
    constexpr float kDt = 0.0625f;
    Board b;
    CellView& view = b.views.at(0, 0);
    Shake shake{&view, {0, 0}, 10.0f, 0.0f, 1.0f, 0.0f, 8.0f, 2.0f, 0.5f, 0.0f};
    // At speed 8 a step covers half of the amplitude 10: 5, then 10. At speed 6 it covers 3/8:
    // 6.25, 2.5, then 0, where it stops at the base instead of running past. The other side has
    // amplitude 5: quarter steps of 1.25 out to -5, then an eighth back to -4.375.
    const float expected[] = {5.0f, 10.0f, 6.25f, 2.5f, 0.0f, -1.25f, -2.5f, -3.75f, -5.0f, -4.375f};
    for (size_t i = 0; i < std::size(expected); ++i) {
        ASSERT_TRUE(shake.step(kDt)) << i;
        EXPECT_EQ(view.fx(), expected[i]) << i;
        EXPECT_EQ(view.fy(), 0.0f);
    }
    // Counts only the steps that return true; the call that returns false ends the loop uncounted.
    int more = 0;
    while (shake.step(kDt) && more < 100) ++more;
    // From 7/8 back to the base an eighth a step.
    EXPECT_EQ(more, 7);
    EXPECT_EQ(view.fx(), 0.0f);
}

TEST(BoardController, EveryUpdateAsksTheBoardControlToRedraw) {
    Board b;
    zelvo::plinth::Control control;
    const std::shared_ptr<Controller> controllers[] = {
        std::make_shared<ArriveCellController>(b.views, CellIndex{0, 1}, &control, nullptr),
        std::make_shared<FallCellController>(b.views, CellIndex{0, 0}, CellIndex{0, 1}, &control, nullptr),
        std::make_shared<RemoveCellController>(b.views, CellIndex{1, 0}, RemoveCellController::hold, &control,
                                               nullptr),
        std::make_shared<SwapCellController>(b.views, CellList{{0, 0}, {1, 0}}, &control, nullptr),
    };
    for (const auto& controller : controllers) {
        for (int i = 0; i < 2; ++i) {
            // Cleared before each update, so a redraw asked for by the first one cannot pass for
            // the second. The steps are short enough that none of the controllers finishes in
            // between.
            control.widget().mDirty = false;
            controller->update(0.01f);
            EXPECT_TRUE(control.widget().mDirty) << i;
        }
    }
}

TEST(FloatPointsController, RedrawsItsControlOnlyWhileTextsShow) {
    FloatPointsController texts;
    zelvo::plinth::Control screen;
    FloatPointsControl control(screen, texts);
    texts.set_control(&control);
    texts.update(0.1f);
    // The flag is not cleared beforehand, so this also relies on building and attaching the
    // control leaving it unset.
    EXPECT_FALSE(control.widget().mDirty);
    // The image has no pixels, which is enough here because nothing is drawn. At 0.1 s the text is
    // well within its one second.
    texts.add(std::make_shared<Plinth::MemoryImage>(nullptr), {0, 0});
    texts.update(0.1f);
    EXPECT_TRUE(control.widget().mDirty);
}
