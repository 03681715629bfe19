/*
 * Keeps, sorts and paints lines of text, and lets chained lists act as the columns of one table.
 * Changes that concern a whole row start at Head() and walk mNext, so one index means the same row
 * in each column. Pointer movement sets the highlight, and a press then reports that highlight to
 * the listener. The scrollbar drives mScrollPosition through OnScrollPositionChanged, while the
 * list feeds the bar its line count and page size.
 */
#include "engine/widgets/ListWidget.h"

#include <algorithm>

#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/widgets/WidgetManager.h"

namespace Plinth {

namespace {

// Folds only ASCII letters; other bytes compare by unsigned value. When the shared part matches,
// the shorter string comes first: "ab" against "ABC" gives -1.
int CompareNoCase(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'A' && ca <= 'Z') ca += 32;
        if (cb >= 'A' && cb <= 'Z') cb += 32;
        if (ca != cb) return ca - cb;
    }
    return int(a.size()) - int(b.size());
}

// Unsigned bytes, the shorter first when one is a prefix of the other.
bool KeyGreater(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca != cb) return ca > cb;
    }
    return a.size() > b.size();
}

}  // namespace

ListWidget::ListWidget(int id, Font* font, ListListener* listener)
    : mId(id), mFont(font), mListener(listener), mLineHeight(font ? font->GetHeight() : -1) {
    static const int kColors[6][3] = {{255, 255, 255}, {255, 255, 255}, {0, 0, 0},
                                      {0, 0, 192},     {0, 0, 128},     {255, 255, 255}};
    SetColorsRGB(kColors, 6);
}

ListWidget* ListWidget::Head() {
    ListWidget* l = this;
    while (l->mPrev) l = l->mPrev;
    return l;
}

int ListWidget::EffectiveLineHeight() const {
    if (mLineHeight != -1) return mLineHeight;
    return mFont ? mFont->GetHeight() : 0;
}

void ListWidget::DetachFromManager(WidgetManager* manager) {
    Widget::DetachFromManager(manager);
    if (mListener) mListener->OnListDetached(mId);
}

void ListWidget::OnStackingChanged() {
    if (!mManager) return;
    if (mNext) mManager->PlaceAbove(mNext, this);
    if (mScrollbar) mManager->PlaceAbove(mScrollbar, this);
}

std::string ListWidget::GetLine(int index) { return IsLine(index) ? mLines[size_t(index)] : ""; }

int ListWidget::GetLineCount() { return int(mLines.size()); }

void ListWidget::SetLine(int index, const std::string& text) {
    if (!IsLine(index)) return;
    mLines[size_t(index)] = text;
    Invalidate();
}

int ListWidget::FindLine(const std::string& text) {
    auto it = std::find(mLines.begin(), mLines.end(), text);
    return it == mLines.end() ? -1 : int(it - mLines.begin());
}

int ListWidget::SetLineColor(const std::string& text, const Color& color) {
    // The text is looked up in this column only, first exact match; the colour then goes to that
    // row in the whole chain.
    int index = FindLine(text);
    if (index == -1) return -1;
    for (ListWidget* l = Head(); l; l = l->mNext) {
        if (l->IsLine(index)) l->mLineColors[size_t(index)] = color;
        l->Invalidate();
    }
    return index;
}

int ListWidget::AddLine(const std::string& text, bool sorted) {
    int count = int(mLines.size());
    int at = count;
    // The first line greater than the text marks the spot, so an equal line stays ahead of the new
    // one. This needs lines already in CompareNoCase order: "b" into "A", "C" goes to index 1.
    if (sorted) {
        for (int i = 0; i < count; ++i) {
            if (CompareNoCase(text, mLines[size_t(i)]) < 0) {
                at = i;
                break;
            }
        }
    }
    const Color color = GetColor(2);
    for (ListWidget* l = Head(); l; l = l->mNext) {
        // Other columns get a "-" placeholder at the same index to keep rows aligned; a column
        // with fewer lines takes it at its end.
        size_t pos = std::min(size_t(at), l->mLines.size());
        l->mLines.insert(l->mLines.begin() + long(pos), l == this ? text : "-");
        l->mLineColors.insert(l->mLineColors.begin() + long(std::min(pos, l->mLineColors.size())), color);
        l->Invalidate();
    }
    if (mScrollbar) mScrollbar->SetMaximum(GetLineCount());
    return at;
}

