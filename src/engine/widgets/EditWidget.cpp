/*
 * Turns key, character and pointer events into edits of one line of text and paints the result.
 * Keyboard input runs through ProcessKey, which records the old state in a KeyStep, lets one
 * handler change text and caret, and leaves limits, the listener's veto and the undo step to
 * FinishKey. Pointer input sets mCaret and mAnchor directly; the selection is the span between the
 * two, in either order. mFirstVisible is the first character shown, and EnsureCaretVisible moves
 * it to follow the caret.
 */
#include "engine/widgets/EditWidget.h"

#include <algorithm>

#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/widgets/WidgetHost.h"
#include "engine/widgets/WidgetManager.h"
#include "platform/window/messages.h"

namespace Plinth {

using namespace platform;

namespace {

// The control characters of Ctrl+C, Ctrl+X, Ctrl+V and Ctrl+Z.
constexpr char kCharCopy = 3;
constexpr char kCharCut = 24;
constexpr char kCharPaste = 22;
constexpr char kCharUndo = 26;

}  // namespace

EditWidget::EditWidget(int id, EditListener* listener) : mId(id), mListener(listener) {
    static const int kColors[5][3] = {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}};
    SetColorsRGB(kColors, 5);
}

EditWidget::~EditWidget() {
    delete mFont;
    for (auto& w : mWidthChecks) delete w.mFont;
}

void EditWidget::Invalidate() {
    // A see-through background needs what lies below repainted.
    if (GetColor(0).mAlpha == 255)
        Widget::Invalidate();
    else
        InvalidateFully();
}

// The font is made on demand because it comes from the host. Until there is one, mFont stays null
// and SpanWidth answers 0.
void EditWidget::EnsureFont() {
    if (mFont) return;
    if (WidgetHost* host = GetHost()) mFont = host->CreateSystemFont("SansSerif", 10);
}

// Drops the width checks added earlier, so AddWidthCheckFont has to be called after this. The
// limit of -1 makes the check use mMaxPixelWidth.
void EditWidget::SetFont(Font& font, Font* widthCheckFont) {
    delete mFont;
    mFont = font.Clone();
    for (auto& w : mWidthChecks) delete w.mFont;
    mWidthChecks.clear();
    if (widthCheckFont) AddWidthCheckFont(*widthCheckFont, -1);
}

void EditWidget::AddWidthCheckFont(Font& font, int pixelLimit) {
    mWidthChecks.push_back({font.Clone(), pixelLimit});
}

// Rebuilds the shared mDisplayText on each call and returns a reference to it. The mask has one
// character per character of mText, so an index into one is valid in the other.
const std::string& EditWidget::GetDisplayText() {
    if (mPasswordChar)
        mDisplayText.assign(mText.size(), mPasswordChar);
    else
        mDisplayText = mText;
    return mDisplayText;
}

int EditWidget::SpanWidth(int from, int to) {
    if (!mFont || to <= from) return 0;
    const std::string& d = GetDisplayText();
    from = std::clamp(from, 0, int(d.size()));
    to = std::clamp(to, 0, int(d.size()));
    return mFont->TextWidth(d.substr(size_t(from), size_t(to - from)));
}

// Anchor 0 with the caret at the end selects the whole text, so the next typed character replaces
// it. Neither the length limits nor the listener are consulted here.
void EditWidget::SetText(const std::string& text, bool showStart) {
    mText = text;
    mCaret = int(mText.size());
    mAnchor = 0;
    if (showStart)
        mFirstVisible = 0;
    else
        EnsureCaretVisible(true);
    Invalidate();
}

bool EditWidget::IsWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

void EditWidget::SetBounds(int x, int y, int width, int height) {
    Widget::SetBounds(x, y, width, height);
    EnsureCaretVisible(false);
}

void EditWidget::OnFocusGained() {
    mHasFocus = true;
    mCaretOn = true;
    mBlinkCounter = 0;
    Invalidate();
}

