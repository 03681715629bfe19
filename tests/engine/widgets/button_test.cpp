/*
 * Exercises buttons through the widget manager's pointer and tick calls, and their painting
 * through images that record each drawing operation. A logging listener shares the tree's log with
 * the cursor and widget entries, so one expected list fixes both the events and their order. The
 * painting tests cover fading, the bevel, label placement and the pressed look, and one test
 * compares real pixels.
 */
#include <gtest/gtest.h>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/widgets/ButtonWidget.h"
#include "engine/widgets/DialogButton.h"
#include "widget_test_support.h"

using namespace Plinth;
using namespace kandrel::test;

namespace {

struct LogButtons : ButtonListener {
    Log* log;
    explicit LogButtons(Log* l) : log(l) {}
    void OnButtonPressedCount(int id, int clicks) override {
        log->push_back("count " + std::to_string(id) + " " + std::to_string(clicks));
        // The base class forwards a counted press to OnButtonPressed, which is why each press logs
        // a count line and then a pressed line. Without this call the second line would be
        // missing.
        ButtonListener::OnButtonPressedCount(id, clicks);
    }
    void OnButtonPressed(int id) override { log->push_back("pressed " + std::to_string(id)); }
    void OnButtonReleased(int id) override { log->push_back("released " + std::to_string(id)); }
    void OnButtonHeld(int id) override { log->push_back("held " + std::to_string(id)); }
    void OnButtonHoverStart(int id) override { log->push_back("hover " + std::to_string(id)); }
    void OnButtonHoverEnd(int id) override { log->push_back("unhover " + std::to_string(id)); }
};

// The tree is declared first, so it is built before the listener that needs its log, and it
// outlives the button attached to it.
struct Buttons : ::testing::Test {
    Tree t;
    LogButtons listener{&t.log};
    ButtonWidget button{7, &listener};
    void SetUp() override {
        button.SetBounds(10, 10, 50, 20);
        t.manager.AttachChild(&button);
    }
};

}  // namespace

TEST_F(Buttons, ClickHoldDragOffAndDoubleClick) {
    t.manager.HandlePointerMove(20, 20);
    t.manager.HandlePointerDown(20, 20, 1);
    t.manager.UpdateTick();
    t.manager.HandlePointerMove(200, 200);  // off: no more held
    t.manager.UpdateTick();
    t.manager.HandlePointerUp(200, 200, 1);  // released outside: no click
    EXPECT_EQ(t.Take(), (Log{"hover 7", "count 7 1", "pressed 7", "held 7", "unhover 7"}));

    t.manager.HandlePointerMove(20, 20);
    t.manager.HandlePointerDown(20, 20, 2);
    t.manager.HandlePointerUp(20, 20, 1);
    EXPECT_EQ(t.Take(), (Log{"hover 7", "count 7 2", "pressed 7", "released 7"}));

    // A release while the window is not focused is no click.
    t.manager.HandlePointerDown(20, 20, 1);
    t.manager.mWindowFocused = false;
    t.manager.HandlePointerUp(20, 20, 1);
    // The pointer is still over the button from the step before, so no hover entry appears. The
    // press is reported even though its release is not.
    EXPECT_EQ(t.Take(), (Log{"count 7 1", "pressed 7"}));
}

TEST_F(Buttons, WorksWithoutAListener) {
    ButtonWidget bare(1, nullptr);
    bare.SetBounds(100, 100, 10, 10);
    t.manager.AttachChild(&bare);
    // Without a listener nothing is logged, so the over and down flags are what shows that the
    // events were handled.
    t.manager.HandlePointerMove(105, 105);
    EXPECT_TRUE(bare.mIsOver);
    t.manager.HandlePointerDown(105, 105, 1);
    EXPECT_TRUE(bare.mIsDown);
    t.manager.UpdateTick();
    t.manager.HandlePointerUp(105, 105, 1);
    EXPECT_FALSE(bare.mIsDown);
    t.manager.HandlePointerMove(300, 300);
    EXPECT_FALSE(bare.mIsOver);
}

