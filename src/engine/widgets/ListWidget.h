#pragma once
#include <string>
#include <vector>

#include "engine/widgets/ScrollbarWidget.h"
#include "engine/widgets/Widget.h"

namespace Plinth {

class Font;

class ListListener {
public:
    virtual ~ListListener() = default;
    // code is the manager's button code.
    virtual void OnListLineClicked(int id, int line, int code) { (void)id, (void)line, (void)code; }
    virtual void OnListDetached(int id) { (void)id; }
    virtual void OnListHiliteChanged(int id, int oldIndex, int newIndex) {
        (void)id, (void)oldIndex, (void)newIndex;
    }
};

// A column of text lines. Lists chained through previous and next form the columns of one
// table: they share line indexes, highlight, selection, scrolling, sorting and removal.
// Colours: 0 background, 1 outline, 2 new lines, 3 highlighted text, 4 selected background,
// 5 selected text.
class ListWidget : public Widget, public ScrollListener {
public:
    int mId;
    Font* mFont;  // not owned
    ScrollbarWidget* mScrollbar = nullptr;
    int mAlignment = 0;  // 0 left, 1 centred, other right
    std::vector<std::string> mLines;
    std::vector<Color> mLineColors;
    double mScrollPosition = 0;
    double mPageSize = 0;
    int mHighlight = -1;
    int mSelection = -1;
    ListListener* mListener;
    ListWidget* mPrev = nullptr;
    ListWidget* mNext = nullptr;
    bool mSortByNextFirst = false;
    bool mOutline = true;
    int mSortKeyWidth = 0;
    int mLineHeight;  // -1: the font's height
    bool mFillHighlightedLine = false;
    bool mHandCursorOverLines = true;

    ListWidget(int id, Font* font, ListListener* listener);

    void DetachFromManager(WidgetManager* manager) override;
    void Paint(Graphics& g) override;
    void OnStackingChanged() override;
    void SetBounds(int x, int y, int width, int height) override;
    void OnMouseLeft() override;
    void OnPointerMove(int x, int y) override;
    void OnPointerPress(int x, int y, int code) override;
    void OnWheel(int delta) override;
    void OnScrollPositionChanged(int id, double value) override;

    virtual std::string GetSortKey(int index);
    virtual void Sort(bool ascending);
    virtual std::string GetLine(int index);
    virtual int AddLine(const std::string& text, bool sorted);
    virtual void SetLine(int index, const std::string& text);
    virtual int GetLineCount();
    virtual int FindLine(const std::string& text);
    virtual int SetLineColor(const std::string& text, const Color& color);
    virtual void RemoveLine(int index);
    virtual void RemoveAll();
    virtual int GetOptimalWidth();
    virtual int GetOptimalHeight();
    virtual void SetSelection(int index);

    ListWidget* Head();
    // The line height in use; 0 when neither the field nor a font gives one.
    int EffectiveLineHeight() const;

private:
    bool IsLine(int index) const { return index >= 0 && index < int(mLines.size()); }
    void SetHighlightAcrossChain(int index);
};

}  // namespace Plinth
