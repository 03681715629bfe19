/*
 * Checks the framework's buttons by sending them single events at screen points and comparing
 * their answers, flags, faces, cursors and sounds. The fixture writes images, a font, a skin,
 * texts and a resource manifest to a temporary folder, loads them into the process-wide skin and
 * hangs the buttons under one parent control. Sounds and clicks go to one shared trace, which
 * shows their order as well as their number. Drawing is checked by comparing pixels with a
 * reference drawn the same way.
 */
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "../../engine/fonts/font_test_util.h"
#include "engine/app/PlinthAppBase.h"
#include "engine/audio/DSoundManager.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/BasicButton.h"
#include "framework/plinth/Control.h"
#include "framework/plinth/CursorEvents.h"
#include "framework/plinth/ImageCheckButton.h"
#include "framework/plinth/ImagePushButton.h"
#include "framework/plinth/KeyboardEvents.h"
#include "framework/plinth/ResourceManager.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/Sounds.h"
#include "framework/plinth/StringPushButton.h"
#include "support/test_env.h"

namespace {

using namespace zelvo::plinth;

class SilentInstance : public Plinth::SoundInstance {
public:
    void Discard() override {}
    void SetDefaultVolume(double) override {}
    void SetDefaultPan(int) override {}
    void ShiftPitch(double) override {}
    void SetVolume(double) override {}
    void SetPan(int) override {}
    // Reports success although nothing plays, and IsSounding stays false.
    bool Start(bool, bool) override { return true; }
    void Halt() override {}
    bool IsSounding() override { return false; }
    bool IsDiscarded() override { return false; }
    double GetVolume() override { return 1; }
};

// Every sound played goes to the shared trace by its key.
class TraceSounds : public Plinth::DSoundManager {
public:
    explicit TraceSounds(std::vector<std::string>& trace)
        : Plinth::DSoundManager(nullptr, false), trace_(trace) {}
    // Each key gets the same id and no file is opened, so the sound files need not exist. The
    // trace grows on every lookup, repeated keys included.
    int FindOrLoadSound(const std::string& key) override {
        trace_.push_back(key);
        return 7;
    }
    // The caller keeps a raw pointer to the element. A deque does not move its elements when it
    // grows at the end, so earlier pointers stay valid; a vector could reallocate and break them.
    Plinth::SoundInstance* CreateInstance(int) override { return &made_.emplace_back(); }

private:
    std::vector<std::string>& trace_;
    std::deque<SilentInstance> made_;
};

constexpr uint32_t kOpaque = 0xFF102030u;
constexpr uint32_t kClear = 0x00000000u;
// Full channels, so the faces survive the blitters' rounding exactly.
constexpr uint32_t kNormal = 0xFFFF0000u;
constexpr uint32_t kActive = 0xFF00FF00u;
constexpr uint32_t kSelected = 0xFF0000FFu;
constexpr uint32_t kDisabled = 0xFFFFFFFFu;
constexpr uint32_t kCheckedNormal = 0xFFFFFF00u;
constexpr uint32_t kCheckedActive = 0xFF00FFFFu;
constexpr uint32_t kCheckedSelected = 0xFFFF00FFu;

// A screen at (100, 50) holding buttons: "play" at (10, 10) 20 x 10 with state sounds,
// "masked" at (40, 10) 4 x 4 with a 3 x 2 mask, "check" at (60, 10) with eight faces.
class ButtonTest : public ::testing::Test {
protected:
    // The order matters: the files are written and their paths set before create_skin, the group
    // is loaded before any button asks for an image, and the sound manager is in place before the
    // first event.
    void SetUp() override {
        dir = kandrel::test::MakeTempDir("buttons");
        // Mask rows: opaque, clear, opaque / clear, opaque, clear.
        fonttest::WritePng(dir, "mask.png", 3, 2, {kOpaque, kClear, kOpaque, kClear, kOpaque, kClear});
        fonttest::WritePng(dir, "glyphs.png", 20, 10, std::vector<uint32_t>(200, 0xFFFFFFFFu));
        fonttest::WriteFile(dir, "widths.txt", "4 8 a 4 b 4 c 4 d 4 e 4");
        std::string manifest = "<ResourceManifest><Resources id=\"Common\">" +
                               image("root/menu/masked/input_mask", "mask.png") +
                               "<Font id=\"root/button/font\" path=\"" + dir + "/widths.txt\" image=\"" +
                               dir + "/glyphs.png\"/>";
        const std::pair<const char*, uint32_t> faces[] = {
            {"normal", kNormal},
            {"active", kActive},
            {"selected", kSelected},
            {"disabled", kDisabled},
            {"checked-normal", kCheckedNormal},
            {"checked-active", kCheckedActive},
            {"checked-selected", kCheckedSelected},
        };
        // Each face is a 2 x 2 picture of one colour, registered for both "play" and "check", so a
        // single pixel is enough to tell which face is showing.
        for (const auto& [face, pixel] : faces) {
            fonttest::WritePng(dir, std::string(face) + ".png", 2, 2, std::vector<uint32_t>(4, pixel));
            manifest += image("root/menu/play/" + std::string(face), std::string(face) + ".png") +
                        image("root/menu/check/" + std::string(face), std::string(face) + ".png");
        }
        manifest += "</Resources></ResourceManifest>";
        set_resources_file(fonttest::WriteFile(dir, "resources.xml", manifest));
        set_skin_file(fonttest::WriteFile(
            dir, "skin.xml",
            "<root><menu position=\"100 50\" dimensions=\"200 100\">"
            "<play position=\"10 10\" dimensions=\"20 10\"><sound path=\"sounds/play_%state%\"/></play>"
            "<masked position=\"40 10\" dimensions=\"4 4\"/>"
            "<check position=\"60 10\" dimensions=\"2 2\"/>"
            "<label position=\"5 70\" label=\"abc\"/></menu>"
            "<button><normal color=\"255 0 0\"/><active color=\"0 255 0\"/><disabled color=\"0 0 255\"/>"
            "</button></root>"));
        // The skin gives root/menu/label the label "abc" and the texts give it "bad"; the tests
        // expect "bad", so the text entry is the one that counts.
        set_texts_file(fonttest::WriteFile(dir, "texts.xml",
                                           "<root><menu><label label=\"bad\"/></menu>"
                                           "<buttons><ok label=\"ace\"/></buttons></root>"));
        create_skin(&resources);
        skin()->load_resources("Common");
        screen = std::make_unique<Control>("root/menu");
        app.mSoundManager = &sounds;
        reset_sounds();
    }
    void TearDown() override {
        // Sounds are reset while the manager is still installed, and the pointer is cleared before
        // the members are destroyed.
        reset_sounds();
        app.mSoundManager = nullptr;
        // The skin is process-wide: it must not outlive the test's resources.
        create_skin(nullptr);
    }

