/*
 * Drives an edit field and a slider with simulated keys, characters and pointer events, then
 * compares their fields, the host's clipboard and cursor log, and recorded drawing with expected
 * values. EditRig holds the tree, the listener and the field; its helpers turn text and key
 * presses into manager calls, so input reaches the field through focus and held-key state. SetUp()
 * has to come first, since it attaches the field and gives it the focus. Expected positions follow
 * from a font 6 pixels wide and 10 high with its baseline at 8, and from a text margin of 4
 * pixels.
 */
#include <gtest/gtest.h>

#include "engine/graphics/Graphics.h"
#include "engine/widgets/EditWidget.h"
#include "engine/widgets/Slider.h"
#include "widget_test_support.h"

using namespace Plinth;
using namespace kandrel::test;

namespace {

// Records commits and lets a test switch on one kind of refusal at a time: allowChars answers for
// a single character, refuseText for the whole resulting text. The default "(none)" is a text
// these tests don't enter, so AllowText accepts what they type until a test changes it.
struct Filter : EditListener {
    std::vector<std::string> committed;
    bool allowChars = true;
    std::string refuseText = "(none)";
    void OnTextCommitted(int, const std::string& t) override { committed.push_back(t); }
    bool AllowChar(int, char) override { return allowChars; }
    bool AllowText(int, const std::string& t) override { return t != refuseText; }
};

// Kept apart from the gtest fixture so that the scenario table can build a new rig for each case.
// A rig made directly needs an explicit SetUp() call; the Edit fixture gets its call from gtest.
struct EditRig {
    Tree t;
    Filter filter;
    EditWidget edit{3, &filter};
    FixedFont font{6, 8, 10};
    virtual void SetUp() {
        edit.SetFont(font);
        edit.SetBounds(0, 0, 200, 20);
        t.manager.AttachChild(&edit);
        t.manager.MoveFocusTo(&edit);
    }
    void Type(const std::string& s) {
        for (char c : s) t.manager.HandleChar(c);
    }
    void Key(int vk) {
        t.manager.HandleKeyDown(vk);
        t.manager.HandleKeyUp(vk);
    }
    // Sends the control character while key 17 is down, as a keyboard would: 26 is undo, 3 copy,
    // 24 cut and 22 paste.
    void Ctrl(char c) {
        t.manager.HandleKeyDown(17);
        t.manager.HandleChar(c);
        t.manager.HandleKeyUp(17);
    }
    // Key 16 must still be down when vk arrives, because the held key is what makes a caret move
    // extend the selection. Releasing it afterwards keeps later keys plain.
    void Shifted(int vk) {
        t.manager.HandleKeyDown(16);
        Key(vk);
        t.manager.HandleKeyUp(16);
    }
    // Packs the three values into one string, so a failed comparison shows them together. An
    // anchor of -1 means no selection; "hello|2|0" has "he" selected with the caret at its right
    // end.
    std::string State() {
        return edit.mText + "|" + std::to_string(edit.mCaret) + "|" + std::to_string(edit.mAnchor);
    }
    virtual ~EditRig() = default;
};

struct Edit : ::testing::Test, EditRig {
    // Both bases have a virtual SetUp(), so this overrides the two of them and hands gtest's call
    // on to the rig.
    void SetUp() override { EditRig::SetUp(); }
};

}  // namespace

