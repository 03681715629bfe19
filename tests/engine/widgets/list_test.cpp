/*
 * Tests list widgets alone, with a scrollbar, and linked into a chain through mNext and mPrev,
 * where each list is one column of a table. Changes made through one list of a chain, such as
 * adding, sorting, selecting, scrolling or highlighting, must show in the other, so the tests act
 * on one and read both. Selection and highlight are plain row indexes that don't follow a line
 * when rows move. Listener calls are written to a log as text, which lets a test check their order
 * along with their values.
 */
#include <gtest/gtest.h>

#include "engine/graphics/Graphics.h"
#include "engine/widgets/ListWidget.h"
#include "widget_test_support.h"

using namespace Plinth;
using namespace kandrel::test;

namespace {

// Writes each callback as one line; a change of highlight reads "hilite id old>new", with -1 for
// no line.
struct LogList : ListListener {
    Log* log;
    explicit LogList(Log* l) : log(l) {}
    void OnListLineClicked(int id, int line, int code) override {
        log->push_back("click " + std::to_string(id) + " " + std::to_string(line) + " " +
                       std::to_string(code));
    }
    void OnListDetached(int id) override { log->push_back("detached " + std::to_string(id)); }
    void OnListHiliteChanged(int id, int o, int n) override {
        log->push_back("hilite " + std::to_string(id) + " " + std::to_string(o) + ">" + std::to_string(n));
    }
};

std::vector<std::string> Lines(ListWidget& l) { return l.mLines; }

}  // namespace

TEST(List, SortedInsertion) {
    ListWidget l(1, nullptr, nullptr);
    l.AddLine("Alpha", false);
    l.AddLine("Gamma", false);
    // The order ignores case: "beta" goes between "Alpha" and "Gamma", whereas by character code
    // it would follow both. AddLine returns the index where the line landed.
    EXPECT_EQ(l.AddLine("beta", true), 1);
    EXPECT_EQ(l.AddLine("zeta", true), 3);
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"Alpha", "beta", "Gamma", "zeta"}));
}

TEST(List, SortKeysAndWidth) {
    struct Case {
        int width;
        bool ascending;
        std::vector<std::string> expect;
    };
    const Case cases[] = {
        {3, true, {"7", "12", "100"}},
        {0, true, {"100", "12", "7"}},
        {3, false, {"100", "12", "7"}},
    };
    for (const Case& k : cases) {
        ListWidget l(1, nullptr, nullptr);
        for (auto s : {"12", "100", "7"}) l.AddLine(s, false);
        // With a width of 3 the keys compare as if right-aligned, so 7 comes before 12 and 100.
        // With 0 they compare as plain text, and "100" leads because "0" sorts before "2".
        l.mSortKeyWidth = k.width;
        l.Sort(k.ascending);
        EXPECT_EQ(Lines(l), k.expect) << k.width << k.ascending;
    }
}

TEST(List, ChainSharesLinesSortingAndSelection) {
    ListWidget names(1, nullptr, nullptr), scores(2, nullptr, nullptr);
    // The link has to be set in both directions, because calls are made on either list and must
    // reach the other.
    names.mNext = &scores;
    scores.mPrev = &names;
    scores.mSortKeyWidth = 4;
    const std::pair<const char*, const char*> rows[] = {{"cat", "30"}, {"ant", "200"}, {"bee", "5"}};
    for (auto [n, s] : rows) {
        int i = names.AddLine(n, false);
        // AddLine on names has already made a row at this index in scores, so the score is set
        // there, not added; three rows at the end prove it.
        scores.SetLine(i, s);
    }
    EXPECT_EQ(Lines(scores).size(), 3u);
    names.SetSelection(0);  // cat
    EXPECT_EQ(scores.mSelection, 0);
    names.Sort(true);
    EXPECT_EQ(Lines(names), (std::vector<std::string>{"ant", "bee", "cat"}));
    EXPECT_EQ(Lines(scores), (std::vector<std::string>{"200", "5", "30"}));
    EXPECT_EQ(names.mSelection, 0);  // the index stays: now on ant
    EXPECT_EQ(scores.mSelection, 0);
    // By score first: the next list's key leads.
    names.mSortByNextFirst = true;
    names.Sort(true);
    EXPECT_EQ(Lines(names), (std::vector<std::string>{"bee", "cat", "ant"}));
    EXPECT_EQ(names.mSelection, 0);
    // The line is found by its text in scores, at row 1, and the colour must reach the same row of
    // names.
    scores.SetLineColor("30", Color(1, 2, 3));
    EXPECT_EQ(names.mLineColors[1], Color(1, 2, 3));
    names.RemoveAll();
    EXPECT_TRUE(scores.mLines.empty());
    EXPECT_EQ(scores.mSelection, -1);
}