void EditWidget::OnFocusLost() {
    mHasFocus = false;
    mCaretOn = false;
    Invalidate();
}

void EditWidget::Tick() {
    Widget::Tick();
    if (!mHasFocus) return;
    // With the default period of 40 the caret flips on every 41st tick.
    if (++mBlinkCounter > mBlinkPeriod) {
        Invalidate();
        mCaretOn = !mCaretOn;
        mBlinkCounter = 0;
    }
}

void EditWidget::OnKeyPressed(int key) {
    // The letters reach the field only as characters.
    if ((key < 'A' || key >= 'Z') && (!mListener || mListener->AllowKey(mId, key))) ProcessKey(key, 0);
    Widget::OnKeyPressed(key);
}

void EditWidget::OnCharTyped(char c) { ProcessKey(0, c); }

// Call only when HasSelection() is true, since an anchor of -1 is no valid position. Anchor 4 and
// caret 1 erase three characters from index 1 and leave the caret at 1.
void EditWidget::DeleteSelection(bool* changed) {
    int a = std::min(mAnchor, mCaret), b = std::max(mAnchor, mCaret);
    mText.erase(size_t(a), size_t(b - a));
    mCaret = a;
    mAnchor = -1;
    *changed = true;
}

void EditWidget::InsertAt(int pos, const std::string& s) {
    mText.insert(size_t(std::clamp(pos, 0, int(mText.size()))), s);
}

void EditWidget::ProcessKey(int key, char c) {
    // Pressing a modifier alone must not reach FinishKey, which would drop the selection before
    // the key it is meant to modify arrives.
    if (key == VK_SHIFT || key == VK_CONTROL) return;
    KeyStep step;
    step.shift = mManager && mManager->IsKeyDown(VK_SHIFT);
    step.ctrl = mManager && mManager->IsKeyDown(VK_CONTROL);
    step.clearSelection = !step.shift;
    // The anchor is fixed before the caret moves, so Shift with a movement key selects from here.
    // If the caret stays put, FinishKey removes the empty selection again.
    if (step.shift && mAnchor == -1) mAnchor = mCaret;
    step.oldText = mText;
    step.oldCaret = mCaret;
    step.oldAnchor = mAnchor;
    EnsureFont();

    if (c == kCharCopy || c == kCharCut) {
        CopySelection(c == kCharCut, step);
    } else if (c == kCharPaste) {
        Paste(step);
    } else if (c == kCharUndo) {
        Undo(step);
    } else if (key == VK_BACK || key == VK_DELETE) {
        DeleteAtCaret(key == VK_BACK, step);
    } else if (key == VK_RETURN) {
        if (mListener) mListener->OnTextCommitted(mId, mText);
    } else if (key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_RIGHT) {
        MoveCaret(key, step);
    } else {
        // Keys without a case above, Tab included, arrive with c as 0; TypeCharacter refuses that
        // and leaves the text alone.
        TypeCharacter(c, step);
    }
    FinishKey(step);
    if (key != VK_TAB || !mManager) return;
    Widget* target = mManager->IsKeyDown(VK_SHIFT) ? mTabPrev : mTabNext;
    if (target) mManager->MoveFocusTo(target);
}

// Takes the text from the display text, so a password field puts only its mask characters on the
// clipboard.
void EditWidget::CopySelection(bool cut, KeyStep& step) {
    if (!HasSelection()) return;
    const int a = std::min(mAnchor, mCaret), b = std::max(mAnchor, mCaret);
    if (WidgetHost* host = GetHost())
        host->SetClipboardText(GetDisplayText().substr(size_t(a), size_t(b - a)));
    if (cut)
        DeleteSelection(&step.changed);
    else
        step.clearSelection = false;
}

