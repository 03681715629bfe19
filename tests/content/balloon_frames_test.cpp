// The pack's tooltip and balloon frames: the body between their borders, which the frames
// stretch under their words, is opaque, so that nothing under a balloon shows through it.
#include <gtest/gtest.h>

#include <string>

#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/Tooltip.h"
#include "pack.h"

namespace contenttest {
namespace {

class BalloonFrames : public PackSkin {
protected:
    void SetUp() override {
        PackSkin::SetUp();
        ASSERT_NO_THROW(skin->load_resources("Loading")) << resources.ErrorText();
        ASSERT_NO_THROW(skin->load_resources("Common")) << resources.ErrorText();
    }
};

TEST_F(BalloonFrames, TheBodyBetweenTheBordersIsOpaque) {
    for (const char* frame :
         {"root/tooltips/tooltip", "root/tooltips/baloon", "root/tooltips/buyer_baloon"}) {
        const zelvo::plinth::Tooltip tip(frame);
        Plinth::MemoryImage* body = tip.piece(zelvo::plinth::Tooltip::kCentre);
        ASSERT_GT(body->mWidth * body->mHeight, 0) << frame;
        const uint32_t* pixels = body->GetPixels();
        int clear = 0;
        for (int i = 0; i < body->mWidth * body->mHeight; ++i)
            if (pixels[i] >> 24 != 0xFF) ++clear;
        EXPECT_EQ(clear, 0) << frame << ": of the body's " << body->mWidth << " x " << body->mHeight
                            << " pixels, " << clear << " let what lies under them through";
    }
}

}  // namespace
}  // namespace contenttest
