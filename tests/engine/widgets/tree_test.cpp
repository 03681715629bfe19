/*
 * Checks the widget tree: which widgets a change marks dirty, how attaching, detaching and
 * destroying keep the links between parent, child and manager right, and how the update and paint
 * passes walk the tree. Both passes go through children in stacking order, parent before child,
 * and carry two flag sets, one for widgets below the modal one and one for the modal widget and
 * those after it. Calls land in the tree's shared log, which Take empties. Attaching marks widgets
 * dirty, so tests clear the flags or the log before the step they measure.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/graphics/Graphics.h"
#include "widget_test_support.h"

using namespace Plinth;
using namespace kandrel::test;

namespace {

// Joins the names of the dirty widgets in the order of the list, not of the stack: "bc" says that
// b and c are dirty and a is not.
std::string Dirty(std::initializer_list<LogWidget*> ws) {
    std::string s;
    for (auto* w : ws)
        if (w->mDirty) s += w->mName;
    return s;
}

// Writes the flag directly, so no invalidation spreads to siblings. The manager's own flag is left
// alone.
void Clean(std::initializer_list<LogWidget*> ws) {
    for (auto* w : ws) w->mDirty = false;
}

}  // namespace

TEST(WidgetTree, InvalidationFollowsOverlapCoverAndSeeThrough) {
    // The walk goes down from c and marks what overlaps it. It ends at a sibling that covers the
    // whole area, unless that sibling is see-through or marked as no cover. c spans 12 to 16,
    // within both b and a, so whether a is reached depends on b's flags.
    struct Case {
        const char* what;
        bool bSeeThrough, bNoCover, cSeeThrough, useFully;
        const char* expect;
    };
    // a (bottom, small), b (large, covers a), c (top, inside b). Invalidating c.
    const Case cases[] = {
        {"plain: nothing below is touched", false, false, false, false, "c"},
        {"fully: the opaque cover stops the walk", false, false, false, true, "bc"},
        {"fully: see-through cover does not stop it", true, false, false, true, "abc"},
        {"fully: no-cover sibling does not stop it", false, true, false, true, "abc"},
        {"plain on a see-through child walks as fully", false, false, true, false, "bc"},
        {"see-through child over a see-through cover", true, false, true, false, "abc"},
    };
    for (const Case& k : cases) {
        Tree t;
        LogWidget a(&t.log, "a", 10, 10, 20, 20), b(&t.log, "b", 0, 0, 100, 100),
            c(&t.log, "c", 12, 12, 5, 5);
        t.manager.AttachChild(&a);
        t.manager.AttachChild(&b);
        t.manager.AttachChild(&c);
        b.mSeeThrough = k.bSeeThrough;
        b.mNoCover = k.bNoCover;
        c.mSeeThrough = k.cSeeThrough;
        // The flags above are set first and the dirty marks wiped after, so what is dirty at the
        // end comes from the invalidation alone.
        Clean({&a, &b, &c});
        if (k.useFully)
            c.InvalidateFully();
        else
            c.Invalidate();
        EXPECT_EQ(Dirty({&a, &b, &c}), k.expect) << k.what;
    }
}

TEST(WidgetTree, PlainInvalidationRepaintsOverlappingSiblingsAbove) {
    Tree t;
    // a ends at 49 and b starts at 40; b ends at 89 and d starts at 80. d does not touch a, but
    // must be painted again over b once b is.
    LogWidget a(&t.log, "a", 0, 0, 50, 50), b(&t.log, "b", 40, 40, 50, 50), c(&t.log, "c", 200, 200, 10, 10),
        d(&t.log, "d", 80, 80, 10, 10);
    for (auto* w : {&a, &b, &c, &d}) t.manager.AttachChild(w);
    Clean({&a, &b, &c, &d});
    a.Invalidate();
    // b overlaps a, d overlaps b (chained), c is apart.
    EXPECT_EQ(Dirty({&a, &b, &c, &d}), "abd");
    // Already dirty: nothing more happens.
    b.mDirty = false;
    a.Invalidate();
    EXPECT_EQ(Dirty({&a, &b, &c, &d}), "ad");
    // The fully form still walks.
    a.InvalidateFully();
    EXPECT_EQ(Dirty({&a, &b, &c, &d}), "abd");
}

TEST(WidgetTree, SeeThroughChildInvalidatesWhatLiesBelow) {
    Tree t;
    LogWidget a(&t.log, "a", 0, 0, 50, 50), b(&t.log, "b", 10, 10, 10, 10);
    t.manager.AttachChild(&a);
    t.manager.AttachChild(&b);
    // Without this mark a would stay clean, as b would be taken to hide what is beneath it.
    b.mSeeThrough = true;
    Clean({&a, &b});
    b.Invalidate();
    EXPECT_EQ(Dirty({&a, &b}), "ab");
}

TEST(WidgetTree, CoverIsTestedOnTheVisiblePartOnly) {
    // The 100 x 100 screen cuts c from 70..129 to 70..99, which b covers with 60..99. Measured
    // whole, c would stick out of b and the walk would go on to a.
    Tree t(100, 100);
    // c pokes out of the screen; b covers all of c that is on screen.
    LogWidget a(&t.log, "a", 50, 50, 50, 50), b(&t.log, "b", 60, 60, 40, 40), c(&t.log, "c", 70, 70, 60, 60);
    for (auto* w : {&a, &b, &c}) t.manager.AttachChild(w);
    Clean({&a, &b, &c});
    c.InvalidateFully();
    EXPECT_EQ(Dirty({&a, &b, &c}), "bc");
}

TEST(WidgetTree, VisibilityAndBoundsInvalidateOnlyOnChange) {
    Tree t;
    LogWidget a(&t.log, "a", 0, 0, 50, 50), b(&t.log, "b", 10, 10, 10, 10);
    t.manager.AttachChild(&a);
    t.manager.AttachChild(&b);
    Clean({&a, &b});
    // These three calls repeat the state b already has, so they must not cause a repaint.
    b.SetVisible(true);
    b.SetBounds(10, 10, 10, 10);
    b.SetInactive(false);
    EXPECT_EQ(Dirty({&a, &b}), "");
    b.SetVisible(false);  // hidden: fully, so a repaints
    EXPECT_EQ(Dirty({&a, &b}), "ab");
    Clean({&a, &b});
    b.SetVisible(true);  // shown: plainly
    EXPECT_EQ(Dirty({&a, &b}), "b");
    Clean({&a, &b});
    // What lay under the old place has to be painted again to wipe b out, hence the full form
    // there. The new place needs just b and what is above it.
    b.MoveTo(200, 200);  // old area fully (a repaints), new area plainly
    EXPECT_EQ(Dirty({&a, &b}), "ab");
}

TEST(WidgetTree, AttachDetachAndReparent) {
    Tree t;
    LogWidget p(&t.log, "p", 0, 0, 100, 100), q(&t.log, "q", 0, 0, 100, 100), w(&t.log, "w", 1, 1, 5, 5);
    t.manager.AttachChild(&p);
    t.manager.AttachChild(&q);
    p.AttachChild(&w);
    EXPECT_EQ(w.mManager, &t.manager);
    EXPECT_EQ(w.mParent, &p);
    // Another parent: it leaves the first.
    q.AttachChild(&w);
    // A widget has one parent at a time, so attaching it elsewhere takes it out of the first child
    // list.
    EXPECT_FALSE(p.HasChild(&w));
    EXPECT_TRUE(q.HasChild(&w));
    EXPECT_EQ(w.mParent, &q);
    q.AttachChild(&w);  // again: nothing
    EXPECT_EQ(q.mChildren.size(), 1u);
    t.manager.DetachChild(&q);
    EXPECT_EQ(q.mManager, nullptr);
    EXPECT_EQ(w.mManager, nullptr);
    // Detaching q clears the manager throughout its subtree but keeps the subtree whole: w is
    // still q's child and can come back with it.
    EXPECT_EQ(w.mParent, &q);
    t.manager.DetachChild(&q);  // not a child: nothing
}

TEST(WidgetTree, DestroyedWidgetLeavesParentAndManager) {
    Tree t;
    LogWidget base(&t.log, "base", 0, 0, 100, 100);
    t.manager.AttachChild(&base);
    // Held on the heap so that it can be destroyed in mid-test, while its parent, its child and
    // the manager live on.
    auto w = std::make_unique<LogWidget>(&t.log, "w", 10, 10, 20, 20);
    LogWidget inner(&t.log, "inner", 0, 0, 5, 5);
    w->mAcceptsFocus = true;
    base.AttachChild(w.get());
    w->AttachChild(&inner);
    // 15,15 is 5,5 inside w, just past inner, which spans 0 to 4. The press therefore lands on w,
    // which becomes focus, holder and widget under the pointer.
    t.manager.HandlePointerDown(15, 15, 1);
    t.manager.PushModalLayerWithDefaults(w.get());
    // w keeps the focus and the hold, being the modal widget itself and not below it.
    EXPECT_EQ(t.manager.mFocusWidget, w.get());
    EXPECT_EQ(t.manager.mHeldWidget, w.get());
    w.reset();
    EXPECT_TRUE(base.mChildren.empty());
    EXPECT_EQ(t.manager.mFocusWidget, nullptr);
    EXPECT_EQ(t.manager.mHeldWidget, nullptr);
    EXPECT_EQ(t.manager.mOverWidget, nullptr);
    EXPECT_EQ(t.manager.mModalWidget, nullptr);
    // inner outlives its parent, so its links have to be cleared or they would point at freed
    // memory.
    EXPECT_EQ(inner.mParent, nullptr);
    EXPECT_EQ(inner.mManager, nullptr);
    // Input after the destruction reaches nothing stale.
    t.manager.HandlePointerUp(15, 15, 1);
    t.manager.HandlePointerMove(16, 16);
}

TEST(WidgetTree, DestroyedManagerClearsChildLinks) {
    Log log;
    LogWidget a(&log, "a", 0, 0, 10, 10), b(&log, "b", 0, 0, 5, 5);
    {
        // The manager lives in this inner scope and is destroyed before a and b, the reverse of
        // the usual order in these tests. The cast gives the null host a pointer type.
        WidgetManager m(static_cast<WidgetHost*>(nullptr));
        m.AttachChild(&a);
        a.AttachChild(&b);
    }
    EXPECT_EQ(a.mParent, nullptr);
    EXPECT_EQ(a.mManager, nullptr);
    EXPECT_EQ(b.mManager, nullptr);
    // The link between a and b does not involve the manager, so it survives.
    EXPECT_EQ(b.mParent, &a);
}

TEST(WidgetTree, DetachingDuringTheUpdatePassKeepsTheWalk) {
    struct Case {
        const char* what;
        // Each case shifts the child list under the running walk. When b detaches a, c moves from
        // index 2 to 1 and must not be skipped; when a detaches b, the walk must go on to c
        // without visiting b.
        int whoActs;   // index of the widget whose Tick acts
        int detached;  // index it detaches
        const char* expect;
    };
    const Case cases[] = {
        {"itself", 0, 0, "a Tick,b Tick,c Tick"},
        {"the next sibling", 0, 1, "a Tick,c Tick"},
        {"an earlier sibling", 1, 0, "a Tick,b Tick,c Tick"},
        {"the last one, itself", 2, 2, "a Tick,b Tick,c Tick"},
    };
    for (const Case& k : cases) {
        Tree t;
        LogWidget a(&t.log, "a"), b(&t.log, "b"), c(&t.log, "c");
        LogWidget* ws[] = {&a, &b, &c};
        for (auto* w : ws) t.manager.AttachChild(w);
        // Captures by reference are enough, since the hook runs within this round of the loop.
        ws[k.whoActs]->onTick = [&] { t.manager.DetachChild(ws[k.detached]); };
        t.Take();
        t.manager.UpdateTick();
        std::string got;
        for (auto& s : t.log) got += (got.empty() ? "" : ",") + s;
        EXPECT_EQ(got, k.expect) << k.what;
    }
}

TEST(WidgetTree, AWidgetReachedTwiceTicksOnce) {
    Tree t;
    LogWidget m(&t.log, "m"), a(&t.log, "a"), c(&t.log, "c");
    for (auto* w : {&m, &a, &c}) t.manager.AttachChild(w);
    // m has ticked; a moves it into c, which the pass reaches afterwards.
    a.onTick = [&] { c.AttachChild(&m); };
    t.Take();
    t.manager.UpdateTick();
    EXPECT_EQ(t.Take(), (Log{"m Tick", "a Tick", "c Tick"}));
    EXPECT_EQ(m.mParent, &c);
    a.onTick = nullptr;
    t.manager.UpdateTick();
    // m now lies under c, so the next pass reaches it there, after its new parent.
    EXPECT_EQ(t.Take(), (Log{"a Tick", "c Tick", "m Tick"}));
}

// A caller's flags are changed while the pass is inside a widget and must be put back even when an
// exception leaves it, or the siblings that follow would run with the wrong set.
TEST(WidgetTree, PassFlagsAreRestoredWhenATickOrPaintThrows) {
    Tree t;
    LogWidget a(&t.log, "a", 0, 0, 10, 10), b(&t.log, "b", 0, 0, 5, 5);
    t.manager.AttachChild(&a);
    a.AttachChild(&b);
    a.mAddMask = 2;
    a.mRemoveMask = 1;
    b.onTick = [] { throw std::runtime_error("tick"); };
    // Neither number has the bit that a adds, so a missing restore would show: 61 would become 63
    // and 13 would become 15.
    PassFlags f{61, 13, true};
    a.mRemoveMask = 0;
    // TickTree is called directly, without UpdateTick to advance the counter, so the test sets it.
    t.manager.mTickCounter = 5;
    EXPECT_THROW(a.TickTree(&f), std::runtime_error);
    EXPECT_EQ(f.mAtOrAboveModal, 61);
    EXPECT_EQ(f.mBelowModal, 13);

    // The same check for painting: the exception comes from b, one level below the widget that
    // changed the flags.
    b.throwOnPaint = true;
    RecordingImage img(10, 10);
    Graphics g(&img);
    EXPECT_THROW(a.PaintTree(&f, g), std::runtime_error);
    EXPECT_EQ(f.mAtOrAboveModal, 61);
    EXPECT_EQ(f.mBelowModal, 13);
}

TEST(WidgetTree, ModalWidgetSwitchesTheFlagSetForTheRestOfThePass) {
    Tree t;
    LogWidget below(&t.log, "below", 0, 0, 10, 10), modal(&t.log, "modal", 20, 0, 10, 10),
        above(&t.log, "above", 40, 0, 10, 10), inner(&t.log, "inner", 0, 0, 5, 5);
    t.manager.AttachChild(&below);
    below.AttachChild(&inner);
    t.manager.AttachChild(&modal);
    t.manager.AttachChild(&above);
    // The framework's layer: everything below repaints each update, no ticks below.
    t.manager.PushModalLayer(&modal, {2, 48 | 1});
    Clean({&below, &modal, &above, &inner});
    t.manager.mDirty = false;
    t.Take();
    t.manager.UpdateTick();
    // below and inner come first in the walk and use the below-modal set; from modal onwards the
    // other set applies, so above ticks although it is not modal.
    EXPECT_EQ(t.log, (Log{"modal Tick", "above Tick"}));
    // Marked by the pass itself through the added flag, without a tick.
    EXPECT_TRUE(below.mDirty);
    EXPECT_TRUE(inner.mDirty);
    EXPECT_FALSE(above.mDirty);
}

TEST(WidgetTree, PaintDirtyPaintsDirtyTopLevelSubtrees) {
    Tree t;
    RecordingImage screen(800, 600);
    t.manager.mTargetImage = &screen;
    LogWidget a(&t.log, "a", 0, 0, 10, 10), b(&t.log, "b", 100, 100, 10, 10),
        inner(&t.log, "inner", 0, 0, 5, 5), hidden(&t.log, "hidden", 300, 300, 5, 5);
    t.manager.AttachChild(&a);
    t.manager.AttachChild(&b);
    b.AttachChild(&inner);
    t.manager.AttachChild(&hidden);
    hidden.SetVisible(false);
    EXPECT_TRUE(t.manager.PaintDirty());
    // Attaching left these dirty, so the first pass paints them with no invalidation. hidden is
    // passed over.
    EXPECT_EQ(t.Take(), (Log{"a Paint", "b Paint", "inner Paint"}));
    EXPECT_FALSE(t.manager.PaintDirty());
    EXPECT_TRUE(t.Take().empty());
    inner.Invalidate();  // nested: the top-level ancestor repaints whole
    EXPECT_TRUE(t.manager.PaintDirty());
    EXPECT_EQ(t.Take(), (Log{"b Paint", "inner Paint"}));
    // A hidden widget keeps its mark, as the pass clears it just for what it paints.
    EXPECT_TRUE(hidden.mDirty);
    // The pass's graphics must not outlive the pass, so the pointer is null again.
    EXPECT_EQ(t.manager.mCurrentGraphics, nullptr);
}

// What a pass painted over is what the screen must show anew: the painted top-level widgets'
// bounds, cut to the screen and to the areas of the changes; a widget that does not clip may
// have drawn anywhere.
TEST(WidgetTree, PaintDirtyReportsTheAreaItPaintedOver) {
    Tree t;
    RecordingImage screen(800, 600);
    t.manager.mTargetImage = &screen;
    LogWidget a(&t.log, "a", 10, 20, 30, 40), b(&t.log, "b", 500, 300, 40, 20),
        inner(&t.log, "inner", 2, 2, 5, 5), edge(&t.log, "edge", 780, 590, 50, 50);
    t.manager.AttachChild(&a);
    t.manager.AttachChild(&b);
    a.AttachChild(&inner);
    t.manager.AttachChild(&edge);
    EXPECT_TRUE(t.manager.PaintDirty());
    // The union runs from a's corner to edge, cut at the screen: 10 to 800 across is 790 and 20 to
    // 600 down is 580.
    EXPECT_EQ(t.manager.PaintedArea(), Rect(10, 20, 790, 580));
    inner.Invalidate();
    EXPECT_TRUE(t.manager.PaintDirty());
    // All of a is painted, but the report is narrowed to the change: inner at 2,2 within a at
    // 10,20 gives 12,22.
    EXPECT_EQ(t.manager.PaintedArea(), Rect(12, 22, 5, 5));
    edge.Invalidate();
    b.Invalidate();
    EXPECT_TRUE(t.manager.PaintDirty());
    // One rectangle holds both changes: from b's corner at 500,300 to the screen's at 800,600.
    EXPECT_EQ(t.manager.PaintedArea(), Rect(500, 300, 300, 300));
    EXPECT_FALSE(t.manager.PaintDirty());
    EXPECT_TRUE(t.manager.PaintedArea().IsEmpty());
    b.mClips = false;
    b.Invalidate();
    EXPECT_TRUE(t.manager.PaintDirty());
    EXPECT_EQ(t.manager.PaintedArea(), Rect(0, 0, 800, 600));
    b.mClips = true;
    // Clipping can also be taken away through the pass flags, and counts the same as mClips being
    // false.
    b.mRemoveMask = PASS_CLIP;
    b.Invalidate();
    EXPECT_TRUE(t.manager.PaintDirty());
    EXPECT_EQ(t.manager.PaintedArea(), Rect(0, 0, 800, 600));
}

TEST(WidgetTree, PaintTreeTranslatesAndClipsChildren) {
    Tree t;
    RecordingImage screen(800, 600);
    struct Filler : Widget {
        void Paint(Graphics& g) override {
            g.SetColor(Color(1, 2, 3));
            // Draws past its bounds on all four sides, so the rectangle in the log is the clip and
            // not what was asked for.
            g.FillRect(-5, -5, 100, 100);
        }
    } outer, nested;
    outer.SetBounds(10, 20, 30, 40);
    nested.SetBounds(5, 5, 10, 10);
    t.manager.AttachChild(&outer);
    outer.AttachChild(&nested);
    Graphics g(&screen);
    t.manager.PaintAllTo(g);
    // Offsets add up: nested at 5,5 within outer at 10,20 lands on 15,25. Its clip is its own 10 x
    // 10, not its parent's larger area.
    EXPECT_EQ(screen.log, (std::vector<std::string>{"FillRect (10,20,30,40) #1.2.3.255 0",
                                                    "FillRect (15,25,10,10) #1.2.3.255 0"}));
}

TEST(WidgetTree, PlaceAboveRestacksAndCallsTheHook) {
    Tree t;
    struct Stack : LogWidget {
        using LogWidget::LogWidget;
        void OnStackingChanged() override { Add("Stacked"); }
    } a(&t.log, "a"), b(&t.log, "b"), c(&t.log, "c");
    for (auto* w : {&a, &b, &c}) t.manager.AttachChild(w);
    t.Take();
    // a is put directly above b, which in the list means right after it.
    t.manager.PlaceAbove(&a, &b);
    EXPECT_EQ(t.manager.mChildren, (WidgetContainer::ChildList{&b, &a, &c}));
    // With no reference widget, b goes to the very top, the end of the list. The hook runs on the
    // widget that moved, not on those that shifted to make room.
    t.manager.PlaceAbove(&b, nullptr);
    EXPECT_EQ(t.manager.mChildren, (WidgetContainer::ChildList{&a, &c, &b}));
    EXPECT_EQ(t.Take(), (Log{"a Stacked", "b Stacked"}));
}

TEST(WidgetBase, ColoursDigitsAndTextHelpers) {
    Widget w;
    w.SetColor(-1, Color(1, 2, 3));
    // A negative index is ignored; it must not grow the list.
    EXPECT_TRUE(w.mColors.empty());
    w.SetColor(2, Color(9, 9, 9));
    // Setting index 2 on an empty list makes three entries and fills the gap with opaque black,
    // also the answer for an index out of range.
    ASSERT_EQ(w.mColors.size(), 3u);
    EXPECT_EQ(w.mColors[0], Color(0, 0, 0, 255));
    EXPECT_EQ(w.GetColor(-3), Color(0, 0, 0, 255));
    EXPECT_EQ(w.GetColorOr(7, Color(5, 5, 5)), Color(5, 5, 5));

    // A negative number counts as one digit. 1000000000 is the largest power of ten an int can
    // hold, so the count may not multiply beyond it.
    const std::pair<int, int> digits[] = {{0, 1},         {9, 1},           {10, 2},         {-5, 1},
                                          {999999999, 9}, {1000000000, 10}, {2147483647, 10}};
    for (auto [v, n] : digits) EXPECT_EQ(w.CountDigits(v), n) << v;
}

TEST(WidgetBase, NumberStripDrawsOneCellPerDigit) {
    struct Case {
        int value;
        std::vector<std::string> expect;
    };
    Widget w;
    Image strip;
    // Ten cells of 10 pixels, one for each digit, so digit 5 is cut from x 50. The last argument
    // is the gap: 105 is drawn at 50, 62 and 74, in steps of 10 + 2. A negative value is painted
    // as 0.
    strip.mWidth = 100;
    strip.mHeight = 7;
    const Case cases[] = {
        {0, {"Blit 50,0 (0,0,10,7) #255.255.255.255 0"}},
        {105,
         {"Blit 50,0 (10,0,10,7) #255.255.255.255 0", "Blit 62,0 (0,0,10,7) #255.255.255.255 0",
          "Blit 74,0 (50,0,10,7) #255.255.255.255 0"}},
        {-7, {"Blit 50,0 (0,0,10,7) #255.255.255.255 0"}},
    };
    for (const Case& k : cases) {
        RecordingImage img(200, 20);
        Graphics g(&img);
        w.PaintNumberFromStrip(g, k.value, 50, 0, &strip, 2);
        EXPECT_EQ(img.log, k.expect) << k.value;
    }
    RecordingImage img(400, 20);
    Graphics g(&img);
    // Ten digits, the most an int can have, with no gap between them.
    w.PaintNumberFromStrip(g, 1234567890, 0, 0, &strip, 0);
    EXPECT_EQ(img.log.size(), 10u);
    EXPECT_EQ(img.log.front(), "Blit 0,0 (10,0,10,7) #255.255.255.255 0");
}

TEST(WidgetBase, ShadowedLineRectGrowsTowardsTheOffset) {
    FixedFont font(6, 8, 10);
    RecordingImage img(100, 100);
    Graphics g(&img);
    g.SetFont(&font);
    Widget w;
    w.mWidth = 100;
    Rect r;
    w.PaintCenteredTextLineShadowed(&r, g, 20, "abcd", Color(1, 1, 1), Color(0, 0, 0), {-2, -3});
    // Four letters of 6 make 24, centred in 100 at 38, and the top is 8 above the baseline at 20.
    // A shadow to the left and up moves the corner out by 2 and 3 and adds the same to the size.
    EXPECT_EQ(r, Rect(38 - 2, 20 - 3 - 8, 24 + 2, 10 + 3));
    w.PaintCenteredTextLineShadowed(&r, g, 20, "abcd", Color(1, 1, 1), Color(0, 0, 0), {2, 3});
    // A shadow to the right and down leaves the corner at 38,12 and adds to the size alone.
    EXPECT_EQ(r, Rect(38, 12, 26, 13));
    EXPECT_EQ(g.GetColor(), Color(1, 1, 1));
}

TEST(WidgetTree, FractionPassDirtyAllAndDetachAll) {
    Tree t;
    struct Frac : LogWidget {
        using LogWidget::LogWidget;
        void TickFraction(float f) override { Add("Fraction " + std::to_string(int(f * 100))); }
    };
    Frac a(&t.log, "a"), b(&t.log, "b");
    t.manager.AttachChild(&a);
    a.AttachChild(&b);
    // The fraction pass obeys the same flag as the update pass, so b is left out.
    b.mRemoveMask = PASS_UPDATE;
    t.Take();
    t.manager.UpdateFraction(0.25f);
    EXPECT_EQ(t.Take(), (Log{"a Fraction 25"}));

    a.mDirty = b.mDirty = false;
    t.manager.SetAllDirty();
    EXPECT_TRUE(a.mDirty && b.mDirty);

    // Both are on the heap because the call below deletes them; holder itself is on the stack and
    // is just emptied.
    auto* owned = new LogWidget(&t.log, "owned");
    auto* nested = new LogWidget(&t.log, "nested");
    LogWidget holder(&t.log, "holder");
    t.manager.AttachChild(&holder);
    holder.AttachChild(owned);
    owned->AttachChild(nested);
    holder.DetachAllChildren(true, true);  // deletes both, deepest first detached
    EXPECT_TRUE(holder.mChildren.empty());
    t.manager.DetachChild(&holder);
}

// A subtree joining the tree marks each of its containers that has children, however deep.
TEST(WidgetTree, AttachingASubtreeMarksItsInnerContainersDirty) {
    Tree t;
    LogWidget p(&t.log, "p"), q(&t.log, "q"), w(&t.log, "w"), x(&t.log, "x");
    t.manager.AttachChild(&p);
    // The subtree is put together before it has a manager and joins through q alone.
    w.AttachChild(&x);
    q.AttachChild(&w);
    Clean({&p, &q, &w, &x});
    p.AttachChild(&q);
    // x has no children and stays clean. p is dirty as the container that received the subtree.
    EXPECT_EQ(Dirty({&p, &q, &w, &x}), "pqw");
}

// A modal widget inside a container still switches the paint pass to the first flag set.
TEST(WidgetTree, ANestedModalWidgetLetsThePaintPassThroughFromItself) {
    Tree t;
    RecordingImage screen(800, 600);
    t.manager.mTargetImage = &screen;
    LogWidget c(&t.log, "c", 0, 0, 100, 100), before(&t.log, "before", 0, 0, 10, 10),
        modal(&t.log, "modal", 20, 0, 10, 10), after(&t.log, "after", 40, 0, 10, 10);
    t.manager.AttachChild(&c);
    c.AttachChild(&before);
    c.AttachChild(&modal);
    c.AttachChild(&after);
    t.manager.PushModalLayer(&modal, {0, PASS_DRAW});
    t.manager.SetAllDirty();
    t.Take();
    EXPECT_TRUE(t.manager.PaintDirty());
    // c is entered to reach its children although it may not draw itself. before still uses the
    // below-modal set, without drawing, and the switch happens at modal, in the middle of c's
    // children.
    EXPECT_EQ(t.Take(), (Log{"modal Paint", "after Paint"}));
}

// Widgets paint with quick stretching in 2-D and with smooth transforms in 3-D.
TEST(WidgetTree, PaintDirtyChoosesTheStretchAndTransformQuality) {
    for (bool threeD : {false, true}) {
        FakeHost images;
        images.threeD = threeD;
        Tree t;
        RecordingImage screen(800, 600);
        t.manager.mTargetImage = &screen;
        struct Probe : Widget {
            // The settings are read while painting, as the graphics belongs to the pass and is out
            // of reach afterwards.
            bool quick = false, smooth = false;
            void Paint(Graphics& g) override {
                quick = g.GetQuickStretch();
                smooth = g.GetSmoothTransforms();
            }
        } probe;
        probe.SetBounds(0, 0, 10, 10);
        t.manager.AttachChild(&probe);
        ASSERT_TRUE(t.manager.PaintDirty());
        EXPECT_EQ(probe.quick, !threeD);
        EXPECT_EQ(probe.smooth, threeD);
    }
}

// While the window is inactive its masks change the first set, and the below-modal set with it.
TEST(WidgetTree, WindowInactiveMasksApplyOnlyWhileTheWindowIsInactive) {
    Tree t;
    LogWidget a(&t.log, "a", 0, 0, 10, 10);
    t.manager.AttachChild(&a);
    t.manager.mWindowInactiveRemoveMask = PASS_UPDATE;
    t.manager.mWindowInactiveAddMask = PASS_INVALIDATE_EVERY_UPDATE;
    t.Take();
    a.mDirty = false;
    t.manager.UpdateTick();
    EXPECT_EQ(t.Take(), (Log{"a Tick"}));
    EXPECT_FALSE(a.mDirty);
    t.manager.OnWindowFocusLost();
    t.Take();
    t.manager.UpdateTick();
    EXPECT_TRUE(t.Take().empty());
    // Marked dirty although it did not tick: the added flag works apart from the removed one.
    EXPECT_TRUE(a.mDirty);
    PassFlags flags;
    t.manager.GetRootFlags(&flags);
    EXPECT_EQ(flags.mAtOrAboveModal, (t.manager.mDefaultFlags | PASS_INVALIDATE_EVERY_UPDATE) & ~PASS_UPDATE);
    // No layer was pushed, so nothing sets the two sets apart.
    EXPECT_EQ(flags.mBelowModal, flags.mAtOrAboveModal);
    t.manager.OnWindowFocusGained();
    t.Take();
    t.manager.UpdateTick();
    EXPECT_EQ(t.Take(), (Log{"a Tick"}));
}

// Each update advances the manager's counter by one; the manager is not ticked as a widget.
TEST(WidgetTree, EachUpdateAdvancesTheTickCounterByOne) {
    Tree t;
    LogWidget a(&t.log, "a");
    t.manager.AttachChild(&a);
    for (int i = 1; i <= 3; ++i) {
        t.manager.UpdateTick();
        EXPECT_EQ(t.manager.mTickCounter, i);
        // The counter goes up before the widgets tick; otherwise a would hold the number of the
        // pass before.
        EXPECT_EQ(a.mLastTickCount, i);
    }
}