void ListWidget::RemoveLine(int index) {
    if (IsLine(index)) {
        for (ListWidget* l = Head(); l; l = l->mNext) {
            if (l->IsLine(index)) {
                l->mLines.erase(l->mLines.begin() + index);
                if (size_t(index) < l->mLineColors.size())
                    l->mLineColors.erase(l->mLineColors.begin() + index);
            }
            l->Invalidate();
        }
    }
    if (mScrollbar) mScrollbar->SetMaximum(GetLineCount());
}

void ListWidget::RemoveAll() {
    for (ListWidget* l = Head(); l; l = l->mNext) {
        l->mLines.clear();
        l->mLineColors.clear();
        // The highlight is cleared directly, so listeners get no OnListHiliteChanged here.
        l->mHighlight = -1;
        l->mSelection = -1;
        l->Invalidate();
    }
    if (mScrollbar) mScrollbar->SetMaximum(0);
}

// Left-padding with zeros up to mSortKeyWidth makes a byte comparison order numbers by size: at
// width 5, "42" becomes "00042" and sorts before "00100". The recursion adds the keys of the later
// columns, which break ties, or lead when mSortByNextFirst is set; columns before this one play no
// part.
std::string ListWidget::GetSortKey(int index) {
    std::string key = GetLine(index);
    if (int(key.size()) < mSortKeyWidth) key.insert(0, size_t(mSortKeyWidth) - key.size(), '0');
    if (!mNext) return key;
    return mSortByNextFirst ? mNext->GetSortKey(index) + key : key + mNext->GetSortKey(index);
}

// Keys are built once and bubble-sorted together with the original indexes, then that order is
// applied to the columns. Keys c, a, b ascending give the order 1, 2, 0, so row 0 takes old row 1.
// Only a strict comparison swaps, so rows with equal keys keep their order in both directions.
void ListWidget::Sort(bool ascending) {
    const int n = int(mLines.size());
    std::vector<std::string> keys;
    std::vector<int> order;
    for (int i = 0; i < n; ++i) {
        keys.push_back(GetSortKey(i));
        order.push_back(i);
    }
    for (int limit = n - 1; limit >= 1; --limit) {
        for (int pos = 0; pos < limit; ++pos) {
            bool swap = ascending ? KeyGreater(keys[size_t(pos)], keys[size_t(pos + 1)])
                                  : KeyGreater(keys[size_t(pos + 1)], keys[size_t(pos)]);
            if (swap) {
                std::swap(keys[size_t(pos)], keys[size_t(pos + 1)]);
                std::swap(order[size_t(pos)], order[size_t(pos + 1)]);
            }
        }
    }
    for (ListWidget* l = Head(); l; l = l->mNext) {
        // A column whose lines or colours do not number n cannot follow the order without indexing
        // out of range, so it stays as it is.
        if (int(l->mLines.size()) == n && int(l->mLineColors.size()) == n) {
            std::vector<std::string> lines;
            std::vector<Color> colors;
            for (int i = 0; i < n; ++i) {
                lines.push_back(l->mLines[size_t(order[size_t(i)])]);
                colors.push_back(l->mLineColors[size_t(order[size_t(i)])]);
            }
            l->mLines.swap(lines);
            l->mLineColors.swap(colors);
        }
        l->Invalidate();
    }
}

int ListWidget::GetOptimalWidth() {
    int widest = 0;
    if (mFont)
        for (auto& line : mLines) widest = std::max(widest, mFont->TextWidth(line));
    return widest + 16;
}

// The 8 pixels are the 4 above and 4 below that Paint clips away.
int ListWidget::GetOptimalHeight() { return EffectiveLineHeight() * GetLineCount() + 8; }

void ListWidget::SetSelection(int index) {
    for (ListWidget* l = Head(); l; l = l->mNext) {
        l->mSelection = index;
        l->Invalidate();
    }
}

void ListWidget::SetBounds(int x, int y, int width, int height) {
    Widget::SetBounds(x, y, width, height);
    // The page is counted in lines and keeps its fraction: height 108 with 20-pixel lines gives
    // 5.0, height 118 gives 5.5.
    int h = EffectiveLineHeight();
    // Without a line height there is one line per page, never a negative page.
    mPageSize = (h <= 0 || h + 8 >= height) ? 1.0 : double(height - 8) / h;
    if (mScrollbar) mScrollbar->SetPageSize(mPageSize);
}