TEST_F(Buttons, FadesInAndOut) {
    // One image serves as both looks, because this test reads the fade value and paints nothing.
    Image over;
    button.mNormalImage = &over;
    button.mOverImage = &over;
    struct Case {
        double in, out;
        int hoverTicks;
        double afterHover, afterLeave;
        int leaveTicksToZero;
    };
    // Without a fade-out step, leaving drops the fade from 1 to 0 at once, so no ticks follow.
    // Without a fade-in step the fade stays 0 while hovering, and leaving starts it at 1, which
    // takes four ticks of 0.25 to run out. With both steps, one hover tick gives 0.5, leaving
    // keeps that value, and one more tick ends it.
    const Case cases[] = {
        {0.1, 0.0, 10, 1.0, 0.0, 0},
        {0.0, 0.25, 3, 0.0, 1.0, 4},
        {0.5, 0.5, 1, 0.5, 0.5, 1},
    };
    for (const Case& k : cases) {
        button.mFadeInStep = k.in;
        button.mFadeOutStep = k.out;
        button.mFade = 0;
        t.manager.HandlePointerMove(20, 20);
        for (int i = 0; i < k.hoverTicks; ++i) t.manager.UpdateTick();
        // Ten additions of 0.1 do not give exactly 1 in binary floating point, hence the
        // tolerance.
        EXPECT_NEAR(button.mFade, k.afterHover, 1e-9);
        t.manager.HandlePointerMove(300, 300);
        EXPECT_NEAR(button.mFade, k.afterLeave, 1e-9);
        int ticks = 0;
        // The limit of 100 ticks turns a fade that never ends into a failed comparison instead of
        // a hang.
        while (button.mFade > 0 && ticks < 100) {
            t.manager.UpdateTick();
            ++ticks;
        }
        EXPECT_EQ(ticks, k.leaveTicksToZero);
    }
}

TEST_F(Buttons, FadedOverImageIsDrawnTinted) {
    Image normal, over;
    normal.mWidth = over.mWidth = 50;
    normal.mHeight = over.mHeight = 20;
    button.mNormalImage = &normal;
    button.mOverImage = &over;
    button.mFade = 0.5;
    RecordingImage img(100, 100);
    Graphics g(&img);
    button.Paint(g);
    // The normal image goes down opaque first and the over image is blended on top. Its alpha is
    // 0.5 * 255 = 127.5, cut to 127.
    EXPECT_EQ(img.log, (std::vector<std::string>{"Blit 0,0 (0,0,50,20) #255.255.255.255 0",
                                                 "Blit 0,0 (0,0,50,20) #255.255.255.127 0"}));
}

TEST_F(Buttons, BevelLookAndDefaultFont) {
    button.mLabel = "OK";
    CanvasImage img(50, 20);
    Graphics g(&img);
    button.Paint(g);
    // The button was given no font, so painting its label makes the host create one.
    EXPECT_EQ(t.host.fontsMade, (std::vector<std::string>{"SansSerif 10"}));
    ButtonWidget empty(1, nullptr);
    empty.SetBounds(0, 0, 10, 10);
    t.manager.AttachChild(&empty);
    empty.Paint(g);
    EXPECT_EQ(t.host.fontsMade.size(), 1u);  // an empty label makes no font

    // Plain look: white top-left, black bottom-right, grey inner bottom-right.
    RecordingImage rec(50, 20);
    Graphics rg(&rec);
    button.mLabel.clear();
    button.Paint(rg);
    // The white strips stop one pixel short while the black ones run the full width and height, so
    // the top-right and bottom-left corners are black. The grey strips lie one pixel further in.
    EXPECT_EQ(rec.log, (std::vector<std::string>{
                           "FillRect (0,0,50,20) #212.212.212.255 0",
                           "FillRect (0,0,49,1) #255.255.255.255 0",
                           "FillRect (0,0,1,19) #255.255.255.255 0",
                           "FillRect (0,19,50,1) #0.0.0.255 0",
                           "FillRect (49,0,1,20) #0.0.0.255 0",
                           "FillRect (1,18,48,1) #132.132.132.255 0",
                           "FillRect (48,1,1,18) #132.132.132.255 0",
                       }));
}

TEST_F(Buttons, LabelPositionAndPressedOffset) {
    FixedFont font(6, 12, 14);
    button.SetFont(font);
    button.mLabel = "abc";
    RecordingImage rec(100, 100);
    Graphics g(&rec);
    button.Paint(g);
    // The recorded calls are read from the font the button holds, not from the local one passed to
    // SetFont.
    auto* f = static_cast<FixedFont*>(button.mFont);
    ASSERT_EQ(f->calls.size(), 1u);
    // x = (50 - 18) / 2, y = (20 - 2 + 12 - 1) / 2
    EXPECT_EQ(f->calls[0].x, 16);
    // The sum is 29, and integer division drops the half.
    EXPECT_EQ(f->calls[0].y, 14);
    button.mInverted = true;  // pressed look while not pressed
    button.Paint(g);
    EXPECT_EQ(f->calls[1].x, 17);
    EXPECT_EQ(f->calls[1].y, 15);
    EXPECT_EQ(f->calls[1].color, Color(0, 0, 0));
}

TEST_F(Buttons, DialogButtonFrameCellsAndDefaults) {
    Image frame;
    frame.mWidth = 30;
    frame.mHeight = 30;
    DialogButton db(&frame, 1000, &listener);
    EXPECT_TRUE(db.mHandCursor);
    EXPECT_EQ(db.GetColor(0), Color(255, 255, 255));
    db.SetBounds(0, 0, 60, 24);
    db.mLabel = "YES";
    t.manager.AttachChild(&db);
    RecordingImage rec(100, 100);
    Graphics g(&rec);
    db.Paint(g);
    // A dialog button without a font asks for size 12, where the plain button asks for size 10.
    EXPECT_EQ(t.host.fontsMade.back(), "SansSerif 12");
    t.manager.DetachChild(&db);
}