TEST(EditKeys, Scenarios) {
    struct Case {
        const char* what;
        std::function<void(EditRig&)> run;
        const char* expect;  // text|caret|anchor
    };
    const Case cases[] = {
        {"typing then undo removes the run; undo again redoes",
         [](EditRig& e) {
             e.Type("abc");
             e.Ctrl(26);
         },
         "|0|-1"},
        {"undo twice",
         [](EditRig& e) {
             e.Type("abc");
             e.Ctrl(26);
             // Undo swaps between two states: the first call empties the field, the second brings
             // "abc" back with the caret at 3.
             e.Ctrl(26);
         },
         "abc|3|-1"},
        {"backspace at 0 changes nothing and keeps the undo step",
         [](EditRig& e) {
             e.Type("ab");
             e.Key(36);
             // The caret is at 0, so there is nothing to delete. If this key recorded a step of
             // its own, the undo below would leave "ab" instead of an empty field.
             e.Key(8);
             e.Ctrl(26);
         },
         "|0|-1"},
        {"a run of backspaces is one undo step",
         [](EditRig& e) {
             e.edit.SetText("abcd", true);
             e.Key(35);
             // Three deletions leave "a"; a single undo has to bring back the three characters and
             // the caret at 4.
             e.Key(8);
             e.Key(8);
             e.Key(8);
             e.Ctrl(26);
         },
         "abcd|4|-1"},
        {"typing after SetText records a step",
         [](EditRig& e) {
             e.edit.SetText("xy", true);
             e.Key(35);
             e.Type("z");
             e.Ctrl(26);
         },
         "xy|2|-1"},
        {"a caret moved away and back continues the run",
         [](EditRig& e) {
             e.Type("ab");
             // The caret goes 2, 1, 2, 0, 2 and ends where typing stopped, so "c" joins the run
             // and one undo clears the whole of "abc".
             e.Key(37);
             e.Key(39);
             e.Key(36);
             e.Key(35);
             e.Type("c");
             e.Ctrl(26);
         },
         "|0|-1"},
        {"a click and a drag ending where the run stopped continue it",
         [](EditRig& e) {
             e.Type("ab");
             // x = 2 lies left of the text and gives index 0; x = 100 lies past it and gives 2, so
             // the drag selects "ab". End then drops the selection, otherwise "c" would replace
             // the text instead of continuing it.
             e.t.manager.HandlePointerDown(2, 5, 1);
             e.t.manager.HandlePointerMove(100, 5);
             e.t.manager.HandlePointerUp(100, 5, 1);
             e.Key(35);
             e.Type("c");
             e.Ctrl(26);
         },
         "|0|-1"},
        {"typing elsewhere starts a new step",
         [](EditRig& e) {
             e.Type("ab");
             e.Key(36);
             // The run stopped at 2 and the caret is now at 0, so "x" opens a new step. Undo takes
             // just that character out of "xab".
             e.Type("x");
             e.Ctrl(26);
         },
         "ab|0|-1"},
        {"typing after an undo and a click records a step",
         [](EditRig& e) {
             e.Type("ab");
             e.Ctrl(26);
             // This second undo restores "ab". The click then puts the caret at 0 and "q" makes
             // "qab"; the last undo must remove "q" alone and not swap back to the empty field.
             e.Ctrl(26);
             e.t.manager.HandlePointerDown(2, 5, 1);
             e.t.manager.HandlePointerUp(2, 5, 1);
             e.Type("q");
             e.Ctrl(26);
         },
         "ab|0|-1"},
        {"delete at the caret",
         [](EditRig& e) {
             e.Type("abc");
             e.Key(36);
             e.Key(46);
         },
         "bc|0|-1"},
        {"shift+home selects, a typed char replaces",
         [](EditRig& e) {
             e.Type("abc");
             e.Shifted(36);
             e.Type("x");
         },
         "x|1|-1"},
        {"left with a selection goes to its left end",
         [](EditRig& e) {
             e.Type("abc");
             e.Shifted(37);
             e.Shifted(37);
             // Two shifted moves leave the caret at 1 and the anchor at 3. A plain Left collapses
             // the selection to 1 and doesn't step on to 0.
             e.Key(37);
         },
         "abc|1|-1"},
        {"ctrl+left jumps words",
         [](EditRig& e) {
             e.Type("ab cd");
             e.t.manager.HandleKeyDown(17);
             e.Key(37);
             e.t.manager.HandleKeyUp(17);
         },
         "ab cd|3|-1"},
        {"control and upper-half characters are refused",
         [](EditRig& e) { e.Type(std::string("a\x01\x80\xbf", 4)); }, "a|1|-1"},
        {"refused whole text is rolled back",
         [](EditRig& e) {
             // "a" is accepted, "ab" is refused and falls back to "a", then "c" makes "ac". The
             // caret must be rolled back with the text, or it would not end at 2.
             e.filter.refuseText = "ab";
             e.Type("abc");
         },
         "ac|2|-1"},
        {"maximum characters",
         [](EditRig& e) {
             e.edit.mMaxChars = 2;
             e.Type("abc");
         },
         "ab|2|-1"},
        {"pixel width limit",
         [](EditRig& e) {
             // Three characters take 18 pixels and fit; a fourth would need 24.
             e.edit.mMaxPixelWidth = 20;
             e.Type("abcd");
         },
         "abc|3|-1"},
    };
    for (const Case& k : cases) {
        // A new rig per case keeps undo history, limits and listener settings from leaking into
        // the next one.
        EditRig e;
        e.SetUp();
        k.run(e);
        EXPECT_EQ(e.State(), k.expect) << k.what;
        e.t.manager.DetachChild(&e.edit);
    }
}