    std::string image(const std::string& id, const std::string& file) {
        return "<Image id=\"" + id + "\" path=\"" + dir + "/" + file + "\"/>";
    }

    // One event at a screen point, handled first by `earlier` when given.
    template <class E, class... Args>
    bool send(Control& control, Point point, Control* earlier = nullptr, Args... args) {
        // The event is built from the input, so the cursor has to be placed first.
        input.set_cursor(point);
        E event(input, args...);
        // Marks the event as already taken, which is how the tests imitate an overlapping control
        // that came first.
        if (earlier) event.set_handler(earlier);
        return control.handle(event);
    }
    bool move(Control& c, Point p, Control* earlier = nullptr) {
        // PositionEvent takes one more Point than the press and release events; an empty one does
        // for these tests.
        return send<PositionEvent>(c, p, earlier, Point{});
    }
    bool press(Control& c, Point p, Control* earlier = nullptr) {
        return send<SelectPressEvent>(c, p, earlier);
    }
    bool release(Control& c, Point p, Control* earlier = nullptr) {
        return send<SelectReleaseEvent>(c, p, earlier);
    }

    std::string dir;
    // Declaration order matters: sounds holds a reference to trace, so trace is built before it
    // and destroyed after it. The screen comes last and so is destroyed first.
    std::vector<std::string> trace;
    TraceSounds sounds{trace};
    Plinth::PlinthAppBase app;
    ResourceManager resources{nullptr};
    Input input;
    std::unique_ptr<Control> screen;
};

// "play" starts at (100 + 10, 50 + 10) = (110, 60) and is 20 x 10, so this point lies 5 pixels in
// from its left and top edges. kOutside misses the parent screen as well.
const Point kInside{115, 65};
const Point kOutside{5, 5};
// The start of each sound key: the skin's "sounds/play_%state%" comes out under data with
// backslashes, and the state name takes the place of %state%.
const std::string kSound = "data\\sounds\\play_";

TEST_F(ButtonTest, AClickIsAPressAndAReleaseInside) {
    ImagePushButton play(*screen, "root/menu/play");
    play.set_on_click([&] { trace.push_back("click"); });
    EXPECT_TRUE(move(play, kInside));
    EXPECT_TRUE(play.is_active());
    EXPECT_TRUE(press(play, kInside));
    EXPECT_TRUE(play.is_selected());
    EXPECT_TRUE(release(play, kInside));
    EXPECT_FALSE(play.is_selected());
    // The deselected sound comes before the click, so the button has already left its selected
    // state when the callback runs.
    EXPECT_EQ(trace, (std::vector<std::string>{kSound + "activated", kSound + "selected",
                                               kSound + "deselected", "click"}));
}

// What a click that destroyed its own button found afterwards; statics, as the closure may be
// gone by then.
struct AfterOwnDestruction {
    static inline std::weak_ptr<int> held;
    static inline bool closure_alive = false;
};

TEST_F(ButtonTest, AClickMayDestroyItsOwnButton) {
    auto play = std::make_unique<ImagePushButton>(*screen, "root/menu/play");
    auto held = std::make_shared<int>(0);
    AfterOwnDestruction::held = held;
    // Only the callback's own capture keeps `held` alive.
    play->set_on_click([&play, held = std::move(held)] {
        // Destroys the button while its own callback is still on the stack. The next line touches
        // only statics, so it does not depend on a capture having survived.
        play.reset();
        AfterOwnDestruction::closure_alive = !AfterOwnDestruction::held.expired();
    });
    EXPECT_TRUE(press(*play, kInside));
    EXPECT_TRUE(release(*play, kInside));
    EXPECT_EQ(play, nullptr);
    EXPECT_TRUE(AfterOwnDestruction::closure_alive) << "the running callback was destroyed";
    // Once release has returned, the callback and its capture must be gone too; a copy left
    // somewhere would keep the weak pointer from expiring.
    EXPECT_TRUE(AfterOwnDestruction::held.expired());
}

TEST_F(ButtonTest, StateMachineTable) {
    // One event and what must follow it: answer is the value handle returns, and after lists the
    // flags with S before A, so a button both selected and active reads "SA".
    struct Step {
        char event;  // m move, p press, r release
        Point point;
        bool handled_earlier;
        bool answer;
        const char* after;  // the flags: S selected, A active
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        // Sounds are listed by state name alone; the loop below puts kSound in front of each entry
        // except "click".
        std::vector<std::string> trace;
    };
    // A press inside selects, and the selection survives the cursor leaving. A release ends it and
    // is answered with true even outside, but a click needs the release to fall inside. In the
    // first case the flags go A, SA, S, none, and the trace ends with "deselected" and no click.
    const Case cases[] = {
        {"drag off and release outside",
         {{'m', kInside, false, true, "A"},
          {'p', kInside, false, true, "SA"},
          {'m', kOutside, false, false, "S"},
          {'r', kOutside, false, true, ""}},
         {"activated", "selected", "deactivated", "deselected"}},
        {"drag off and back",
         {{'p', kInside, false, true, "S"},
          {'m', kOutside, false, false, "S"},
          {'m', kInside, false, true, "SA"},
          {'r', kInside, false, true, "A"}},
         {"selected", "activated", "deselected", "click"}},
        {"press outside is ignored",
         {{'p', kOutside, false, false, ""}, {'r', kInside, false, false, ""}},
         {}},
        {"press handled earlier is ignored",
         {{'p', kInside, true, false, ""}, {'r', kInside, false, false, ""}},
         {}},
        {"release handled earlier still counts",
         {{'p', kInside, false, true, "S"}, {'r', kInside, true, true, ""}},
         {"selected", "deselected", "click"}},
        {"second press deselects",
         {{'p', kInside, false, true, "S"},
          {'p', kInside, false, true, ""},
          {'r', kInside, false, false, ""}},
         {"selected", "deselected"}},
        {"hover taken by an overlapping button",
         {{'m', kInside, false, true, "A"}, {'m', kInside, true, false, ""}},
         {"activated", "deactivated"}},
    };
    for (const Case& c : cases) {
        // Each case gets a new button, so no flag carries over from the case before.
        ImagePushButton play(*screen, "root/menu/play");
        play.set_on_click([&] { trace.push_back("click"); });
        trace.clear();
        for (const Step& s : c.steps) {
            // The parent control stands in for whichever control handled the event earlier.
            Control* earlier = s.handled_earlier ? screen.get() : nullptr;
            const bool answer = s.event == 'm'   ? move(play, s.point, earlier)
                                : s.event == 'p' ? press(play, s.point, earlier)
                                                 : release(play, s.point, earlier);
            EXPECT_EQ(answer, s.answer) << c.name << " " << s.event;
            const std::string flags =
                std::string(play.is_selected() ? "S" : "") + (play.is_active() ? "A" : "");
            EXPECT_EQ(flags, s.after) << c.name << " " << s.event;
        }
        std::vector<std::string> expected;
        for (const std::string& t : c.trace) expected.push_back(t == "click" ? t : kSound + t);
        EXPECT_EQ(trace, expected) << c.name;
    }
}

TEST_F(ButtonTest, FacesFollowTheState) {
    ImagePushButton play(*screen, "root/menu/play");
    // Gives 0 when there is no image, which differs from every face colour since those are all
    // opaque.
    auto face = [&] { return play.current_image() ? *play.current_image()->GetPixels() : 0u; };
    EXPECT_EQ(face(), kNormal);
    move(play, kInside);
    EXPECT_EQ(face(), kActive);
    press(play, kInside);
    EXPECT_EQ(face(), kSelected);
    // The selected face needs both flags: with the press held and the cursor outside, the normal
    // face returns, and moving back in brings the selected one again.
    move(play, kOutside);
    EXPECT_EQ(face(), kNormal);
    move(play, kInside);
    EXPECT_EQ(face(), kSelected);
    release(play, kInside);
    EXPECT_EQ(face(), kActive);
    // Disabled: the disabled image, stretched over the whole button, whatever the state.
    play.disable();
    auto paint = [](auto draw) {
        // The target has the button's size, 20 x 10, hence the 200 pixels copied out. The inner
        // block ends the Graphics object before they are read.
        Plinth::MemoryImage target;
        target.Allocate(20, 10);
        target.ClearPixels();
        {
            Plinth::Graphics g(&target);
            draw(g);
        }
        return std::vector<uint32_t>(target.GetPixels(), target.GetPixels() + 200);
    };
    const auto shown = paint([&](Plinth::Graphics& g) { play.draw(g); });
    const auto disabled = paint([](Plinth::Graphics& g) {
        g.DrawImageStretched(skin()->image("root/menu/play/disabled").GetImage(), 0, 0, 20, 10);
    });
    EXPECT_EQ(shown, disabled);
    // Guards the comparison above, which two blank pictures would also pass.
    EXPECT_NE(disabled[0], 0u);
    // Disabling changes what is drawn but does not clear the hover flag.
    EXPECT_TRUE(play.is_active());
}

TEST_F(ButtonTest, TooltipOnlyWhileHovered) {
    ImagePushButton play(*screen, "root/menu/play");
    auto tip = std::make_shared<Control>();
    play.set_tooltip(tip);
    // A tooltip has been set, yet none is offered until the cursor is over the button.
    EXPECT_EQ(play.tooltip(), nullptr);
    move(play, kInside);
    EXPECT_EQ(play.tooltip(), tip);
    Input keys;
    // accepts takes a non-const reference, which a temporary cannot bind to. Dereferencing the
    // unique_ptr gives an lvalue that lives until the end of the statement.
    EXPECT_FALSE(play.accepts(*std::make_unique<KeyPressEvent>(keys, 13, 0)));
    EXPECT_TRUE(play.accepts(*std::make_unique<WheelEvent>(keys, 120)));
}

// The mask is 3 x 2 inside a 4 x 4 button at (140, 60): points beyond the mask miss.
TEST_F(ButtonTest, InputMaskAtItsEdges) {
    BasicButton masked(*screen, "root/menu/masked");
    masked.use_hand_cursor();
    struct Case {
        Point point;
        bool hit;
    };
    // Subtract (140, 60) to get the mask position: (141, 61) is column 1 of row 1, opaque, while
    // (142, 61) is column 2 of row 1, clear. (143, 60), (140, 62) and (143, 63) are inside the
    // button but past the mask, and the last three points are outside the button itself.
    const Case cases[] = {
        {{140, 60}, true},  {{141, 60}, false}, {{142, 60}, true},  {{141, 61}, true},
        {{142, 61}, false}, {{143, 60}, false}, {{140, 62}, false}, {{143, 63}, false},
        {{144, 60}, false}, {{139, 60}, false}, {{140, 64}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(masked.hits(c.point), c.hit) << c.point.x << "," << c.point.y;

    // The hand over opaque pixels only.
    std::vector<int> cursors;
    for (Point p : {Point{140, 60}, Point{141, 60}, Point{142, 60}, Point{143, 63}}) {
        move(masked, p);
        cursors.push_back(app.GetSelectedCursor());
    }
    // 1 is the hand and 0 the cursor shown elsewhere. The last point is inside the button but
    // beyond the mask, so it gets no hand.
    EXPECT_EQ(cursors, (std::vector<int>{1, 0, 1, 0}));
    // The widget's own flag stays off, so the hand is not simply tied to the widget's rectangle.
    EXPECT_FALSE(masked.widget().mHandCursor);
}

TEST_F(ButtonTest, CheckButtonTogglesOnEveryRelease) {
    ImageCheckButton check(*screen, "root/menu/check");
    std::vector<bool> changes;
    check.set_on_change([&](bool on) { changes.push_back(on); });
    auto face = [&] { return check.current_image() ? *check.current_image()->GetPixels() : 0u; };
    // "check" starts at (160, 60) and is 2 x 2, so this is its last pixel.
    const Point inside{161, 61};
    move(check, inside);
    EXPECT_EQ(face(), kActive);
    press(check, inside);
    EXPECT_EQ(face(), kSelected);
    release(check, inside);
    EXPECT_TRUE(check.is_checked());
    EXPECT_EQ(face(), kCheckedActive);
    // Pressed inside, released outside: no click, but the state still flips.
    bool clicked = false;
    check.set_on_click([&] { clicked = true; });
    press(check, inside);
    EXPECT_EQ(face(), kCheckedSelected);
    move(check, kOutside);
    release(check, kOutside);
    EXPECT_FALSE(clicked);
    EXPECT_FALSE(check.is_checked());
    EXPECT_EQ(face(), kNormal);
    // The button is already unchecked, so this call reports nothing. The three changes are the
    // release inside, the release outside and the set_checked(true) below.
    check.set_checked(false);
    check.set_checked(true);
    // The cursor was last seen outside, so the checked face is the normal one and not the active
    // one.
    EXPECT_EQ(face(), kCheckedNormal);
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true}));
}