void EditWidget::Paste(KeyStep& step) {
    WidgetHost* host = GetHost();
    const std::string clip = host ? host->GetClipboardText() : std::string();
    if (clip.empty()) return;
    // The first line only, and only characters the font can draw and the listener allows.
    std::string keep;
    for (char ch : clip) {
        if (ch == '\r' || ch == '\n') break;
        if (mFont && mFont->GlyphWidth(ch) == 0) continue;
        if (mListener && !mListener->AllowChar(mId, ch)) continue;
        keep += ch;
    }
    if (HasSelection()) {
        // The flag is not needed, because a paste is marked as changed at the end in either case.
        bool ignored;
        DeleteSelection(&ignored);
    }
    mAnchor = -1;
    InsertAt(mCaret, keep);
    mCaret += int(keep.size());
    step.changed = true;
}

// Swapping instead of copying makes a second Ctrl+Z redo what the first undid. step.changed stays
// false, so FinishKey does not overwrite the state just swapped out.
void EditWidget::Undo(KeyStep& step) {
    std::swap(mText, mUndoText);
    std::swap(mCaret, mUndoCaret);
    std::swap(mAnchor, mUndoAnchor);
    mLastEditPos = kNoEditRun;
    step.clearSelection = false;
}

void EditWidget::DeleteAtCaret(bool backwards, KeyStep& step) {
    const int len = int(mText.size());
    if (len == 0) return;
    if (HasSelection()) {
        DeleteSelection(&step.changed);
        return;
    }
    const int caret = mCaret;
    if (backwards) {
        if (caret > 0) mText.erase(size_t(caret - 1), 1);
        mCaret -= 1;
        mAnchor = -1;
        // Deleting on from where the last deletion left off continues one undo step.
        step.changed = caret != mLastEditPos + 1;
        // Backspace at caret 5 records 3 and leaves the caret at 4; the next one finds 4 == 3 + 1
        // and joins the same undo step.
        mLastEditPos = caret - 2;
    } else if (caret < len) {
        // Deleting forwards leaves the caret where it is, so a repeat is recognised by the same
        // position.
        mText.erase(size_t(caret), 1);
        step.changed = caret != mLastEditPos;
        mLastEditPos = caret;
    }
}

// The caret may end up one place outside the text here; FinishKey brings it back into range.
void EditWidget::MoveCaret(int key, const KeyStep& step) {
    const int len = int(mText.size());
    switch (key) {
        case VK_END: mCaret = len; break;
        case VK_HOME: mCaret = 0; break;
        case VK_LEFT:
            // Skips separators first, then the word: in "foo bar" the caret goes from 7 to 4.
            if (step.ctrl) {
                while (mCaret > 0 && !IsWordChar(mText[size_t(mCaret - 1)])) --mCaret;
                while (mCaret > 0 && IsWordChar(mText[size_t(mCaret - 1)])) --mCaret;
            } else if (!step.shift && HasSelection()) {
                // A plain arrow key collapses the selection to its edge: anchor 2 and caret 6 give
                // 2, not 5.
                mCaret = std::min(mAnchor, mCaret);
            } else {
                mCaret -= 1;
            }
            break;
        default: {  // VK_RIGHT
            const bool selection = HasSelection();
            if (step.ctrl) {
                while (mCaret < len - 1 && IsWordChar(mText[size_t(mCaret)])) ++mCaret;
                while (mCaret < len - 1 && !IsWordChar(mText[size_t(mCaret)])) ++mCaret;
            }
            if (step.shift || !selection)
                mCaret += 1;
            else
                mCaret = std::max(mAnchor, mCaret);
            break;
        }
    }
}