TEST_F(Edit, CharacterClasses) {
    filter.allowChars = false;
    // These characters go in although the listener refuses every character, so its answer doesn't
    // count for them.
    Type(std::string("a~", 2));
    Type(std::string("\xe0", 1));  // 192..255 asks the listener
    EXPECT_EQ(edit.mText, "a~");
    filter.allowChars = true;
    Type(std::string("\xe0", 1));
    EXPECT_EQ(edit.mText, "a~\xe0");
}

TEST_F(Edit, ClipboardCopyCutPaste) {
    Type("hello");
    Key(36);
    Shifted(39);
    Shifted(39);
    Ctrl(3);
    EXPECT_EQ(t.host.clipboard, "he");
    EXPECT_EQ(State(), "hello|2|0");  // copy keeps the selection
    Ctrl(24);
    EXPECT_EQ(State(), "llo|0|-1");
    // Paste takes the text up to the line break, so "XY" goes in and "ZZ" is dropped. The undo
    // below removes the paste but not the cut before it.
    t.host.clipboard = "XY\r\nZZ";
    Ctrl(22);
    EXPECT_EQ(State(), "XYllo|2|-1");
    Ctrl(26);
    EXPECT_EQ(edit.mText, "llo");
}

TEST_F(Edit, PasteHonoursTheLimitAndPasswordCopiesStars) {
    edit.mMaxChars = 5;
    t.host.clipboard = "0123456789";
    // A paste that is too long is cut to the room left, not refused: 5 of the 10 characters go in.
    Ctrl(22);
    EXPECT_EQ(State(), "01234|5|-1");
    edit.mPasswordChar = '*';
    Key(36);
    Shifted(35);
    // Copying from a password field must not reveal the text, so the clipboard gets one mask
    // character for each of the five selected.
    Ctrl(3);
    EXPECT_EQ(t.host.clipboard, "*****");
}

TEST_F(Edit, EnterCommits) {
    Type("go");
    Key(13);
    EXPECT_EQ(filter.committed, (std::vector<std::string>{"go"}));
}

TEST_F(Edit, DoubleClickSelectsTheWord) {
    edit.SetText("hello_world more", true);
    // Character 5 lies at 4 + 30.
    t.manager.HandlePointerDown(38, 5, 1);
    t.manager.HandlePointerUp(38, 5, 1);
    // The last argument, 2, makes this press a double click. The underscore counts as part of the
    // word, so the selection runs from 0 to the space at 11, and the release must leave it alone.
    t.manager.HandlePointerDown(38, 5, 2);
    EXPECT_EQ(edit.mAnchor, 0);
    EXPECT_EQ(edit.mCaret, 11);
    t.manager.HandlePointerUp(38, 5, 1);
    EXPECT_EQ(edit.mAnchor, 0);
}

TEST_F(Edit, CharIndexAndDragSelection) {
    edit.SetText("abcdef", true);
    // Middles of the 6-pixel cells plus 5: 8, 14, 20, ...
    const std::pair<int, int> cases[] = {{0, 0}, {7, 0}, {8, 1}, {13, 1}, {14, 2}, {100, 6}};
    for (auto [x, idx] : cases) EXPECT_EQ(edit.GetCharIndexAt(x, 0), idx) << x;
    // x = 8 sets the anchor at 1 and x = 20 moves the caret to 3.
    t.manager.HandlePointerDown(8, 5, 1);
    t.manager.HandlePointerMove(20, 5);
    t.manager.HandlePointerUp(20, 5, 1);
    EXPECT_EQ(State(), "abcdef|3|1");
}

TEST_F(Edit, CaretBlinksEvery41Updates) {
    std::vector<int> flips;
    bool last = edit.mCaretOn;
    EXPECT_TRUE(last);
    for (int i = 1; i <= 82; ++i) {
        t.manager.UpdateTick();
        if (edit.mCaretOn != last) flips.push_back(i);
        last = edit.mCaretOn;
    }
    EXPECT_EQ(flips, (std::vector<int>{41, 82}));
    // The flip at update 82 turned the caret on again, so it is losing the focus that switches it
    // off here.
    t.manager.MoveFocusTo(nullptr);
    EXPECT_FALSE(edit.mCaretOn);
}