TEST(List, InsertRemoveAndSortLeaveHighlightAndSelectionIndexes) {
    ListWidget l(1, nullptr, nullptr);
    for (auto s : {"b", "d", "f"}) l.AddLine(s, false);
    // Set directly, so no other call has a part in where the indexes start. From here on they must
    // stay at 1 and 2 whatever happens to the rows.
    l.mSelection = 1;  // d
    l.mHighlight = 2;  // f
    l.AddLine("a", true);
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"a", "b", "d", "f"}));
    EXPECT_EQ(l.mSelection, 1);  // now on b
    EXPECT_EQ(l.mHighlight, 2);
    l.RemoveLine(1);  // the selected line goes: the selection lands on the next one
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"a", "d", "f"}));
    EXPECT_EQ(l.mSelection, 1);
    EXPECT_EQ(l.mHighlight, 2);
    l.RemoveLine(2);  // the highlighted last line goes: its index stays past the end
    EXPECT_EQ(l.mHighlight, 2);
    // Indexes outside the list are ignored, below zero as well as past the end.
    l.RemoveLine(-1);
    l.RemoveLine(7);
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"a", "d"}));
    l.Sort(false);
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"d", "a"}));
    EXPECT_EQ(l.mSelection, 1);  // now on a
    EXPECT_EQ(l.mHighlight, 2);
}

TEST(List, PagesWithoutAFont) {
    ListWidget l(1, nullptr, nullptr);
    EXPECT_EQ(l.mLineHeight, -1);
    l.SetBounds(0, 0, 100, 100);
    // Without a font there is no line height to divide by, so the page falls back to one line and
    // pointer moves highlight nothing.
    EXPECT_EQ(l.mPageSize, 1.0);
    l.AddLine("x", false);
    l.OnPointerMove(10, 10);
    EXPECT_EQ(l.mHighlight, -1);
    FixedFont font(6, 8, 10);
    ListWidget f(2, &font, nullptr);
    f.SetBounds(0, 0, 100, 100);
    // (100 - 8) / 10 = 9.2: the page size leaves out 4 pixels at top and bottom and keeps the
    // fraction.
    EXPECT_DOUBLE_EQ(f.mPageSize, 9.2);
}

TEST(List, PointerHighlightClickWheelAndCursor) {
    Tree t;
    FixedFont font(6, 8, 10);
    LogList listener(&t.log);
    ListWidget l(4, &font, &listener);
    // List and scrollbar refer to each other: the bar reports to the list as its listener, and the
    // list reaches the bar through mScrollbar when the wheel turns.
    ScrollbarWidget bar(9, &l);
    l.mScrollbar = &bar;
    t.manager.AttachChild(&l);
    t.manager.AttachChild(&bar);
    l.SetBounds(0, 0, 100, 58);  // 5 lines per page
    bar.ResizeScrollbar(100, 0, 10, 58);
    for (int i = 0; i < 20; ++i) l.AddLine("line" + std::to_string(i), false);
    // Starts with the pointer outside the list and drops the setup's log entries, so the first
    // highlight below comes from -1.
    t.manager.HandlePointerMove(300, 300);
    t.Take();
    t.manager.HandlePointerMove(10, 2);  // 2 above the first row: still line 0
    t.manager.HandlePointerMove(10, 25);
    t.manager.HandlePointerDown(10, 25, -2);
    t.manager.HandlePointerUp(10, 25, -1);
    t.manager.HandlePointerMove(300, 300);
    EXPECT_EQ(t.Take(), (Log{"hilite 4 -1>0", "cursor 1", "hilite 4 0>2", "cursor 1", "click 4 2 -2",
                             "hilite 4 2>-1", "cursor 0"}));
    // Wheel turns go to the focused widget, so the list needs the focus first.
    t.manager.MoveFocusTo(&l);
    t.manager.HandleWheel(-1);
    EXPECT_EQ(bar.mValue, 5);
    EXPECT_EQ(l.mScrollPosition, 5);
    // Three steps back would go below the start; the bar is held at 0.
    t.manager.HandleWheel(3);
    EXPECT_EQ(bar.mValue, 0);
    t.manager.DetachChild(&l);
    EXPECT_EQ(t.Take().back(), "detached 4");
    t.manager.DetachChild(&bar);
}