void EditWidget::TypeCharacter(char c, KeyStep& step) {
    // Where char is signed, codes from 128 up would be negative and fail the comparison with 192.
    const unsigned char u = static_cast<unsigned char>(c);
    const bool accepted =
        (u >= 32 && u <= 126) || (u >= 192 && (!mFont || mFont->TextWidth(std::string(1, c)) >= 1) &&
                                  (!mListener || mListener->AllowChar(mId, c)));
    if (!accepted) {
        // A refused character must not cost the user the selection.
        step.clearSelection = false;
        return;
    }
    if (HasSelection()) {
        DeleteSelection(&step.changed);
    } else {
        // Typing on where the last character went continues one undo step.
        step.changed = mCaret != mLastEditPos + 1;
    }
    // Holds the position before the insertion. Typing at 0 records 0, and the next character at
    // caret 1 matches 0 + 1, so one undo removes both.
    mLastEditPos = mCaret;
    InsertAt(mCaret, std::string(1, c));
    mCaret += 1;
    mAnchor = -1;
    // Scrolls by single characters first, so the coarse step of 10 in FinishKey usually finds the
    // caret already in view.
    EnsureCaretVisible(false);
}

// The order matters: limits come first, so that the caret is clamped to the final length and the
// listener judges the text that would really stay.
void EditWidget::FinishKey(const KeyStep& step) {
    // Trims the end of the text, not the place of the edit: with a limit of 3, typing X before
    // "abc" leaves "Xab". A negative limit means none.
    if (mMaxChars >= 0 && int(mText.size()) > mMaxChars) mText.resize(size_t(mMaxChars));
    auto cutTo = [this](Font* font, int limit) {
        while (!mText.empty() &&
               font->TextWidth(mPasswordChar ? std::string(mText.size(), mPasswordChar) : mText) > limit)
            mText.pop_back();
    };
    if (mWidthChecks.empty()) {
        if (mMaxPixelWidth > 0 && mFont) cutTo(mFont, mMaxPixelWidth);
    } else {
        // The text has to fit every check. An entry without a positive limit uses mMaxPixelWidth,
        // and is skipped if that is not positive either.
        for (auto& w : mWidthChecks) {
            int limit = w.mLimit > 0 ? w.mLimit : mMaxPixelWidth;
            if (limit > 0) cutTo(w.mFont, limit);
        }
    }
    mCaret = std::clamp(mCaret, 0, int(mText.size()));
    if (mAnchor > int(mText.size())) mAnchor = int(mText.size());
    // A caret that has moved is shown at once and starts a fresh blink period.
    if (mCaret != step.oldCaret) {
        mBlinkCounter = 0;
        mCaretOn = true;
    }
    EnsureCaretVisible(true);
    // An anchor left equal to the caret would turn into a selection as soon as the caret moved.
    if (step.clearSelection || mAnchor == mCaret) mAnchor = -1;
    if (mListener && !mListener->AllowText(mId, mText)) {
        mText = step.oldText;
        mCaret = step.oldCaret;
        mAnchor = step.oldAnchor;
    } else if (step.changed && mText != step.oldText) {
        // Only a real change replaces the undo step.
        mUndoText = step.oldText;
        mUndoCaret = step.oldCaret;
        mUndoAnchor = step.oldAnchor;
    }
    Invalidate();
}

int EditWidget::GetCharIndexAt(int x, int y) {
    (void)y;
    int result = 0;
    const int len = int(GetDisplayText().size());
    for (int i = mFirstVisible; i < len; ++i) {
        // A character counts as passed from its middle plus 5 pixels. With 10-pixel glyphs and no
        // scrolling, x 9 gives 0, x 10 gives 1 and x 20 gives 2.
        int a = SpanWidth(mFirstVisible, i);
        int b = SpanWidth(mFirstVisible, i + 1);
        if (x >= (a + b) / 2 + 5) result = i + 1;
    }
    return result;
}