// Paints into real memory, with no tree or host, and turns each pixel into a letter so that a
// mismatch prints as a picture: w is white, k black, g the inner grey, a dot the face, and a
// question mark any other colour.
TEST(ButtonPixels, PlainBevelIsExact) {
    MemoryImage img;
    img.Allocate(5, 4);
    Graphics g(&img);
    ButtonWidget b(1, nullptr);
    b.mWidth = 5;
    b.mHeight = 4;
    b.Paint(g);
    std::string picture;
    const uint32_t* px = img.GetPixels();
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            switch (px[y * 5 + x]) {
                case 0xFFFFFFFF: picture += 'w'; break;
                case 0xFF000000: picture += 'k'; break;
                case 0xFF848484: picture += 'g'; break;
                case 0xFFD4D4D4: picture += '.'; break;
                default: picture += '?';
            }
        }
        picture += '\n';
    }
    EXPECT_EQ(picture,
              "wwwwk\n"
              "w..gk\n"
              "wgggk\n"
              "kkkkk\n");
}

// The pressed look without a down image shows the over or normal image moved by (1, 1).
TEST_F(Buttons, PressedLookShiftsTheOverOrNormalImage) {
    Image normal, over, down;
    for (Image* i : {&normal, &over, &down}) {
        i->mWidth = 50;
        i->mHeight = 20;
    }
    // The shifted image starts at 11 while the clip still ends where the button does, so its last
    // column and row are cut and 49 by 19 pixels remain. A down image of its own is drawn
    // unshifted and whole.
    struct Case {
        Image* over;
        Image* down;
        const char* blit;
    } cases[] = {
        {&over, nullptr, "Blit 11,11 (0,0,49,19) #255.255.255.255 0"},
        {nullptr, nullptr, "Blit 11,11 (0,0,49,19) #255.255.255.255 0"},
        {&over, &down, "Blit 10,10 (0,0,50,20) #255.255.255.255 0"},
    };
    for (const Case& c : cases) {
        button.mNormalImage = &normal;
        button.mOverImage = c.over;
        button.mDownImage = c.down;
        button.mInverted = true;
        RecordingImage rec(60, 30);
        Graphics g(&rec);
        // The clip is set before the origin moves, so both calls name the same corner and the clip
        // covers exactly the button's 50 by 20 pixels.
        g.ClipTo(10, 10, 50, 20);
        g.MoveOrigin(10, 10);
        button.Paint(g);
        ASSERT_FALSE(rec.log.empty());
        EXPECT_EQ(rec.log[0], c.blit);
    }
}

namespace {

// Records the drawing origin its text is drawn at.
struct OriginFont : FixedFont {
    std::vector<float> origins;
    void DrawText(Graphics* g, int x, int y, const std::string& text, const Color& color,
                  const Rect& clip) override {
        // Adding the translation gives the position on the image, so a label moved by shifting the
        // origin is noticed as well as one moved through x.
        origins.push_back(g->mTransX + float(x));
        FixedFont::DrawText(g, x, y, text, color, clip);
    }
    // The copy must be an OriginFont too: the test casts the button's font back to this type, and
    // a plain FixedFont would make that cast invalid.
    Font* Clone() override { return new OriginFont(*this); }
};

}  // namespace

// A framed dialog button moves its label by the press offset while pressed.
TEST_F(Buttons, PressedDialogButtonMovesItsLabelByThePressOffset) {
    Image frame;
    frame.mWidth = 30;
    frame.mHeight = 30;
    DialogButton db(&frame, 1000, &listener);
    db.SetBounds(0, 0, 60, 24);
    db.mLabel = "YES";
    // Three cells of 30 by 10 stacked in the 30 by 30 frame image, one for each look.
    db.mNormalRect = Rect(0, 0, 30, 10);
    db.mOverRect = Rect(0, 10, 30, 10);
    db.mDownRect = Rect(0, 20, 30, 10);
    OriginFont font;
    db.SetFont(font);
    t.manager.AttachChild(&db);
    std::vector<float> xs;
    for (bool pressed : {false, true}) {
        db.mIsDown = db.mIsOver = pressed;
        RecordingImage rec(100, 100);
        Graphics g(&rec);
        db.Paint(g);
        auto* f = static_cast<OriginFont*>(db.mFont);
        ASSERT_FALSE(f->origins.empty());
        // The font keeps its records across both passes, so the last entry is the label just
        // painted.
        xs.push_back(f->origins.back());
    }
    EXPECT_EQ(xs[1], xs[0] + float(db.mPressOffsetX));
    t.manager.DetachChild(&db);
}
