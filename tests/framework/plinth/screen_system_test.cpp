/*
 * Sends window messages and screen, overlay and tooltip requests to a ScreenSystem and checks
 * which controls, layers and effects answer. Pushes and pops are requests that update() carries
 * out, so a test pushes or pops, updates, then sends messages and compares. Probes and screens
 * write to one shared string, which SetUp() clears and Take() reads and empties; Describe() turns
 * an event into text where its details matter. A push effect also needs a painted frame between
 * updates before it advances.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "../../engine/fonts/font_test_util.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/widgets/WidgetHost.h"
#include "framework/fake_widget_host.h"
#include "engine/widgets/WidgetManager.h"
#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/CursorEvents.h"
#include "framework/plinth/KeyboardEvents.h"
#include "framework/plinth/PushScreenEffect.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/SkinSettings.h"
#include "platform/window/messages.h"
#include "support/test_env.h"

namespace {

using namespace zelvo::plinth;

// Probes, screens and effects all append here in the order they are called, so one string shows
// how their calls interleave.
std::string system_trace;

using Host = kandrel::test::QuietWidgetHost;

// For key events the text also tells whether the input counts the key as down while the event is
// being handled. A first press reads "up" and a release reads "down", because the key state
// changes only after the handlers have run.
std::string Describe(events::Event& e) {
    auto pos = [](const CursorEvent& c) {
        return std::to_string(c.position().x) + "," + std::to_string(c.position().y);
    };
    if (auto* m = dynamic_cast<PositionEvent*>(&e))
        return "move " + pos(*m) + " by " + std::to_string(m->movement().x) + "," +
               std::to_string(m->movement().y);
    if (auto* w = dynamic_cast<WheelEvent*>(&e)) return "wheel " + std::to_string(w->delta());
    if (auto* k = dynamic_cast<KeyPressEvent*>(&e))
        return "press " + std::to_string(k->key()) + (k->repeat() ? " repeat" : "") +
               (k->is_key_down(k->key()) ? " down" : " up");
    if (auto* k = dynamic_cast<KeyReleaseEvent*>(&e))
        return "release " + std::to_string(k->key()) + (k->is_key_down(k->key()) ? " down" : " up");
    if (auto* c = dynamic_cast<CharEvent*>(&e)) return std::string("char ") + c->character();
    const char* names[][2] = {};
    (void)names;
    if (dynamic_cast<SelectPressEvent*>(&e)) return "select-press " + pos(*dynamic_cast<CursorEvent*>(&e));
    if (dynamic_cast<SelectReleaseEvent*>(&e)) return "select-release";
    if (dynamic_cast<OpenEvent_*>(&e)) return "open";
    if (dynamic_cast<ContextPressEvent*>(&e)) return "context-press";
    if (dynamic_cast<ContextReleaseEvent*>(&e)) return "context-release";
    if (dynamic_cast<ContextOpenEvent*>(&e)) return "context-open";
    if (dynamic_cast<MiddlePressEvent*>(&e)) return "middle-press";
    if (dynamic_cast<MiddleReleaseEvent*>(&e)) return "middle-release";
    // An event of a kind not listed still shows up in a comparison.
    return "?";
}

// A control that takes every event, answers as told and writes what it saw.
class SystemProbe : public Control {
public:
    // The probe goes above the children its parent already has, and fills a 100 by 100 square at
    // the origin unless told otherwise. The parent does not own it: the test does.
    SystemProbe(std::string name, Control* parent = nullptr, Point pos = {}, Point size = {100, 100})
        : name(std::move(name)) {
        if (parent) parent->add_child(*this);
        set_position(pos);
        set_size(size);
    }
    EventResult accepts(events::Event&) override { return accept; }
    // "(taken)" marks an event that already had a handler when it arrived. on_handle may destroy
    // other controls but not this probe, because answer is read after it returns.
    EventResult handle(events::Event& e) override {
        system_trace += name + (e.handler() ? "(taken) " : " ");
        if (on_handle) on_handle(e);
        return answer;
    }
    std::string name;
    bool accept = true;
    // True makes this probe the event's handler if no earlier control has become it; false leaves
    // the place open.
    bool answer = false;
    std::function<void(events::Event&)> on_handle;
};

// Writes its enter, escape and pop to the trace, and lets a test plug in a push effect and an
// action for its deactivation.
class Screen : public BasicScreen {
public:
    Screen(ScreenSystem* system, const std::string& path, std::string name)
        : BasicScreen(system, path), name(std::move(name)) {}
    void on_enter() override { system_trace += name + ":enter "; }
    void on_escape() override { system_trace += name + ":escape "; }
    void on_popped() override { system_trace += name + ":popped "; }
    // Runs on a pop as well as on being covered. The base class goes first because on_covered may
    // delete this screen, after which no member may be touched.
    void on_deactivated() override {
        BasicScreen::on_deactivated();
        if (on_covered) on_covered();
    }
    PushScreenEffect* create_push_effect() override { return effect; }
    std::string name;
    // Not owned. With null the screen is shown at once.
    PushScreenEffect* effect = nullptr;
    std::function<void()> on_covered;
};

class ScreenSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        system_trace.clear();
        const std::string dir = kandrel::test::MakeTempDir("scr");
        // "a" fills the whole window, while "dialog" is smaller, so that centring it makes a
        // visible difference.
        set_skin_file(fonttest::WriteFile(dir, "skin.xml",
                                          "<root><a position=\"0 0\" dimensions=\"800 600\"/>"
                                          "<dialog position=\"5 5\" dimensions=\"200 100\"/></root>"));
        set_texts_file("");
        set_screen_size({800, 600});
        // Comes after the files and the screen size are set, so that they are in place when the
        // skin is made.
        create_skin(nullptr);
        Plinth::WidgetHost::SetCurrent(&host);
    }
    // The current host is global while host is a member of the fixture, so the pointer is cleared
    // before host is destroyed.
    void TearDown() override { Plinth::WidgetHost::SetCurrent(nullptr); }
    void Send(uint32_t message, uint32_t wParam = 0, int32_t lParam = 0) {
        system.dispatch_message(message, wParam, lParam);
    }
    // Packs a point as mouse messages carry it, x in the low 16 bits and y in the high 16. The
    // mask keeps a negative x out of y's half: At(-3, 5) is 0x0005FFFD, whose low half reads as -3
    // when taken as signed.
    static int32_t At(int x, int y) {
        return static_cast<int32_t>((static_cast<uint32_t>(y) << 16) | (x & 0xFFFF));
    }
    // Emptying the trace here keeps each comparison free of what earlier messages wrote.
    std::string Take() { return std::exchange(system_trace, std::string()); }

    // These members are built before SetUp() runs, each on the one above it, and destroyed in
    // reverse, after the screens a test holds as locals.
    Host host;
    Plinth::WidgetManager manager{&host};
    ScreenSystem system{&manager, nullptr};
};

TEST_F(ScreenSystemTest, AnOverlayStandsRightAboveTheLayerOfWhatItIsShownOver) {
    Screen a(&system, "root/a", "A");
    Screen b(&system, "root/dialog", "B");
    system.push_screen(&a);
    system.push_modal_screen(&b);
    system.update();
    SystemProbe speaker("speaker", &a.control());
    Control balloon, input, hint, stray_owner, stray;
    // balloon belongs to a control on a's layer, and input to balloon, itself an overlay; each
    // must land right above its owner and stay below the modal b. Without an owner on some layer,
    // an overlay goes to the very top.
    system.show_overlay(balloon, &speaker);
    system.show_overlay(input, &balloon);
    system.show_overlay(hint);
    system.show_overlay(stray, &stray_owner);  // its owner is on no layer
    // The place in the manager's child list, where a later place is higher up; -1 when the widget
    // is not there.
    auto index = [&](const Control& c) -> long {
        const auto& children = manager.mChildren;
        const auto found = std::find(children.begin(), children.end(), &c.widget());
        return found == children.end() ? -1 : std::distance(children.begin(), found);
    };
    const long top = static_cast<long>(manager.mChildren.size()) - 1;
    EXPECT_EQ(index(balloon), index(a.control()) + 1);
    EXPECT_EQ(index(input), index(balloon) + 1);
    EXPECT_GT(index(b.control()), index(input));
    // hint was on top until stray was shown after it.
    EXPECT_EQ(index(hint), top - 1);
    EXPECT_EQ(index(stray), top);

    system.hide_overlay(balloon);
    // Hiding an overlay twice, or hiding one that was never shown, changes nothing.
    system.hide_overlay(balloon);
    system.hide_overlay(stray_owner);  // never shown
    EXPECT_EQ(index(balloon), -1);
    // input stays up although the overlay it was shown over is gone, and moves down into its
    // place.
    EXPECT_EQ(index(input), index(a.control()) + 1);
    // top still holds the old value: three calls to hide have removed exactly one child.
    EXPECT_EQ(static_cast<long>(manager.mChildren.size()) - 1, top - 1);
}

// What a tooltip or an overlay was shown for, while that lives: the control whose tooltip it is,
// the control an overlay was shown over; nothing for an overlay shown on top or hidden.
TEST_F(ScreenSystemTest, ATooltipOrAnOverlayTellsWhatItWasShownFor) {
    Screen a(&system, "root/a", "A");
    system.push_screen(&a);
    system.update();
    SystemProbe button("button", &a.control(), Point{100, 100}, Point{50, 20});
    auto tip = std::make_shared<SystemProbe>("tip");
    button.set_tooltip(tip);
    Send(platform::WM_MOUSEMOVE, 0, At(110, 105));
    Send(platform::WM_MOUSEHOVER, 0, At(110, 105));
    ASSERT_EQ(system.tooltip(), tip);
    EXPECT_EQ(system.shown_for(*tip), &button);

    // Held by pointer so that it can die while balloon is still up.
    auto speaker = std::make_unique<SystemProbe>("speaker", &a.control());
    Control balloon, input, hint;
    system.show_overlay(balloon, speaker.get());
    system.show_overlay(input, &balloon);
    system.show_overlay(hint);
    EXPECT_EQ(system.shown_for(balloon), speaker.get());
    EXPECT_EQ(system.shown_for(input), &balloon);
    EXPECT_EQ(system.shown_for(hint), nullptr);
    EXPECT_EQ(system.shown_for(a.control()), nullptr);
    speaker.reset();
    // The owner is gone but the overlay is not, so the answer must be null and not a stale
    // address.
    EXPECT_EQ(system.shown_for(balloon), nullptr);
    system.hide_overlay(input);
    EXPECT_EQ(system.shown_for(input), nullptr);
    // Shown again, over a control and then on top.
    system.show_overlay(hint, &button);
    EXPECT_EQ(system.shown_for(hint), &button);
    // Showing an overlay that is already up replaces its owner; with none given, the link to
    // button has to go.
    system.show_overlay(hint);
    EXPECT_EQ(system.shown_for(hint), nullptr);
    // The overlays are hidden while they still exist. input was hidden above, and hiding it again
    // is harmless.
    for (Control* overlay : {&balloon, &input, &hint}) system.hide_overlay(*overlay);
}

TEST_F(ScreenSystemTest, EachMessageBecomesItsEvents) {
    Screen a(&system, "root/a", "A");
    system.push_screen(&a);
    system.update();
    std::vector<std::string> seen;
    SystemProbe probe("p", &a.control());
    probe.on_handle = [&](events::Event& e) { seen.push_back(Describe(e)); };
    using namespace platform;
    // The cases run in order on one system, and later ones build on earlier ones. The second move
    // is measured from (10, 20), so going to (-3, 5) is a movement of -13, -15, and the presses
    // after it all report -3,5.
    const struct {
        // A wheel message carries its distance in the signed high half of wParam: 0xFF88 is 65416,
        // and 65416 - 65536 = -120.
        uint32_t message, wParam;
        // For a key press, bit 30 says that the key was already down, which makes the event a
        // repeat.
        int32_t lParam;
        // Listed in the order the probe must get them; an empty list means that the message
        // reaches it as no event at all.
        std::vector<std::string> events;
    } cases[] = {
        {WM_MOUSEMOVE, 0, At(10, 20), {"move 10,20 by 10,20"}},
        {WM_MOUSEMOVE, 0, At(-3, 5), {"move -3,5 by -13,-15"}},
        {WM_LBUTTONDOWN, 0, At(50, 50), {"select-press -3,5"}},  // the point of the last move
        {WM_LBUTTONUP, 0, 0, {"select-release"}},
        {WM_LBUTTONDBLCLK, 0, 0, {"select-press -3,5", "open"}},
        {WM_RBUTTONDOWN, 0, 0, {"context-press"}},
        {WM_RBUTTONUP, 0, 0, {"context-release"}},
        {WM_RBUTTONDBLCLK, 0, 0, {"context-press", "context-open"}},
        {WM_MBUTTONDOWN, 0, 0, {"middle-press"}},
        {WM_MBUTTONUP, 0, 0, {"middle-release"}},
        {WM_MBUTTONDBLCLK, 0, 0, {}},
        {WM_MOUSEWHEEL, 0xFF880000u, 0, {"wheel -120"}},
        {WM_MOUSEWHEEL, 120u << 16, 0, {"wheel 120"}},
        {WM_KEYDOWN, 65, 0, {"press 65 up"}},
        {WM_KEYDOWN, 65, 1 << 30, {"press 65 repeat down"}},
        {WM_CHAR, 'a', 0, {"char a"}},
        {WM_KEYUP, 65, 0, {"release 65 down"}},
        {WM_SYSKEYDOWN, 18, 0, {"press 18 up"}},
        {WM_SYSKEYUP, 18, 0, {"release 18 down"}},
        {WM_NCMOUSEMOVE, 0, At(300, 300), {}},
        {WM_MOUSEHOVER, 0, At(1, 1), {}},
        {WM_USER + 5, 0, 0, {}},
    };
    for (const auto& c : cases) {
        seen.clear();
        Send(c.message, c.wParam, c.lParam);
        EXPECT_EQ(seen, c.events) << std::hex << c.message;
    }
    EXPECT_EQ(system.input().cursor(), (Point{-3, 5}));  // the non-client move left it
    // The key was pressed twice, once as a repeat, and released once; a single release is enough.
    EXPECT_FALSE(system.input().is_key_down(65));
}

TEST_F(ScreenSystemTest, DeepestAndTopmostFirstAcrossScreensFromTheTop) {
    Screen a(&system, "root/a", "A"), b(&system, "root/a", "B");
    // The probes all cover the same square at the origin, where the cursor starts, so only depth
    // and stacking decide the order.
    SystemProbe parent("P", &a.control()), c1("C1", &parent), c2("C2", &parent), g("G", &c1);
    // H is hidden, Off is disabled and In sits inside Off, so none of the three names may turn up
    // in a trace.
    SystemProbe hidden("H", &parent), off("Off", &a.control()), inside("In", &off);
    hidden.hide();
    off.disable();
    SystemProbe top("T", &b.control());
    system.push_screen(&a);
    system.push_screen(&b);
    system.update();
    std::vector<Control*> handlers;
    parent.on_handle = [&](events::Event& e) { handlers.push_back(e.handler()); };
    // Nothing deeper answers: the top screen's root control takes the event, and every
    // collected control is still called.
    Send(platform::WM_LBUTTONDOWN);
    // b's root is no probe and writes nothing, but it takes the event after T, so the names that
    // follow are marked. C2 was added after C1 and so comes before it, and G comes before its
    // parent C1.
    EXPECT_EQ(Take(), "T C2(taken) G(taken) C1(taken) P(taken) ");
    EXPECT_EQ(handlers, std::vector<Control*>{&b.control()});
    // The first control to answer true is the handler.
    top.answer = true;
    Send(platform::WM_LBUTTONDOWN);
    EXPECT_EQ(Take(), "T C2(taken) G(taken) C1(taken) P(taken) ");
    EXPECT_EQ(handlers.back(), &top);
    // Under a screen that is neither modal nor covered by a modal one, the controls still get
    // the events they accept, after the top screen's.
    top.answer = false;
    b.control().disable();
    g.answer = true;
    Send(platform::WM_LBUTTONDOWN);
    // With b's root disabled, T is gone too. C2 and G see an event without a handler; G answers
    // true, so C1 and P get it as taken.
    EXPECT_EQ(Take(), "C2 G C1(taken) P(taken) ");
    EXPECT_EQ(handlers.back(), &g);
}

TEST_F(ScreenSystemTest, NoEventsWhileARequestWaits) {
    Screen a(&system, "root/a", "A"), b(&system, "root/a", "B");
    SystemProbe p("p", &a.control());
    system.push_screen(&a);
    system.update();
    system.push_screen(&b);
    // Both messages are dropped rather than queued: after the update only the new click reaches
    // the probe.
    Send(platform::WM_LBUTTONDOWN);
    Send(platform::WM_KEYDOWN, 32);
    EXPECT_EQ(Take(), "");
    EXPECT_TRUE(system.input().is_key_down(32));  // key states still follow
    system.update();
    Send(platform::WM_LBUTTONDOWN);
    EXPECT_EQ(Take(), "p(taken) ");  // B's root, above, took it first
}

// A motion that comes while a change of screens waits reaches no control then; once the change is
// made, the screens on top are told where the pointer rests, unmoved since.
TEST_F(ScreenSystemTest, AMotionWhileAChangeWaitsIsToldToTheScreensOnceChanged) {
    Screen a(&system, "root/a", "A"), b(&system, "root/a", "B");
    SystemProbe p("p", &b.control());
    std::vector<std::string> seen;
    p.on_handle = [&seen](events::Event& e) { seen.push_back(Describe(e)); };
    system.push_screen(&a);
    system.update();
    Send(platform::WM_MOUSEMOVE, 0, At(10, 20));
    manager.mPointerInWindow = true;  // as the engine has it once a motion came
    system.push_screen(&b);
    Send(platform::WM_MOUSEMOVE, 0, At(30, 40));
    EXPECT_TRUE(seen.empty());
    system.update();
    // The cursor itself moved to (30, 40) while the change waited, so the movement told now is 0,0
    // and not the 20,20 since the last delivered move.
    ASSERT_EQ(seen, (std::vector<std::string>{"move 30,40 by 0,0"}));
    system.update();
    EXPECT_EQ(seen.size(), 1u) << "told once";
}

TEST_F(ScreenSystemTest, AControlDestroyedByAnEarlierHandlerIsNotCalled) {
    Screen a(&system, "root/a", "A");
    system.push_screen(&a);
    system.update();
    auto later = std::make_unique<SystemProbe>("later", &a.control());
    SystemProbe first("first", &a.control());  // topmost: collected before `later`
    // The controls are collected before the first handler runs, so the dispatch has to notice that
    // one of them has died since. On the second click the pointer is already empty and the reset
    // does nothing.
    first.on_handle = [&](events::Event&) { later.reset(); };
    Send(platform::WM_LBUTTONDOWN);
    EXPECT_EQ(Take(), "first ");
    Send(platform::WM_LBUTTONDOWN);
    EXPECT_EQ(Take(), "first ");
}

TEST_F(ScreenSystemTest, EnterAndEscapeReachOnlyTheTopScreen) {
    Screen a(&system, "root/a", "A"), m(&system, "root/dialog", "M");
    system.push_screen(&a);
    system.update();
    system.push_modal_screen(&m);
    system.update();
    Send(platform::WM_KEYDOWN, ScreenControl::kEnterKey);
    Send(platform::WM_KEYDOWN, ScreenControl::kEscapeKey);
    // a would have written "A:enter" and "A:escape", so its silence shows that it got neither key.
    EXPECT_EQ(Take(), "M:enter M:escape ");
    // The modal screen is centred each time it comes on top.
    EXPECT_EQ(m.control().position(), (Point{300, 250}));
    EXPECT_TRUE(m.dim_shown());
}

TEST_F(ScreenSystemTest, ModalLayersFollowPushesPopsAndDestruction) {
    Screen a(&system, "root/a", "A");
    // Held by pointer so that it can be destroyed in the middle of the stack.
    auto b = std::make_unique<Screen>(&system, "root/dialog", "B");
    Screen c(&system, "root/dialog", "C");
    system.push_screen(&a);
    system.push_modal_screen(b.get());
    system.push_modal_screen(&c);
    system.update();
    // There is one record more than modal screens, because the ordinary screen a has one too.
    EXPECT_EQ(manager.mModalRecords.size(), 3u);
    EXPECT_EQ(system.modal_count(), 2);
    EXPECT_EQ(manager.mModalWidget, &c.control().widget());
    // B goes while covered: its layer and widget go with it, and the stack keeps a null entry.
    b.reset();
    EXPECT_EQ(manager.mModalRecords.size(), 2u);
    EXPECT_EQ(system.modal_count(), 1);
    system.pop_screen();
    system.update();
    // B was destroyed rather than popped, so only C reports a pop.
    EXPECT_EQ(Take(), "C:popped ");
    // A single pop is enough: the null entry that B left goes together with C.
    EXPECT_EQ(system.depth(), 1);
    EXPECT_EQ(manager.mModalWidget, &a.control().widget());
    EXPECT_EQ(manager.mModalRecords.size(), 1u);
    EXPECT_EQ(system.modal_count(), 0);
}

TEST_F(ScreenSystemTest, AModalScreenPushedAgainMovesUpWithOneLayer) {
    Screen a(&system, "root/a", "A"), b(&system, "root/dialog", "B"), c(&system, "root/dialog", "C");
    system.push_screen(&a);
    system.push_modal_screen(&b);
    system.push_modal_screen(&c);
    system.push_modal_screen(&b);
    system.update();
    // Four pushes leave three entries. The second push of b lifts it from under c, so the order is
    // a, c, b, and the pops below uncover c and then a.
    EXPECT_EQ(system.depth(), 3);
    EXPECT_EQ(system.modal_count(), 2);
    EXPECT_EQ(manager.mModalRecords.size(), 3u);
    EXPECT_EQ(manager.mModalWidget, &b.control().widget());
    system.pop_screen();
    system.update();
    EXPECT_EQ(manager.mModalWidget, &c.control().widget());
    EXPECT_EQ(system.modal_count(), 1);
    system.pop_screen();
    system.update();
    EXPECT_EQ(manager.mModalWidget, &a.control().widget());
    EXPECT_EQ(manager.mModalRecords.size(), 1u);
    EXPECT_EQ(system.modal_count(), 0);
}

TEST_F(ScreenSystemTest, AScreenThatDeletesItselfInItsOwnPopLeavesNoLayer) {
    Screen a(&system, "root/a", "A");
    // A bare new, because the screen ends its own life and must have no other owner.
    auto* logo = new Screen(&system, "root/a", "Logo");
    // Runs while update() is carrying out the pop, so the system must not use the screen after
    // telling it of its deactivation.
    logo->on_covered = [&] { delete logo; };
    system.push_screen(&a);
    system.push_screen(logo);
    system.update();
    system.pop_screen();
    system.update();
    EXPECT_EQ(system.depth(), 1);
    EXPECT_EQ(manager.mModalRecords.size(), 1u);
    EXPECT_EQ(manager.mModalWidget, &a.control().widget());
    EXPECT_TRUE(a.is_active());
}

TEST_F(ScreenSystemTest, DimAlphaShrinksAsModalScreensStack) {
    Screen a(&system, "root/a", "A");
    system.push_screen(&a);
    system.update();
    std::vector<std::unique_ptr<Screen>> dialogs;
    std::vector<uint32_t> alphas;
    for (int i = 0; i < 3; ++i) {
        dialogs.push_back(std::make_unique<Screen>(&system, "root/dialog", "D"));
        // The alpha is the top byte of the pixel. It is read before the push, when i modal screens
        // are already up.
        alphas.push_back(dialogs.back()->dim_image().GetPixels()[0] >> 24);
        system.push_modal_screen(dialogs.back().get());
        system.update();
    }
    // The values fit 128 / (i + 1) with the fraction cut off: 128, 64 and 42.
    EXPECT_EQ(alphas, (std::vector<uint32_t>{128, 64, 42}));
    Screen& d = *dialogs[0];
    // 0.5 * 255 = 127.5 becomes 128, or 0x80, so the level read back is 128 / 255, about 0.502,
    // and not exactly 0.5.
    d.set_dim_level(0.5f);
    EXPECT_EQ(d.dim_image().GetPixels()[0], 0x80000000u);
    EXPECT_FLOAT_EQ(d.dim_level(), 128.0f / 255.0f);
    d.set_dim_level(0);
    EXPECT_EQ(d.dim_image().GetPixels()[0], 0u);
    // Levels outside [0, 1] are held at the nearer end.
    const std::pair<float, uint32_t> clamped[] = {{1.2f, 0xFF000000u}, {2.0f, 0xFF000000u}, {-0.5f, 0u}};
    for (const auto& [level, pixel] : clamped) {
        // Without the limit, 1.2 * 255 = 306 would not fit into the alpha byte; cut to eight bits
        // it would be 50, a fainter dim instead of a full one.
        d.set_dim_level(level);
        EXPECT_EQ(d.dim_image().GetPixels()[0], pixel) << level;
        EXPECT_FLOAT_EQ(d.dim_level(), pixel ? 1.0f : 0.0f) << level;
    }
}

TEST_F(ScreenSystemTest, HoverPopsUpTheDeepestTooltipBesideWhatItExplains) {
    Screen a(&system, "root/a", "A");
    system.push_screen(&a);
    system.update();
    SystemProbe button("b", &a.control(), {100, 100}, {50, 20});
    auto tip = std::make_shared<SystemProbe>("tip");
    tip->set_size({60, 30});
    button.set_tooltip(tip);
    Send(platform::WM_MOUSEMOVE, 0, At(110, 105));
    Send(platform::WM_MOUSEHOVER, 0, At(110, 105));
    EXPECT_EQ(manager.mPopupWidget, &tip->widget());
    // Across, half the tooltip's width is taken from the cursor: 110 - 30 = 80. Up, it ends 2
    // pixels above the control: 100 - 30 - 2 = 68.
    EXPECT_EQ(tip->position(), (Point{80, 68}));
    // Leaving the tooltip's own rectangle closes it.
    Send(platform::WM_MOUSEMOVE, 0, At(400, 400));
    EXPECT_EQ(manager.mPopupWidget, nullptr);
    EXPECT_EQ(system.tooltip(), nullptr);
    // Centred on the cursor across, kept inside the window; above the control, below it where
    // the window's top leaves no room, over the cursor only where neither fits.
    const struct {
        // at and size give the control's rectangle. With its top at 10 there is no room above, so
        // the tooltip goes to 10 + 20 + 2 = 32. A cursor at x 795 would put it at 765, which is
        // held at 800 - 60 = 740. A control 580 high from the top leaves no room on either side,
        // so the tooltip ends at the cursor: 300 - 30 = 270.
        Point at, size, cursor, placed;
    } cases[] = {
        {{100, 100}, {50, 20}, {101, 101}, {71, 68}}, {{100, 10}, {50, 20}, {110, 15}, {80, 32}},
        {{10, 10}, {50, 20}, {12, 15}, {0, 32}},      {{760, 300}, {40, 20}, {795, 305}, {740, 268}},
        {{100, 0}, {50, 580}, {110, 300}, {80, 270}}, {{100, 10}, {50, 570}, {110, 12}, {80, 0}},
    };
    for (const auto& c : cases) {
        button.set_position(c.at);
        button.set_size(c.size);
        Send(platform::WM_MOUSEMOVE, 0, At(c.cursor.x, c.cursor.y));
        Send(platform::WM_MOUSEHOVER, 0, At(c.cursor.x, c.cursor.y));
        EXPECT_EQ(manager.mPopupWidget, &tip->widget());
        EXPECT_EQ(tip->position(), c.placed) << c.at.x << "," << c.at.y;
        // Away from the control and the tooltip of each case, so that the next case starts with
        // none showing.
        Send(platform::WM_MOUSEMOVE, 0, At(0, 599));
    }
    // A disabled control offers none.
    button.set_position({100, 100});
    button.set_size({50, 20});
    Send(platform::WM_NCMOUSEMOVE, 0, At(700, 5));
    button.disable();
    Send(platform::WM_MOUSEHOVER, 0, At(101, 101));
    EXPECT_EQ(manager.mPopupWidget, nullptr);
}

// A tooltip goes with what showed it: its screen leaving or covered by another, its control
// hidden, disabled or gone; the pointer need not move. A screen pushed and popped over another
// screen's control leaves that tooltip alone.
TEST_F(ScreenSystemTest, ATooltipGoesWithTheScreenOrControlThatShowedIt) {
    // Made anew for each case. button is declared last and so goes before the screen it sits on,
    // and it is a pointer so that a case can destroy it while its tooltip is up.
    struct Scene {
        explicit Scene(ScreenSystem* system)
            : a(system, "root/a", "A"), over(system, "root/dialog", "Over") {}
        Screen a;
        Screen over;
        std::unique_ptr<SystemProbe> button;
    };
    const struct {
        const char* name;
        // Applied while the tooltip is up. No mouse message follows, so the next update alone has
        // to find out that the tooltip must go.
        std::function<void(ScreenSystem&, Scene&)> change;
        bool stays;
    } cases[] = {
        {"the screen pops", [](ScreenSystem& s, Scene&) { s.pop_screen(); }, false},
        {"a screen covers it", [](ScreenSystem& s, Scene& c) { s.push_modal_screen(&c.over); }, false},
        {"the control hides", [](ScreenSystem&, Scene& c) { c.button->hide(); }, false},
        {"its parent is disabled", [](ScreenSystem&, Scene& c) { c.a.control().disable(); }, false},
        {"the control goes", [](ScreenSystem&, Scene& c) { c.button.reset(); }, false},
        {"nothing changes", [](ScreenSystem&, Scene&) {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenSystem screens{&manager, nullptr};
        Scene scene(&screens);
        screens.push_screen(&scene.a);
        screens.update();
        scene.button = std::make_unique<SystemProbe>("b", &scene.a.control(), Point{100, 100}, Point{50, 20});
        auto tip = std::make_shared<SystemProbe>("tip");
        tip->set_size({60, 30});
        scene.button->set_tooltip(tip);
        screens.dispatch_message(platform::WM_MOUSEMOVE, 0, At(110, 105));
        screens.dispatch_message(platform::WM_MOUSEHOVER, 0, At(110, 105));
        ASSERT_EQ(manager.mPopupWidget, &tip->widget());
        c.change(screens, scene);
        screens.update();
        EXPECT_EQ(manager.mPopupWidget, c.stays ? &tip->widget() : nullptr);
        EXPECT_EQ(screens.tooltip() != nullptr, c.stays);
        // The manager is shared by the cases and outlives them, so the screens are taken off it
        // before the scene and its system go.
        screens.clear_screens();
        screens.update();
    }
}

// Counts its updates and runs for a given number of them.
class CountingEffect : public PushScreenEffect {
public:
    using PushScreenEffect::PushScreenEffect;
    void start() override { system_trace += "start "; }
    // True means that the effect goes on: with a length of 2 the first update returns true, and
    // the second returns false and ends it.
    bool update() override { return ++updates < length; }
    int updates = 0;
    int length = 2;
};

TEST_F(ScreenSystemTest, APushEffectAdvancesOnlyAfterADrawnFrame) {
    Screen a(&system, "root/a", "A");
    CountingEffect effect(&a);
    a.effect = &effect;
    system.push_screen(&a);
    system.update();
    EXPECT_TRUE(effect.is_running());
    // The screen's own control stays hidden while the effect runs, which is why the probe put
    // inside it gets no click.
    EXPECT_FALSE(a.control().is_visible());
    SystemProbe inside("in", &a.control());
    Send(platform::WM_LBUTTONDOWN);
    EXPECT_EQ(Take(), "start ");  // the effect control takes the click; the screen is hidden
    system.update();
    // No frame has been painted since the effect started, so the update passes it by.
    EXPECT_EQ(effect.updates, 0);
    Plinth::MemoryImage image;
    // The size hardly matters: it counts only that a paint takes place, and the pixels are not
    // looked at.
    image.Allocate(10, 10);
    Plinth::Graphics g(&image);
    manager.PaintAllTo(g);
    system.update();
    EXPECT_EQ(effect.updates, 1);
    // One painted frame pays for one step, so a second update without another paint adds nothing.
    system.update();
    EXPECT_EQ(effect.updates, 1);
    manager.PaintAllTo(g);
    system.update();
    EXPECT_EQ(effect.updates, 2);
    EXPECT_FALSE(effect.is_running());
    EXPECT_TRUE(a.control().is_visible());
    Send(platform::WM_LBUTTONDOWN);
    EXPECT_EQ(Take(), "in ");
}

TEST_F(ScreenSystemTest, CoveringAScreenEndsItsEffectAndAScreenWithoutOneShowsAtOnce) {
    Screen a(&system, "root/a", "A"), b(&system, "root/a", "B");
    CountingEffect effect(&a);
    a.effect = &effect;
    system.push_screen(&a);
    system.update();
    system.push_screen(&b);
    system.update();
    // Nothing was painted in this test, so the effect did not run its length: being covered ended
    // it.
    EXPECT_FALSE(effect.is_running());
    // The effect had hidden the control, so ending it early must also show the control again, even
    // under another screen.
    EXPECT_TRUE(a.control().is_visible());
    EXPECT_TRUE(b.control().is_visible());
    EXPECT_FALSE(b.effect_running());
    // The screen was never pushed, yet its snapshot is as wide as the window. The throw at the end
    // is deliberate: shot and s are destroyed while the exception unwinds the stack, and it must
    // still come out as the same type.
    EXPECT_THROW(
        {
            Screen s(&system, "root/a", "S");
            std::unique_ptr<Plinth::MemoryImage> shot(snapshot_screen(s));
            EXPECT_EQ(shot->mWidth, 800);
            throw std::logic_error("done");
        },
        std::logic_error);
}

}  // namespace

namespace {

TEST(ScreenSystemLifetime, ScreensMayOutliveTheirSystem) {
    kandrel::test::QuietWidgetHost host;
    Plinth::WidgetManager manager(&host);
    set_screen_size({10, 10});
    // Held by pointers, so that the two can be destroyed in the opposite order to the fixture's,
    // the system first.
    auto system = std::make_unique<ScreenSystem>(&manager, nullptr);
    auto screen = std::make_unique<BasicScreen>(system.get(), "");
    system->push_screen(screen.get());
    system->update();
    // The screen is still on the stack at this point. Its link to the system has to be cleared, or
    // its own destruction would reach for an object that is gone.
    system.reset();
    EXPECT_EQ(screen->framework_system(), nullptr);
    screen.reset();  // nothing left to tell
    // The manager outlives both, so no widget of theirs may be left among its children.
    EXPECT_TRUE(manager.mChildren.empty());
}

}  // namespace