TEST_F(Edit, ScrollsToKeepTheCaretVisible) {
    edit.SetBounds(0, 0, 40, 20);  // 32 pixels of text: 5 characters
    Type("abcdefghij");
    EXPECT_GT(edit.mFirstVisible, 0);
    // Ten characters need 60 pixels, so the view has to shift. This is the caret's distance from
    // the first visible character, which must stay below the 32 pixels of text area.
    int caretX = edit.mCaret * 6 - edit.mFirstVisible * 6;
    EXPECT_LT(caretX, 32);
    Key(36);
    EXPECT_EQ(edit.mFirstVisible, 0);
    // A field too narrow for one character does not spin.
    edit.SetBounds(0, 0, 9, 20);
    Key(35);
    // The caret goes to the end and the last character stays in view.
    EXPECT_EQ(edit.mCaret, 10);
    EXPECT_EQ(edit.mFirstVisible, 9);
}

TEST_F(Edit, PaintsTextCaretAndOutline) {
    Type("ab");
    RecordingImage img(200, 20);
    Graphics g(&img);
    auto* f = static_cast<FixedFont*>(edit.mFont);
    // Drops calls recorded so far, so the count below belongs to this one Paint().
    f->calls.clear();
    edit.Paint(g);
    ASSERT_EQ(f->calls.size(), 2u);
    // A 10-pixel line centred in a height of 20 starts at y = 5; the baseline is 8 below that.
    EXPECT_EQ(f->calls[0].y, 5 + 8);
    EXPECT_EQ(f->calls[1].clip, Rect(4 + 12, 5, 2, 10));  // the caret bar
    EXPECT_EQ(img.log.front(), "FillRect (0,0,200,20) #255.255.255.255 0");
    EXPECT_EQ(img.log.back(), "Outline (0,0,199,19) #0.0.0.255");
}

// Keys below 'A' and from 'Z' up are asked about and handled as keys; 'A' to 'Y' come as characters.
TEST_F(Edit, OnlyTheLettersAToYAreLeftToTheCharacters) {
    struct Keys : Filter {
        std::vector<int> asked;
        bool AllowKey(int, int key) override {
            asked.push_back(key);
            return true;
        }
    } keys;
    EditWidget field(4, &keys);
    field.SetFont(font);
    field.SetBounds(0, 300, 200, 20);
    // Moving the focus away from the rig's own field makes Key() reach this one, whose listener
    // notes the keys it is asked about.
    t.manager.AttachChild(&field);
    t.manager.MoveFocusTo(&field);
    for (int key : {64, 65, 89, 90, 91}) Key(key);
    EXPECT_EQ(keys.asked, (std::vector<int>{64, 90, 91}));
    t.manager.DetachChild(&field);
}

// Ctrl+Left from behind non-word characters skips them, then the word before them.
TEST_F(Edit, CtrlLeftSkipsTrailingNonWordCharacters) {
    Type("ab cd--");
    t.manager.HandleKeyDown(17);
    // From 7 the caret passes "--" to 5, then "cd" to 3. The next press passes the space and "ab"
    // and reaches 0.
    Key(37);
    EXPECT_EQ(State(), "ab cd--|3|-1");
    Key(37);
    t.manager.HandleKeyUp(17);
    EXPECT_EQ(State(), "ab cd--|0|-1");
}

// A width check without a limit of its own uses the field's pixel limit.
TEST_F(Edit, AWidthCheckWithoutALimitUsesTheFieldsLimit) {
    edit.mMaxPixelWidth = 20;
    edit.mWidthChecks.push_back({new FixedFont(6, 8, 10), 0});
    Type("abcd");
    EXPECT_EQ(State(), "abc|3|-1");
}

// The text scrolls once the caret reaches the last 8 pixels of the field, not only past them.
TEST_F(Edit, ACaretAtTheEdgeOfTheTextAreaScrolls) {
    edit.SetBounds(0, 0, 38, 20);  // 30 pixels of text
    Type("abcd");
    EXPECT_EQ(edit.mFirstVisible, 0);
    Type("e");  // the caret at 30
    EXPECT_EQ(edit.mFirstVisible, 1);
}

