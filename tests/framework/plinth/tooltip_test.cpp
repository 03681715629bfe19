/*
 * Checks tooltips, animation setup and static controls against real resource, skin and text files
 * written to a temporary folder. The fixture loads them through the resource manager before each
 * test, and controls are then built from an id such as "root/tip", which selects both the image
 * and its skin settings. Every pixel of the frame image encodes its own coordinates, so a cut or
 * mirrored piece shows exactly where it came from. The expected sizes follow from the borders and
 * paddings in the skin.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../engine/fonts/font_test_util.h"
#include "../../engine/graphics/test_helpers.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/AnimationSpot.h"
#include "framework/plinth/ResourceManager.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/StaticImage.h"
#include "framework/plinth/StaticText.h"
#include "framework/plinth/TextTooltip.h"
#include "framework/plinth/Tooltip.h"
#include "support/test_env.h"

namespace {

using namespace zelvo::plinth;

// A 6 x 5 frame whose pixel at (x, y) is 0xFF000000 + y * 16 + x, under the id "root/tip".
class TooltipTest : public ::testing::Test {
protected:
    // The order matters: the image and manifest must exist on disk, and the three file settings
    // must be made, before the skin is created and group "G" is loaded.
    void SetUp() override {
        dir = kandrel::test::MakeTempDir("tip");
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) pixels.push_back(0xFF000000u + y * 16 + x);
        fonttest::WritePng(dir, "frame.png", 6, 5, pixels);
        fonttest::WriteFile(dir, "resources.xml",
                            "<ResourceManifest><Resources id=\"G\"><Image id=\"root/tip\" path=\"" + dir +
                                "/frame.png\"/><Image id=\"root/big\" path=\"" + dir +
                                "/frame.png\"/></Resources></ResourceManifest>");
        set_resources_file(dir + "/resources.xml");
        // "tip" sets only its top padding, so the other three sides exercise the fallback to the
        // borders. "big" has borders larger than the image, and "pic" has skin settings but no
        // image in the manifest.
        set_skin_file(
            fonttest::WriteFile(dir, "skin.xml",
                                "<root><tip position=\"3 4\" play_time=\"0.5\" loop=\"true\"><border "
                                "left=\"1\" top=\"1\" right=\"2\" bottom=\"1\"/>"
                                "<padding top=\"4\"/><text color=\"10 20 30\"/></tip>"
                                "<big><border left=\"8\" top=\"8\" right=\"8\" bottom=\"8\"/></big>"
                                "<pic position=\"1 2\" dimensions=\"9 9\"/></root>"));
        set_texts_file(fonttest::WriteFile(dir, "texts.xml", "<root><tip><text>Hello</text></tip></root>"));
        create_skin_and_load(&resources, "G");
    }
    static uint32_t At(Plinth::MemoryImage* image, int x, int y) {
        return image->GetPixels()[y * image->mWidth + x];
    }
    // The value expected for source pixel (x, y). At() reads the actual one, so comparing the two
    // reveals the origin of a piece.
    static uint32_t Frame(int x, int y) { return 0xFF000000u + y * 16 + x; }

    std::string dir;
    ResourceManager resources{nullptr};
};

TEST_F(TooltipTest, BordersCutTheFrameIntoNinePieces) {
    Tooltip tip("root/tip");
    struct Case {
        Tooltip::Piece piece;
        int w, h, x, y;  // size and where its top-left pixel comes from
    };
    // Borders of 1 left and 2 right leave 3 of the 6 columns for the middle, and 1 above and below
    // leave 3 of the 5 rows. The right pieces therefore start at x = 6 - 2 = 4 and the bottom ones
    // at y = 5 - 1 = 4.
    const Case cases[] = {
        {Tooltip::kTopLeft, 1, 1, 0, 0},     {Tooltip::kTopEdge, 3, 1, 1, 0},
        {Tooltip::kTopRight, 2, 1, 4, 0},    {Tooltip::kLeftEdge, 1, 3, 0, 1},
        {Tooltip::kCentre, 3, 3, 1, 1},      {Tooltip::kRightEdge, 2, 3, 4, 1},
        {Tooltip::kBottomLeft, 1, 1, 0, 4},  {Tooltip::kBottomEdge, 3, 1, 1, 4},
        {Tooltip::kBottomRight, 2, 1, 4, 4},
    };
    for (const Case& c : cases) {
        Plinth::MemoryImage* p = tip.piece(c.piece);
        EXPECT_EQ(p->mWidth, c.w) << c.piece;
        EXPECT_EQ(p->mHeight, c.h) << c.piece;
        EXPECT_EQ(At(p, 0, 0), Frame(c.x, c.y)) << c.piece;
    }
    // The centre starts at (1, 1) of the frame, so its last pixel (2, 2) comes from (3, 3).
    EXPECT_EQ(At(tip.piece(Tooltip::kCentre), 2, 2), Frame(3, 3));
}

TEST_F(TooltipTest, PaddingsFallBackToTheBordersAndSizeTheContent) {
    auto content = std::make_shared<Control>();
    content->set_size({100, 20});
    Tooltip big("root/big", content);
    EXPECT_EQ(content->position(), (Point{8, 8}));
    // "big" sets no padding, so each side takes its border of 8: 8 + 100 + 8 by 8 + 20 + 8. The
    // full 8 counts here, even though the 6 x 5 frame is too small for such borders.
    EXPECT_EQ(big.size(), (Point{116, 36}));
    EXPECT_EQ(content->parent(), &big);

    Tooltip tip("root/tip");
    EXPECT_EQ(tip.padding_left(), 1);
    EXPECT_EQ(tip.padding_top(), 4);
    EXPECT_EQ(tip.padding_right(), 2);
    EXPECT_EQ(tip.padding_bottom(), 1);
    // Moving the content to another tooltip takes it from the first.
    tip.set_content(content);
    EXPECT_EQ(content->parent(), &tip);
    // The size is worked out again for the new owner's paddings: 1 + 100 + 2 by 4 + 20 + 1.
    EXPECT_EQ(tip.size(), (Point{103, 25}));
}

TEST_F(TooltipTest, FlipsMirrorTheFrameAndSwapThePaddings) {
    Tooltip tip("root/tip");
    tip.flip_horizontally();
    EXPECT_TRUE(tip.is_flipped_horizontally());
    EXPECT_EQ(tip.padding_left(), 2);
    EXPECT_EQ(tip.border_left(), 2);
    // The pieces are cut again after mirroring, so the top-left one now has the width of the
    // former right border, and its first pixel is the frame's last column.
    EXPECT_EQ(tip.piece(Tooltip::kTopLeft)->mWidth, 2);
    EXPECT_EQ(At(tip.piece(Tooltip::kTopLeft), 0, 0), Frame(5, 0));
    tip.flip_horizontally();
    // A second flip undoes the first for paddings and pixels alike, so flips do not add up.
    EXPECT_EQ(tip.padding_left(), 1);
    EXPECT_EQ(At(tip.piece(Tooltip::kTopLeft), 0, 0), Frame(0, 0));
    EXPECT_EQ(At(tip.piece(Tooltip::kCentre), 0, 0), Frame(1, 1));
    // Both ways: the frame turned by half a turn.
    tip.flip_horizontally();
    tip.flip_vertically();
    EXPECT_EQ(tip.padding_top(), 1);
    EXPECT_EQ(tip.padding_bottom(), 4);
    // With both flips the opposite corner of the frame, (5, 4), comes first. The bottom-right
    // piece takes the width of the original left border, 1.
    EXPECT_EQ(At(tip.piece(Tooltip::kTopLeft), 0, 0), Frame(5, 4));
    EXPECT_EQ(At(tip.piece(Tooltip::kBottomRight), 0, 0), Frame(0, 0));
    EXPECT_EQ(tip.piece(Tooltip::kBottomRight)->mWidth, 1);
}

TEST_F(TooltipTest, BordersLargerThanTheFrameAreClamped) {
    Tooltip big("root/big");  // 8 on every side of a 6 x 5 frame
    int area = 0;
    // The loop relies on the piece values being consecutive, with kTopLeft first and kBottomRight
    // last.
    for (int p = Tooltip::kTopLeft; p <= Tooltip::kBottomRight; ++p) {
        Plinth::MemoryImage* piece = big.piece(static_cast<Tooltip::Piece>(p));
        area += piece->mWidth * piece->mHeight;
    }
    EXPECT_EQ(area, 30);  // the pieces still tile the frame exactly
    // An id without an image in the manifest makes the constructor throw, so no tooltip without a
    // frame comes into being.
    EXPECT_THROW(Tooltip("root/missing"), Plinth::ResourceManagerException);
}

TEST_F(TooltipTest, TextTooltipsWrapAtAQuarterOfTheScreenOrTheirMaximum) {
    // The screen width must be known before the text is wrapped, since the default limit is a
    // quarter of it: 800 / 4 = 200.
    set_screen_size({800, 600});
    TextTooltip tip("root/tip");  // no "/font": the system font
    EXPECT_EQ(tip.text_control().spot().text(), "Hello");
    EXPECT_EQ(tip.size().x, tip.padding_left() + tip.text_control().size().x + tip.padding_right());
    tip.set_text("one two three four five six seven eight nine ten eleven twelve thirteen fourteen");
    EXPECT_LE(tip.text_control().size().x, 200);
    EXPECT_GT(tip.text_control().spot().lines().size(), 1u);
    // An explicit maximum takes the place of the screen's quarter. It is a limit and not a fixed
    // width, so a short text still gives a narrow tooltip.
    tip.set_max_width(300);
    tip.set_text("Hi");
    EXPECT_LT(tip.size().x, 300);
    // The height adds the top padding of 4 and the bottom padding of 1 from the skin.
    EXPECT_EQ(tip.size().y, tip.text_control().size().y + 4 + 1);
}

TEST_F(TooltipTest, AnAnimationSpotIsSetUpFromTheSkin) {
    AnimationSpot spot;
    setup_animation_spot(spot, "root/tip");
    EXPECT_EQ(spot.position(), (Point{3, 4}));
    EXPECT_EQ(spot.frame_size(), (Point{6, 5}));
    // The skin gives seconds and the spot keeps milliseconds: 0.5 becomes 500. Setting up does not
    // start the animation, so play() is still needed.
    EXPECT_EQ(spot.play_time_ms(), 500);
    EXPECT_FALSE(spot.is_playing());
    spot.play();
    // 600 ms passes the end at 500, where a spot without the loop setting would stop.
    spot.update(0.6f);
    EXPECT_TRUE(spot.is_playing());  // it loops
    AnimationSpot missing;
    EXPECT_THROW(setup_animation_spot(missing, "root/none"), Plinth::ResourceManagerException);
}

TEST_F(TooltipTest, StaticsTakeTheirSkinAndImages) {
    Control parent;
    StaticText text(parent, "root/tip/none");
    EXPECT_EQ(text.spot().text(), "root/tip/none");  // the string table lacks it: the key shows
    StaticImage none("root/pic");
    // Unlike a tooltip, a static image accepts an id without an image and takes its size from the
    // skin's dimensions.
    EXPECT_EQ(none.image(), nullptr);
    EXPECT_EQ(none.size(), (Point{9, 9}));
    none.set_image(nullptr);
    // Removing the image keeps the current size, whereas setting a real one below resizes the
    // control to that image.
    EXPECT_EQ(none.size(), (Point{9, 9}));
    StaticImage pic("root/tip");
    EXPECT_NE(pic.image(), nullptr);
    Plinth::MemoryImage image;
    image.Allocate(3, 4);
    pic.set_image(&image);
    EXPECT_EQ(pic.size(), (Point{3, 4}));
    StaticImage child(&parent);
    EXPECT_EQ(child.parent(), &parent);
}

}  // namespace
