// The garden cursor points where it clicks: the display draws each of the pack's cursor pictures
// at the pointer as the game shows it, and the tip it draws (the top of the shape: the arrow's
// point, the hand's fingertip) lies on the pointer's pixel.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/DDInterface.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/imagelib/ImageLib.h"
#include "framework/plinth/XmlDocument.h"
#include "platform/ddraw/present.h"
#include "platform/window/window.h"

namespace kandrel::test {
namespace {

const std::string kPackFolder = KANDREL_PROGRAM_DIR;
constexpr const char* kCursorPrefix = "cursor/";
// A display larger than the cursor's area around the pointer, the pointer in its middle.
constexpr int kDisplayWidth = 160;
constexpr int kDisplayHeight = 120;
constexpr int kPointerX = 80;
constexpr int kPointerY = 60;
// Drawn at least half opaque: part of the shape the player aims with.
constexpr int kSolidCover = 128;

struct CursorPicture {
    std::string id;
    std::string path;
};

// The manifest's cursor pictures.
std::vector<CursorPicture> CursorPictures() {
    const zelvo::plinth::xml::Document manifest(kPackFolder + "/xml/resource.xml");
    std::vector<CursorPicture> found;
    const std::function<void(const zelvo::plinth::xml::Node&)> walk =
        [&](const zelvo::plinth::xml::Node& node) {
            const auto id = node.attributes.find("id");
            if (node.name == "Image" && id != node.attributes.end() &&
                id->second.rfind(kCursorPrefix, 0) == 0)
                found.push_back({id->second, node.attributes.at("path")});
            for (const auto& child : node.children) walk(*child);
        };
    for (const auto& node : manifest.nodes()) walk(*node);
    return found;
}

class CursorTip : public ::testing::Test {
protected:
    void TearDown() override {
        display_.reset();
        platform::ResetDesktopSettings();
        platform::ForgetPresentedFrames();
    }

    // The frame the display presents with the cursor at the pointer over a plain screen.
    std::vector<uint32_t> shown(Plinth::MemoryImage& cursor, const Plinth::Color& screen) {
        platform::DesktopSettings desktop = platform::DesktopOfDepth(32);
        desktop.width = kDisplayWidth;
        desktop.height = kDisplayHeight;
        platform::SetDesktopSettings(desktop);
        display_ = std::make_unique<Plinth::DDInterface>(nullptr);
        display_->mWidth = kDisplayWidth;
        display_->mHeight = kDisplayHeight;
        display_->mAppBitsPerPixel = 32;
        const auto opened = display_->Open(0, true);
        EXPECT_EQ(opened, Plinth::DDInterface::RESULT_OK);
        // Unopened, the display has no screen to draw on: the caller finds no frame.
        if (opened != Plinth::DDInterface::RESULT_OK || !display_->ScreenImage()) return {};
        display_->ScreenImage()->FillRect(Plinth::Rect(0, 0, kDisplayWidth, kDisplayHeight), screen, 0);
        display_->ChangeCursorImage(&cursor);
        display_->mRequestedCursorX = kPointerX;
        display_->mRequestedCursorY = kPointerY;
        EXPECT_TRUE(display_->PresentFrame());
        platform::PresentedFrame frame;
        EXPECT_TRUE(platform::LastPresentedFrame(frame));
        return frame.argb;
    }

private:
    std::unique_ptr<Plinth::DDInterface> display_;
};

TEST_F(CursorTip, EveryCursorPicturesTipIsDrawnOnThePointersPixel) {
    const std::vector<CursorPicture> pictures = CursorPictures();
    // The pointer and the hand.
    ASSERT_GE(pictures.size(), 2u);
    for (const CursorPicture& picture : pictures) {
        SCOPED_TRACE(picture.id);
        const std::unique_ptr<ImageLib::Image> file =
            ImageLib::ReadPngFile(kPackFolder + "/data/" + picture.path);
        ASSERT_NE(file, nullptr) << picture.path;
        Plinth::MemoryImage cursor(nullptr);
        cursor.SetPixels(file->bits.get(), file->width, file->height, true);
        // Over black and over white: how much of a pixel the cursor covers.
        const std::vector<uint32_t> on_black = shown(cursor, Plinth::Color(0, 0, 0));
        const std::vector<uint32_t> on_white = shown(cursor, Plinth::Color(255, 255, 255));
        ASSERT_EQ(on_black.size(), size_t(kDisplayWidth * kDisplayHeight));
        ASSERT_EQ(on_white.size(), on_black.size());
        const auto solid = [&](int x, int y) {
            const size_t i = size_t(y * kDisplayWidth + x);
            const int through = int((on_white[i] >> 8) & 0xFF) - int((on_black[i] >> 8) & 0xFF);
            return 255 - through >= kSolidCover;
        };
        int top = -1;
        std::string top_row;
        for (int y = 0; y < kDisplayHeight && top < 0; ++y)
            for (int x = 0; x < kDisplayWidth; ++x)
                if (solid(x, y)) {
                    top = y;
                    top_row += " " + std::to_string(x);
                }
        ASSERT_GE(top, 0) << "nothing drawn";
        EXPECT_EQ(top, kPointerY) << "the tip is drawn in row " << top << " at x" << top_row
                                  << ", the pointer at (" << kPointerX << ", " << kPointerY << ")";
        EXPECT_TRUE(solid(kPointerX, kPointerY)) << "the tip's row holds x" << top_row;
    }
}

}  // namespace
}  // namespace kandrel::test
