/*
 * Tests a stack of screens whose pushes and pops are only queued when requested and take effect in
 * update(). A subclassed system and subclassed screens write each hook they receive into one
 * shared text, so a test can compare the exact order of events. The cases cover several requests
 * in one step, modal screens, requests made from inside hooks, and screens destroyed while active,
 * covered or still waiting. Each step ends with the system's own update hook, after which the
 * active screens calculate.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "framework/screens/Screen.h"
#include "framework/screens/ScreenSystem.h"

namespace {

using zelvo::screens::Screen;
using zelvo::screens::ScreenSystem;

// All tests share this text, so the fixture clears it before each one.
std::string trace;

class System : public ScreenSystem {
public:
    void on_push_requested(Screen*) override { trace += "sys:push? "; }
    void on_push_modal_requested(Screen*) override { trace += "sys:modal? "; }
    void on_pop_requested() override { trace += "sys:pop? "; }
    void attach_screen(Screen*) override { trace += "sys:attach "; }
    void attach_modal_screen(Screen*) override { trace += "sys:attach-modal "; }
    void detach_top_screen() override { trace += "sys:detach "; }
    void detach_covered_screen(Screen*) override { trace += "sys:detach-covered "; }
    void on_updated() override { trace += "sys:updated "; }
};

// Writes every hook into the trace under its name.
class Probe : public Screen {
public:
    Probe(ScreenSystem* system, std::string name) : Screen(system), name(std::move(name)) {}
    void on_activate() override { trace += name + ":activate "; }
    void on_deactivate() override { trace += name + ":deactivate "; }
    void on_request_queued_uncovered() override { trace += name + ":uncovered "; }
    void on_activated() override {
        trace += name + ":activated ";
        // Lets a test act in the middle of update(), while the system is still working through its
        // queue.
        if (on_top) on_top();
    }
    void on_deactivated() override { trace += name + ":deactivated "; }
    void on_request_queued() override { trace += name + ":queued "; }
    void on_calculate() override { trace += name + ":calc "; }
    std::string name;
    std::function<void()> on_top;
};

class ScreenStackTest : public ::testing::Test {
protected:
    void SetUp() override { trace.clear(); }
    // Hands over the trace and empties it, so each comparison covers only the events since the
    // previous one.
    std::string Take() { return std::exchange(trace, std::string()); }
    // Lists the stack from bottom to top. A destroyed screen can leave an empty slot behind, shown
    // as "null". The cast holds because the tests push nothing but Probe objects.
    std::string Stack() const {
        std::string s;
        for (int i = 0; i < system.depth(); ++i) {
            auto* p = static_cast<Probe*>(system.screen_at(i));
            s += p ? p->name : "null";
            s += " ";
        }
        return s;
    }
    // As a fixture member the system outlives the screens local to a test, whose destruction still
    // reports to it.
    System system;
};

TEST_F(ScreenStackTest, TwoPushesInOneStepApplyInQueueOrder) {
    Probe a(&system, "A"), b(&system, "B");
    system.push_screen(&a);
    system.push_screen(&b);
    EXPECT_TRUE(system.empty());
    EXPECT_EQ(Take(), "sys:push? sys:push? ");
    system.update();
    EXPECT_EQ(Stack(), "A B ");
    // A is brought up completely and then taken down again before B is attached, although both
    // requests are applied in one step. Only B, the active top, calculates.
    EXPECT_EQ(
        Take(),
        "sys:attach A:activated A:activate A:deactivate A:deactivated sys:attach B:activated B:activate "
        "sys:updated B:calc ");
    EXPECT_FALSE(a.is_active());
    EXPECT_TRUE(b.is_active());
    // An empty queue still updates and calculates.
    system.update();
    EXPECT_EQ(Take(), "sys:updated B:calc ");
}

TEST_F(ScreenStackTest, AModalPushLeavesTheScreenBelowActive) {
    Probe a(&system, "A"), m(&system, "M");
    system.push_screen(&a);
    system.update();
    Take();
    system.push_modal_screen(&m);
    // Making a request already notifies the current top, before anything on the stack changes.
    EXPECT_EQ(Take(), "sys:modal? A:uncovered A:queued ");
    system.update();
    // Under a modal screen A gets only the "deactivated" hook, not "deactivate", and goes on
    // calculating, before M. When M leaves, A likewise gets "activated" without "activate".
    EXPECT_EQ(Take(), "A:deactivated sys:attach-modal M:activated M:activate sys:updated A:calc M:calc ");
    EXPECT_TRUE(m.is_modal());
    // Requests queued on a modal top do not call its uncovered hook.
    system.pop_screen();
    EXPECT_EQ(Take(), "sys:pop? M:queued ");
    system.update();
    EXPECT_EQ(Take(), "M:deactivate M:deactivated sys:detach A:activated sys:updated A:calc ");
    // Being modal is kept after the screen has left the stack.
    EXPECT_TRUE(m.is_modal());
}

TEST_F(ScreenStackTest, RequestsQueuedWhileApplyingWaitForTheNextStep) {
    Probe a(&system, "A"), b(&system, "B");
    a.on_top = [&] {
        // A already counts in the depth when its activated hook runs, so a depth of 1 means it
        // stands alone. The condition keeps a later activation above other screens from pushing B
        // again.
        if (system.depth() == 1) system.push_screen(&b);
    };
    system.push_screen(&a);
    system.update();
    // update() applies only the requests present when it began, so B waits for the next call. This
    // keeps hooks that make requests from prolonging a step.
    EXPECT_EQ(Stack(), "A ");
    EXPECT_FALSE(system.requests_empty());
    system.update();
    EXPECT_EQ(Stack(), "A B ");
}

TEST_F(ScreenStackTest, PopAllThenPushLeavesOnlyTheNewScreen) {
    Probe a(&system, "A"), b(&system, "B"), c(&system, "C");
    system.push_screen(&a);
    system.push_screen(&b);
    system.update();
    Take();
    system.clear_screens();
    // Clearing is queued like other requests, but it notifies the top only through its queued
    // hook, and the system gets no request hook.
    EXPECT_EQ(Take(), "B:queued ");
    system.push_screen(&c);
    system.update();
    EXPECT_EQ(Stack(), "C ");
    EXPECT_FALSE(a.is_active());
    EXPECT_TRUE(c.is_active());
    // Pushing a screen already on the stack moves it to the top.
    system.push_screen(&a);
    system.push_screen(&c);
    // The stack holds C at first. A goes above it, then the second push lifts C from below instead
    // of adding it twice, giving A C.
    system.update();
    EXPECT_EQ(Stack(), "A C ");
}

TEST_F(ScreenStackTest, APopNamesTheScreenThatWasOnTop) {
    Probe a(&system, "A"), b(&system, "B"), logo(&system, "Logo");
    system.push_screen(&a);
    system.push_screen(&logo);
    system.update();
    Take();
    // The logo pushes its successor and then pops itself: the successor stays.
    system.push_screen(&b);
    // The pop remembers Logo, the top at the time of the request, and not whichever screen is on
    // top when the request is applied.
    system.pop_screen();
    EXPECT_EQ(Take(), "sys:push? Logo:uncovered Logo:queued sys:pop? Logo:uncovered Logo:queued ");
    system.update();
    EXPECT_EQ(Stack(), "A B ");
    // B is already above Logo when the pop is applied, so Logo leaves through the covered detach.
    // Its own deactivation ran earlier, at B's push, and is not repeated.
    EXPECT_EQ(
        Take(),
        "Logo:deactivate Logo:deactivated sys:attach B:activated B:activate sys:detach-covered sys:updated "
        "B:calc ");
    // A pop of a screen already gone does nothing; a pop on an empty stack neither.
    system.pop_screen();
    // Both pops name B because nothing is applied between them. The second finds B gone and leaves
    // A alone.
    system.pop_screen();
    system.update();
    EXPECT_EQ(Stack(), "A ");
    system.pop_screen();
    system.update();
    system.pop_screen();
    system.update();
    EXPECT_TRUE(system.empty());
}

// A screen and the one under it leave in one step when the second pop names the lower one;
// a second plain pop would name the same top and do nothing more.
TEST_F(ScreenStackTest, ANamedPopTakesTheScreenUnderTheTopInTheSameStep) {
    Probe a(&system, "A"), map(&system, "Map"), level(&system, "Level");
    for (Probe* p : {&a, &map, &level}) system.push_screen(p);
    system.update();
    Take();
    system.pop_screen();
    // The map must be named, since Level is still the top until update() runs.
    system.pop_screen(&map);
    system.update();
    EXPECT_EQ(Stack(), "A ");
    // Map is uncovered and activated for a moment before its own pop takes it down, so its hooks
    // must cope with being active within a single step.
    EXPECT_EQ(
        Take(),
        "sys:pop? Level:uncovered Level:queued sys:pop? Level:uncovered Level:queued Level:deactivate "
        "Level:deactivated sys:detach Map:activated Map:activate Map:deactivate Map:deactivated sys:detach "
        "A:activated A:activate sys:updated A:calc ");

    // Named while covered, it leaves from under the top, which stays.
    system.push_screen(&map);
    system.push_screen(&level);
    system.update();
    system.pop_screen(&map);
    system.update();
    EXPECT_EQ(Stack(), "A Level ");
    // A named screen already gone changes nothing.
    system.pop_screen(&map);
    system.update();
    EXPECT_EQ(Stack(), "A Level ");
}

TEST_F(ScreenStackTest, DestroyingTheActiveTopQueuesOnePop) {
    Probe a(&system, "A");
    auto b = std::make_unique<Probe>(&system, "B");
    system.push_screen(&a);
    system.push_screen(b.get());
    system.update();
    Take();
    b.reset();
    // Destroying the screen queues its pop without calling any of B's hooks, since the object is
    // going away.
    EXPECT_EQ(Take(), "sys:pop? ");
    // The slot stays, as null, until the next update, so code that walks the stack must expect
    // null entries.
    EXPECT_EQ(Stack(), "A null ");
    system.update();
    EXPECT_EQ(Stack(), "A ");
    EXPECT_EQ(Take(), "sys:detach A:activated A:activate sys:updated A:calc ");

    // With a pop waiting, destruction queues nothing more.
    auto c = std::make_unique<Probe>(&system, "C");
    system.push_screen(c.get());
    system.update();
    system.pop_screen();
    Take();
    c.reset();
    // The pop already waiting will clear the slot. A second one would be superfluous, so even the
    // system's request hook stays silent.
    EXPECT_EQ(Take(), "");
    system.update();
    EXPECT_EQ(Stack(), "A ");
}

TEST_F(ScreenStackTest, ADestroyedCoveredScreenIsPoppedWithTheScreenAboveIt) {
    Probe a(&system, "A"), c(&system, "C");
    auto b = std::make_unique<Probe>(&system, "B");
    system.push_screen(&a);
    system.push_screen(b.get());
    system.push_screen(&c);
    system.update();
    b.reset();
    EXPECT_EQ(Stack(), "A null C ");
    Take();
    system.pop_screen();
    system.update();
    EXPECT_EQ(Stack(), "A ");
    // One pop yields two detaches: C first, then the empty slot that B left beneath it. Only after
    // that is A activated, so an empty slot never ends up on top.
    EXPECT_EQ(Take(),
              "sys:pop? C:uncovered C:queued C:deactivate C:deactivated sys:detach sys:detach "
              "A:activated A:activate sys:updated A:calc ");
}

TEST_F(ScreenStackTest, ADestroyedScreenTakesItsWaitingRequestsWithIt) {
    Probe a(&system, "A");
    auto b = std::make_unique<Probe>(&system, "B");
    system.push_screen(b.get());
    system.push_screen(&a);
    // B's push is still queued here. It has to disappear with B, or update() would work with a
    // destroyed screen.
    b.reset();
    system.update();
    EXPECT_EQ(Stack(), "A ");

    // A screen destroyed by a hook while its own push is being applied later in the same step.
    auto c = std::make_unique<Probe>(&system, "C");
    a.on_top = nullptr;
    Probe d(&system, "D");
    // D's activation destroys C while C's push is still to come in the batch being applied, so
    // that batch has to drop it as well, not just the queue of new requests.
    d.on_top = [&] { c.reset(); };
    system.push_screen(&d);
    system.push_screen(c.get());
    system.update();
    EXPECT_EQ(Stack(), "A D ");
}

TEST_F(ScreenStackTest, ScreensMayOutliveTheirSystem) {
    auto own = std::make_unique<System>();
    auto s = std::make_unique<Probe>(own.get(), "S");
    own->push_screen(s.get());
    own->update();
    own.reset();
    // The system clears the back pointer of its screens when it goes, so a screen destroyed later
    // does not call into it.
    EXPECT_EQ(s->system(), nullptr);
    s.reset();  // no system left to tell
}

}  // namespace