// While the blinking caret is off, no caret bar is drawn.
TEST_F(Edit, TheCaretBarIsDrawnOnlyWhileTheCaretIsOn) {
    Type("ab");
    RecordingImage img(200, 20);
    Graphics g(&img);
    auto* f = static_cast<FixedFont*>(edit.mFont);
    for (bool on : {true, false}) {
        edit.mCaretOn = on;
        f->calls.clear();
        edit.Paint(g);
        int bars = 0;
        // Call 0 is the text itself, so counting starts at 1; a call with a clip width above zero
        // is the caret bar.
        for (size_t i = 1; i < f->calls.size(); ++i) bars += f->calls[i].clip.mWidth > 0;
        EXPECT_EQ(bars, on ? 1 : 0) << on;
    }
}

TEST(SliderTest, DragStaysInRangeAndReportsOnRelease) {
    struct Values : SliderListener {
        std::vector<double> v;
        void OnSliderValueChanged(int, double value) override { v.push_back(value); }
    } listener;
    Tree t;
    Image track, thumb;
    track.mWidth = 30;
    track.mHeight = 10;
    thumb.mWidth = 10;
    thumb.mHeight = 10;
    Slider s(&track, &thumb, 4, &listener);
    s.SetBounds(0, 0, 110, 20);
    t.manager.AttachChild(&s);
    t.manager.HandlePointerMove(50, 5);  // not on the thumb
    t.manager.HandlePointerMove(5, 5);
    // The thumb starts at the left, covering x = 0 to 9, so 50 gives the plain cursor and 5 the
    // one for the thumb.
    EXPECT_EQ(t.host.cursors, (std::vector<int>{0, 2}));
    t.manager.HandlePointerDown(5, 5, 1);
    EXPECT_TRUE(s.mDragging);
    // Travel is 110 - 10 = 100 pixels and the thumb was grabbed 5 pixels in, so x = 55 gives (55 -
    // 5) / 100 = 0.5. Positions beyond the ends are held at 1.0 and 0.0, and the release reports
    // the last value once more, which explains the second 0.0.
    t.manager.HandlePointerMove(55, 5);
    t.manager.HandlePointerMove(500, 5);
    t.manager.HandlePointerMove(501, 5);  // unchanged: no call
    t.manager.HandlePointerMove(-50, 5);
    t.manager.HandlePointerUp(-50, 5, 1);
    EXPECT_EQ(listener.v, (std::vector<double>{0.5, 1.0, 0.0, 0.0}));

    // A thumb as wide as the slider has no travel: no division by zero.
    Slider full(&track, &thumb, 5, &listener);
    full.SetBounds(200, 0, 10, 20);
    t.manager.AttachChild(&full);
    t.manager.HandlePointerDown(205, 5, 1);
    t.manager.HandlePointerMove(250, 5);
    t.manager.HandlePointerUp(250, 5, 1);
    EXPECT_EQ(full.mValue, 0.0);
    // A track too narrow for cells paints without dividing by zero.
    Image thin;
    thin.mWidth = 2;
    thin.mHeight = 4;
    Slider narrow(&thin, nullptr, 6, nullptr);
    narrow.SetBounds(0, 0, 50, 10);
    RecordingImage img(50, 10);
    Graphics g(&img);
    // There is no expectation on the drawing: with a track 2 pixels wide, a third of it rounds
    // down to 0, and Paint() just has to return.
    narrow.Paint(g);
    t.manager.DetachChild(&full);
}

TEST(SliderTest, PaintTilesTheMiddleCell) {
    Image track, thumb;
    track.mWidth = 30;
    track.mHeight = 10;
    thumb.mWidth = 10;
    thumb.mHeight = 16;
    Slider s(&track, &thumb, 4, nullptr);
    // The track image splits into three cells of 10. The ends go to 0 and 35, and the 25 pixels
    // between them take the middle cell twice whole and once cut to 5. The thumb sits at 0.5 * (45
    // - 10) = 17.5, cut to 17.
    s.mWidth = 45;
    s.mHeight = 20;
    s.mValue = 0.5;
    RecordingImage img(100, 40);
    Graphics g(&img);
    s.Paint(g);
    EXPECT_EQ(img.log, (std::vector<std::string>{
                           "Blit 0,5 (0,0,10,10) #255.255.255.255 0",
                           "Blit 10,5 (10,0,10,10) #255.255.255.255 0",
                           "Blit 20,5 (10,0,10,10) #255.255.255.255 0",
                           "Blit 30,5 (10,0,5,10) #255.255.255.255 0",
                           "Blit 35,5 (20,0,10,10) #255.255.255.255 0",
                           "Blit 17,2 (0,0,10,16) #255.255.255.255 0",
                       }));
}
