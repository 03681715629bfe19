/*
 * Steps loading and logo screens through a screen system and checks what each step loads, draws
 * and reports. The ScreensTest fixture gives the tests a manifest with three one-pixel images in
 * group G, a group whose file is absent and an empty group; a test pushes a screen, calls
 * system.update() for a step and Draw() for a frame, then compares counts or recorded values. The
 * order of those calls matters, since a logo fades on only after a drawn frame and the finished
 * callbacks come from an update. The last two tests need no screen system and draw a fader object
 * straight onto a small image.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../engine/fonts/font_test_util.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/widgets/WidgetHost.h"
#include "framework/fake_widget_host.h"
#include "engine/widgets/WidgetManager.h"
#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/FlashLogoFaderObject.h"
#include "framework/plinth/ImageLogoFaderObject.h"
#include "framework/plinth/LoadingScreen.h"
#include "framework/plinth/LogoFaderObject.h"
#include "framework/plinth/LogoFaderScreen.h"
#include "framework/plinth/ResourceManager.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/SkinSettings.h"
#include "platform/window/messages.h"
#include "support/test_env.h"

namespace {

using namespace zelvo::plinth;

using Host = kandrel::test::QuietWidgetHost;

// A screen system on a widget manager of its own, and a frame drawn on demand.
class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_screen_size({40, 30});
        dir = kandrel::test::MakeTempDir("load");
        fonttest::WritePng(dir, "a.png", 1, 1, {0xFF00FF00u});
        fonttest::WritePng(dir, "b.png", 1, 1, {0xFF0000FFu});
        fonttest::WritePng(dir, "c.png", 1, 1, {0xFFFF0000u});
        // SetDefaults supplies the directory for the images of G. The fixture never writes
        // none.png, so loading Bad has to fail.
        const std::string manifest = fonttest::WriteFile(
            dir, "m.xml",
            "<ResourceManifest><Resources id=\"G\"><SetDefaults path=\"" + dir +
                "\"/><Image path=\"a.png\"/><Image path=\"b.png\"/><Image path=\"c.png\"/></Resources>"
                "<Resources id=\"Bad\"><Image id=\"x\" path=\"" +
                "none.png\"/></Resources><Resources id=\"Empty\"/></ResourceManifest>");
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // unread manifest.
        ASSERT_TRUE(resources.LoadManifest(manifest));
        frame.Allocate(40, 30);
    }
    // Each frame gets a fresh Graphics, so a translation or clip left by one paint can't reach the
    // next; the pixels of frame do carry over.
    void Draw() {
        Plinth::Graphics g(&frame);
        manager.PaintAllTo(g);
    }
    std::string dir;
    // Declaration order matters from here on: the manager takes the host's address and the system
    // those of the manager and the resources. Destruction runs in reverse, so each object outlives
    // its user.
    Host host;
    Plinth::WidgetManager manager{&host};
    ResourceManager resources{nullptr};
    ScreenSystem system{&manager, &resources};
    Plinth::MemoryImage frame;
};

TEST_F(ScreensTest, ABudgetOfZeroLoadsOneResourcePerStep) {
    int done = 0;
    std::vector<float> progress;
    LoadingScreen loading(
        &system, "G", [&](Plinth::Graphics&, float p) { progress.push_back(p); }, [&] { ++done; }, 0);
    // Nothing is pushed yet, so this frame adds no entry to progress; the five entries checked
    // below come from the five draws in the loop.
    Draw();
    system.push_screen(&loading);
    std::vector<std::string> steps;
    for (int i = 0; i < 5; ++i) {
        // The push applies, the screen activates and calculates in the same step.
        system.update();
        Draw();
        steps.push_back(std::to_string(resources.loaded_count()) + (loading.finished() ? " finished" : "") +
                        (done ? " done" : ""));
    }
    // One resource a step, then the step that finds nothing left; the callback from the next,
    // and at every step while the screen stays.
    EXPECT_EQ(steps, (std::vector<std::string>{"1", "2", "3", "3 finished", "3 finished done"}));
    EXPECT_TRUE(resources.GroupIsLoaded("G"));
    // Each draw follows its update, so the first frame already shows one of three. Progress is
    // full at the third step, one step before finished() turns true.
    EXPECT_EQ(progress, (std::vector<float>{1.0f / 3, 2.0f / 3, 1, 1, 1}));
    system.update();
    EXPECT_EQ(done, 2);
}

TEST_F(ScreensTest, AnEmptyGroupFinishesAtOnceWithFullProgress) {
    int done = 0;
    LoadingScreen loading(
        &system, "Empty", nullptr, [&] { ++done; }, 5);
    // Full progress holds even before the push; a plain 0 / 0 would give NaN, which compares
    // unequal to 1.
    EXPECT_EQ(loading.progress(), 1.0f);
    system.push_screen(&loading);
    system.update();
    EXPECT_TRUE(loading.finished());
    EXPECT_EQ(loading.progress(), 1.0f);
    EXPECT_EQ(done, 0);
    system.update();
    EXPECT_EQ(done, 1);
}

TEST_F(ScreensTest, AMissingFileFailsWithTheManagersErrorAndUncoveringDoesNotRestart) {
    LoadingScreen loading(&system, "Bad", nullptr, nullptr, 5);
    system.push_screen(&loading);
    try {
        system.update();
        ADD_FAILURE() << "no throw";
    } catch (const std::runtime_error& e) {
        // The screen passes on the manager's detailed text, whereas load_next() called directly
        // throws only a general message.
        EXPECT_EQ(std::string(e.what()), resources.ErrorText());
        EXPECT_NE(std::string(e.what()).find("none.png"), std::string::npos);
    }

    LoadingScreen good(&system, "G", nullptr, nullptr, 0);
    // The failed screen is taken off in a step of its own, so the count below comes from good
    // alone.
    system.clear_screens();
    system.update();
    system.push_screen(&good);
    system.update();
    EXPECT_EQ(resources.loaded_count(), 1);
    BasicScreen cover(&system, "");
    // Two updates follow, one that covers and one that uncovers, yet the count rises only from 1
    // to 2.
    system.push_screen(&cover);
    system.update();
    system.pop_screen();
    system.update();
    EXPECT_EQ(resources.loaded_count(), 2);  // the load goes on; it is not started again
}

// Writes each alpha it is drawn with.
class AlphaLogo : public LogoFaderObject {
public:
    explicit AlphaLogo(std::vector<float>* alphas) : alphas_(alphas) {}
    void draw(Plinth::Graphics*, float alpha) override { alphas_->push_back(alpha); }

private:
    // Not owned: the vector must outlive the logo. Several logos may share one vector.
    std::vector<float>* alphas_;
};

TEST_F(ScreensTest, LogosFadeInHoldAndFadeOutInDrawnFrameSteps) {
    std::vector<float> alphas;
    int finished = 0;
    LogoFaderScreen logos(&system);
    logos.add_logo(std::make_shared<AlphaLogo>(&alphas));
    // At 0.5 a frame the alpha moves by 0.25, so a full fade takes four drawn frames.
    logos.set_frame_time(0.5f);
    logos.set_on_finished([&] { ++finished; });
    system.push_screen(&logos);
    system.update();
    alphas.clear();  // the push step's frame came first
    for (int i = 0; i < 12; ++i) {
        system.update();
        // A step without a drawn frame moves nothing on.
        system.update();
        Draw();
    }
    // Twelve draws give eleven entries: three rising, five at 1 and three falling. The twelfth
    // frame draws no logo.
    EXPECT_EQ(alphas, (std::vector<float>{0.25f, 0.5f, 0.75f, 1, 1, 1, 1, 1, 0.75f, 0.5f, 0.25f}));
    EXPECT_EQ(finished, 0);  // never from inside the draw
    system.update();
    EXPECT_EQ(finished, 1);
    // Unlike the loading screen's callback, this one is not repeated while the screen stays.
    system.update();
    Draw();
    system.update();
    EXPECT_EQ(finished, 1);
}

TEST_F(ScreensTest, AKeyEndsTheWholeSequenceAndAnEmptyOneEndsAtOnce) {
    std::vector<float> alphas;
    int finished = 0;
    LogoFaderScreen logos(&system);
    logos.add_logo(std::make_shared<AlphaLogo>(&alphas));
    logos.add_logo(std::make_shared<AlphaLogo>(&alphas));
    logos.set_on_finished([&] { ++finished; });
    system.push_screen(&logos);
    system.update();
    Draw();
    system.update();
    // One key press drops both logos, not just the one on show.
    system.dispatch_message(platform::WM_KEYDOWN, 32, 0);
    EXPECT_EQ(logos.logos_left(), 0u);
    system.update();
    EXPECT_EQ(finished, 1);

    int empty_done = 0;
    LogoFaderScreen none(&system);
    none.set_on_finished([&] { ++empty_done; });
    system.push_screen(&none);
    // The first update applies the push; by the second the callback must have come exactly once.
    system.update();
    system.update();
    EXPECT_EQ(empty_done, 1);
}

TEST_F(ScreensTest, AnImageLogoIsBlittedWithItsAlphaAtTheTopLeft) {
    auto image = std::make_shared<Plinth::MemoryImage>();
    image->Allocate(2, 1);
    image->GetPixels()[0] = 0xFFFFFFFFu;
    image->GetPixels()[1] = 0xFFFFFFFFu;
    // The image can't see writes made through a raw pointer, so it has to be told.
    image->NotePixelsChanged();
    ImageLogoFaderObject logo(image);
    uint32_t* p = frame.GetPixels();
    std::fill(p, p + 40 * 30, 0xFF000000u);
    frame.NotePixelsChanged();
    Plinth::Graphics g(&frame);
    g.mTransX = 5;  // not applied
    logo.draw(&g, 0.5f);
    // The rounding is fixed here too: 0x7F is 127, while half of 255 rounded up would be 0x80.
    EXPECT_EQ(frame.GetPixels()[0], 0xFF7F7F7Fu);  // white at alpha 128 over black
    // The image is two pixels wide, so column 2 is the first that must stay black.
    EXPECT_EQ(frame.GetPixels()[2], 0xFF000000u);
}

}  // namespace

namespace {

TEST(FlashLogoFaderObject, AVeilOverTheMovieThinsAsTheLogoFadesIn) {
    zelvo::plinth::set_screen_size({4, 3});
    // There is no such movie, and drawing has to work without it; the test sees only the veil over
    // the white target.
    zelvo::plinth::FlashLogoFaderObject movie("no/such/movie.swf");
    Plinth::MemoryImage target;
    target.Allocate(4, 3);
    uint32_t* p = target.GetPixels();
    std::fill(p, p + 12, 0xFFFFFFFFu);
    target.NotePixelsChanged();
    Plinth::Graphics g(&target);
    movie.draw(&g, 0);
    // Index 5 is column 1 of row 1 in a target four wide. The mask drops the alpha byte, so only
    // colour counts.
    EXPECT_EQ(target.GetPixels()[5] & 0xFFFFFFu, 0u);  // fully veiled
    // The first draw blackened the target; unless it is whitened again, the old veil would hide
    // what the second draw does.
    std::fill(p, p + 12, 0xFFFFFFFFu);
    target.NotePixelsChanged();
    movie.draw(&g, 1);
    EXPECT_NE(target.GetPixels()[5] & 0xFFFFFFu, 0u);
}

}  // namespace