void ListWidget::OnScrollPositionChanged(int id, double value) {
    // Passed on through mNext only, so the bar has to report to the first column for the whole
    // table to scroll.
    if (mNext) mNext->OnScrollPositionChanged(id, value);
    mScrollPosition = value;
    Invalidate();
}

void ListWidget::SetHighlightAcrossChain(int index) {
    for (ListWidget* l = Head(); l; l = l->mNext) {
        int old = l->mHighlight;
        l->mHighlight = index;
        // A column's own listener is told after mHighlight is updated, and only if that column's
        // value differed.
        if (old != index && l->mListener) l->mListener->OnListHiliteChanged(l->mId, old, index);
        l->Invalidate();
    }
}

void ListWidget::OnPointerMove(int x, int y) {
    (void)x;
    int h = EffectiveLineHeight();
    int index = -1;
    if (h > 0) {
        double v = double(y - 4) / h + mScrollPosition;
        index = int(v);
        if (index < 0 || index >= GetLineCount()) index = -1;
    }
    if (index == mHighlight) return;
    SetHighlightAcrossChain(index);
    SelectCursor(mHighlight != -1 && mHandCursorOverLines ? 1 : 0);
}

void ListWidget::OnMouseLeft() {
    SetHighlightAcrossChain(-1);
    SelectCursor(0);
}

void ListWidget::OnPointerPress(int x, int y, int code) {
    (void)x, (void)y;
    // The clicked line is the one highlighted by the last pointer move, not one worked out from x
    // and y.
    if (mHighlight != -1 && mListener) mListener->OnListLineClicked(mId, mHighlight, code);
}

void ListWidget::OnWheel(int delta) {
    if (!mScrollbar || delta == 0) return;
    mScrollbar->ScrollToValue(delta > 0 ? mScrollbar->mValue - 5 : mScrollbar->mValue + 5);
}

void ListWidget::Paint(Graphics& g) {
    g.SetColor(GetColor(0));
    g.FillRect(0, 0, mWidth, mHeight);
    if (mFont) {
        Graphics text(g);
        text.ClipTo(4, 4, mWidth - 8, mHeight - 8);
        text.SetFont(mFont);
        // Row backgrounds span the full width while text keeps a side margin, hence two clipped
        // copies of g.
        Graphics rows(g);
        rows.ClipTo(0, 4, mWidth, mHeight - 8);
        int first = int(mScrollPosition);
        // The extra line covers rows cut at both edges: at position 2.7 with a page of 5.5, first
        // is 2 and last is 8.
        int last = std::min(GetLineCount() - 1, first + int(mPageSize) + 1);
        int h = mLineHeight != -1 ? mLineHeight : mFont->GetHeight();
        int offset = mLineHeight != -1 ? (h - mFont->GetHeight()) / 2 : 0;
        for (int i = std::max(first, 0); i <= last; ++i) {
            int y = int((i - mScrollPosition) * h) + 4;
            if (i == mSelection || (i == mHighlight && mFillHighlightedLine)) {
                rows.SetColor(GetColor(4));
                rows.FillRect(0, y, mWidth, h);
            }
            Color color = size_t(i) < mLineColors.size() ? mLineColors[size_t(i)] : GetColor(2);
            // Highlight wins over selection. The size check keeps the line's own colour when the
            // table has no selected-text entry, where GetColor would return black.
            if (i == mHighlight)
                color = GetColor(3);
            else if (i == mSelection && mColors.size() >= 6)
                color = GetColor(5);
            const std::string& line = mLines[size_t(i)];
            int x = 4;
            if (mAlignment == 1)
                x = (mWidth - mFont->TextWidth(line)) / 2;
            else if (mAlignment != 0)
                x = mWidth - mFont->TextWidth(line) - 4;
            text.SetColor(color);
            text.DrawText(line, x, y + mFont->GetAscent() + offset);
        }
    }
    if (mOutline) {
        g.SetColor(GetColor(1));
        g.DrawRect(0, 0, mWidth - 1, mHeight - 1);
    }
}

}  // namespace Plinth