TEST(List, PaintsRowsWithTheirColours) {
    FixedFont font(6, 8, 10);
    ListWidget l(1, &font, nullptr);
    l.mWidth = 100;
    l.mHeight = 48;
    // Set by hand because the size fields are written directly here; it matches (48 - 8) / 10.
    l.mPageSize = 4;
    for (auto s : {"a", "b", "c"}) l.AddLine(s, false);
    l.mSelection = 1;
    l.mHighlight = 2;
    RecordingImage img(100, 48);
    Graphics g(&img);
    l.Paint(g);
    ASSERT_EQ(font.calls.size(), 3u);
    EXPECT_EQ(font.calls[0].color, Color(0, 0, 0));
    EXPECT_EQ(font.calls[1].color, Color(255, 255, 255));
    EXPECT_EQ(font.calls[2].color, Color(0, 0, 192));
    // Row 1 starts at 4 + 10 = 14, with its baseline 8 lower. The selected row gets a filled bar
    // and white text, while the highlighted one changes only its text colour.
    EXPECT_EQ(font.calls[1].y, 14 + 8);
    EXPECT_EQ(img.log, (std::vector<std::string>{"FillRect (0,0,100,48) #255.255.255.255 0",
                                                 "FillRect (0,14,100,10) #0.0.128.255 0",
                                                 "Outline (0,0,99,47) #255.255.255.255"}));
}

TEST(List, StackingPlacesCompanionsAbove) {
    Tree t;
    ListWidget a(1, nullptr, nullptr), b(2, nullptr, nullptr);
    ScrollbarWidget bar(3, &a);
    a.mNext = &b;
    b.mPrev = &a;
    a.mScrollbar = &bar;
    LogWidget other(&t.log, "other");
    for (Widget* w : std::initializer_list<Widget*>{&a, &b, &bar, &other}) t.manager.AttachChild(w);
    // Moving a above other must bring its scrollbar and the next list along, directly above it, or
    // they could end up hidden behind other.
    t.manager.PlaceAbove(&a, &other);
    EXPECT_EQ(t.manager.mChildren, (WidgetContainer::ChildList{&other, &a, &bar, &b}));
    for (Widget* w : std::initializer_list<Widget*>{&a, &b, &bar, &other}) t.manager.DetachChild(w);
}

namespace {

TEST(List, OptimalWidthIsTheWidestLineAndSixteen) {
    FixedFont font(6, 8, 10);
    ListWidget l(1, &font, nullptr);
    for (auto s : {"abc", "abcde", "a"}) l.AddLine(s, false);
    EXPECT_EQ(l.GetOptimalWidth(), 5 * 6 + 16);
}

// A chain scrolls and highlights as one; the listener hears of a highlight only when it moves.
TEST(List, AChainScrollsAndHighlightsTogether) {
    Tree t;
    FixedFont font(6, 8, 10);
    // A log of its own keeps the tree's cursor entries out of the comparison.
    Log log;
    LogList listener(&log);
    ListWidget names(1, &font, &listener), scores(2, &font, &listener);
    names.mNext = &scores;
    scores.mPrev = &names;
    t.manager.AttachChild(&names);
    t.manager.AttachChild(&scores);
    names.SetBounds(0, 0, 100, 58);
    scores.SetBounds(100, 0, 100, 58);
    for (auto s : {"a", "b", "c"}) names.AddLine(s, false);
    names.OnScrollPositionChanged(0, 1.5);
    EXPECT_EQ(names.mScrollPosition, 1.5);
    EXPECT_EQ(scores.mScrollPosition, 1.5);
    // Scrolls back to the top, since the line numbers expected below count from an unscrolled
    // list.
    names.OnScrollPositionChanged(0, 0);
    t.manager.HandlePointerMove(10, 25);
    t.manager.HandlePointerMove(11, 26);  // the same line again: no news
    EXPECT_EQ(log, (Log{"hilite 1 -1>2", "hilite 2 -1>2"}));
    EXPECT_EQ(scores.mHighlight, 2);
    log.clear();
    // (50 - 4) / 10 gives row 4, but there are three lines, so the highlight is cleared in both
    // lists and each reports it under its own id.
    t.manager.HandlePointerMove(10, 50);    // below the lines
    t.manager.HandlePointerMove(300, 300);  // leaving with nothing highlighted: no news
    EXPECT_EQ(log, (Log{"hilite 1 2>-1", "hilite 2 2>-1"}));
    t.manager.DetachChild(&names);
    t.manager.DetachChild(&scores);
}

}  // namespace