TEST_F(ButtonTest, StringButtonFacesAreTheLabel) {
    StringPushButton label(*screen, "root/menu/label", "root/button");
    // The texts lack the key: the key itself is the label, in 4-pixel letters.
    EXPECT_EQ(label.label(), "bad");
    // Three letters of 4 pixels make the width 12; the height is the 10 rows of the glyph picture.
    EXPECT_EQ(label.size(), (Point{12, 10}));
    // The position is relative to the parent; on the screen the label starts at (105, 120).
    EXPECT_EQ(label.position(), (Point{5, 70}));
    // The fourth argument names another text entry, so the label comes from root/buttons/ok while
    // the place and style stay the same.
    StringPushButton ok(*screen, "root/menu/label", "root/button", "root/buttons/ok");
    EXPECT_EQ(ok.label(), "ace");
    ok.set_label("");
    // An empty label has no width but keeps the font's height.
    EXPECT_EQ(ok.size(), (Point{0, 10}));

    // Each face is the label drawn in its colour; disabled wins over the state.
    auto paint = [](auto draw) {
        // 12 x 10 is the label's own size, hence the 120 pixels copied out.
        Plinth::MemoryImage target;
        target.Allocate(12, 10);
        target.ClearPixels();
        {
            Plinth::Graphics g(&target);
            draw(g);
        }
        return std::vector<uint32_t>(target.GetPixels(), target.GetPixels() + 120);
    };
    auto shown = [&] { return paint([&](Plinth::Graphics& g) { label.draw(g); }); };
    // The label drawn in a colour onto a clear face, the face then drawn like the button's.
    auto text = [&](Plinth::Color color) {
        // Drawn in two steps, text onto a face and the face onto the target, so that rounding of
        // half-covered pixels would match the button's.
        Plinth::MemoryImage face;
        face.Allocate(12, 10);
        face.ClearPixels();
        {
            Plinth::Graphics g(&face);
            Plinth::Font* font = skin()->font("root/button/font");
            g.SetFont(font);
            g.SetColor(color);
            // Text is placed by its baseline, so the font's ascent puts the top of the letters at
            // row 0.
            g.DrawText("bad", 0, font->GetAscent());
        }
        return paint([&](Plinth::Graphics& g) { g.DrawImageAt(&face, 0, 0); });
    };
    const auto red = text(Plinth::Color(255, 0, 0));
    const auto green = text(Plinth::Color(0, 255, 0));
    const auto blue = text(Plinth::Color(0, 0, 255));
    // Shows that the reference really has coloured text in it; blank pictures would make the
    // comparisons below meaningless.
    EXPECT_NE(red, green);
    EXPECT_EQ(shown(), red);
    // One pixel right of and five below the label's screen corner at (105, 120), so inside its 12
    // x 10 area.
    move(label, {106, 125});
    EXPECT_EQ(shown(), green);
    label.disable();
    EXPECT_EQ(shown(), blue);
    EXPECT_TRUE(label.is_active());
    label.set_enabled(true);
    // The hover flag was kept while disabled, so the active colour returns without another move
    // event.
    EXPECT_EQ(shown(), green);
}

TEST_F(ButtonTest, StringButtonNeedsAStyleFont) {
    // The skin has no root/nostyle entry and the manifest no font under that path, so the
    // constructor must throw and leave no button behind.
    EXPECT_THROW(StringPushButton(*screen, "root/menu/label", "root/nostyle"), std::exception);
}

}  // namespace