void EditWidget::OnPointerPress(int x, int y, int code) {
    Widget::OnPointerPress(x, y, code);
    mAnchor = -1;
    mCaret = GetCharIndexAt(x, y);
    // A code above 1 selects the word. In "foo bar" with index 5, the anchor goes back to 4 and
    // the caret on to 7, behind the last letter.
    if (code > 1) {
        const int len = int(mText.size());
        mAnchor = mCaret;
        while (mAnchor > 0 && IsWordChar(mText[size_t(mAnchor - 1)])) --mAnchor;
        while (mCaret < len - 1 && IsWordChar(mText[size_t(mCaret + 1)])) ++mCaret;
        if (mCaret < len) ++mCaret;
    }
    Invalidate();
    EnsureCaretVisible(false);
}

void EditWidget::OnPointerDrag(int x, int y) {
    // The first drag step fixes the anchor where the press put the caret; later steps move only
    // the caret.
    if (mAnchor == -1) mAnchor = mCaret;
    mCaret = GetCharIndexAt(x, y);
    Invalidate();
    EnsureCaretVisible(false);
}

void EditWidget::OnPointerRelease(int x, int y, int code) {
    Widget::OnPointerRelease(x, y, code);
    if (mAnchor == mCaret) mAnchor = -1;
}

void EditWidget::EnsureCaretVisible(bool coarse) {
    int step = coarse ? 10 : 1;
    while (mCaret < mFirstVisible) {
        mFirstVisible = std::max(0, mFirstVisible - step);
        Invalidate();
    }
    // Scrolling right needs measured text. The 8 pixels are the 4-pixel margins Paint leaves on
    // both sides, so a width below 9 has no room for text.
    if (!mFont || mWidth < 9) return;
    const int last = int(mText.size()) - 1;
    while (SpanWidth(0, mCaret) - SpanWidth(0, mFirstVisible) >= mWidth - 8) {
        int next = std::min(mFirstVisible + step, last);
        // Without progress the loop would never end, for example when a single glyph is wider than
        // the field.
        if (next <= mFirstVisible) break;
        mFirstVisible = next;
        Invalidate();
    }
}

void EditWidget::Paint(Graphics& g) {
    EnsureFont();
    g.SetColor(GetColor(0));
    g.FillRect(0, 0, mWidth, mHeight);
    if (mFont) {
        const std::string& d = GetDisplayText();
        std::string visible = d.substr(size_t(std::min(mFirstVisible, int(d.size()))));
        int fh = mFont->GetHeight();
        int top = (mHeight - fh) / 2;
        int baseline = top + mFont->GetAscent();
        {
            // The clip is set on a copy, as the outline is later drawn through g around the whole
            // field.
            Graphics text(g);
            text.ClipTo(4, 0, mWidth - 8, mHeight);
            text.SetFont(mFont);
            text.SetColor(GetColor(2));
            text.DrawText(visible, 4, baseline);
        }
        int limit = mWidth - 8;
        int caretX = std::clamp(SpanWidth(mFirstVisible, mCaret), 0, limit);
        int start = caretX;
        int end = HasSelection() ? std::clamp(SpanWidth(mFirstVisible, mAnchor), 0, limit)
                                 : std::clamp(caretX + 2, 0, limit);
        // Without a selection this empties the span and hides the caret: caret 30 and end 32
        // become 32 and 32.
        if (!mCaretOn) start += 2;
        Graphics span(g);
        // The same text is drawn a second time at the same place, clipped to the selection or
        // caret, so glyphs change colour exactly at its edges.
        span.ClipTo(std::min(start, end) + 4, top, std::abs(end - start), fh);
        span.SetFont(mFont);
        if (mHasFocus || mShowSelectionWithoutFocus) {
            span.SetColor(GetColor(3));
            span.FillRect(0, 0, mWidth, mHeight);
            span.SetColor(GetColor(4));
        } else {
            // Without focus the span is redrawn in the normal text colour, so no selection shows.
            span.SetColor(GetColor(2));
        }
        span.DrawText(visible, 4, baseline);
    }
    g.SetColor(GetColor(1));
    g.DrawRect(0, 0, mWidth - 1, mHeight - 1);
}

}  // namespace Plinth
