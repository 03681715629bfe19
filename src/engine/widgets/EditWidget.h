#pragma once
#include <string>
#include <vector>

#include "engine/widgets/Widget.h"

namespace Plinth {

class Font;
class Image;

class EditListener {
public:
    virtual ~EditListener() = default;
    // Enter was pressed.
    virtual void OnTextCommitted(int id, const std::string& text) { (void)id, (void)text; }
    virtual bool AllowKey(int id, int key) {
        (void)id, (void)key;
        return true;
    }
    virtual bool AllowChar(int id, char c) {
        (void)id, (void)c;
        return true;
    }
    // The last word on every edit: false undoes it.
    virtual bool AllowText(int id, const std::string& text) {
        (void)id, (void)text;
        return true;
    }
};

// A single-line text field with selection, clipboard, one level of undo and a blinking caret.
// Colours: 0 background, 1 outline, 2 text, 3 selection and caret, 4 selected text.
class EditWidget : public Widget {
public:
    struct WidthCheck {
        Font* mFont;  // owned
        int mLimit;
    };

    int mId;
    std::string mText;
    std::string mDisplayText;
    Font* mFont = nullptr;  // owned
    std::vector<WidthCheck> mWidthChecks;
    EditListener* mListener;
    bool mCaretOn = false;
    bool mShowSelectionWithoutFocus = false;
    int mCaret = 0;
    int mAnchor = -1;  // -1: no selection
    int mBlinkCounter = 0;
    int mBlinkPeriod = 40;
    int mFirstVisible = 0;
    int mMaxChars = -1;
    int mMaxPixelWidth = -1;
    char mPasswordChar = 0;
    std::string mUndoText;
    int mUndoCaret = 0;
    int mUndoAnchor = 0;
    // Groups runs of typing and deleting into one undo step by caret position alone, so moving the
    // caret away and back continues a run; kNoEditRun (before any edit and after an undo) matches no caret.
    int mLastEditPos = kNoEditRun;

    static constexpr int kNoEditRun = -1000;

    EditWidget(int id, EditListener* listener);
    ~EditWidget() override;

    void Invalidate() override;
    void Tick() override;
    void Paint(Graphics& g) override;
    void SetBounds(int x, int y, int width, int height) override;
    bool AcceptsFocus() override { return true; }
    void OnFocusGained() override;
    void OnFocusLost() override;
    void OnCharTyped(char c) override;
    void OnKeyPressed(int key) override;
    void OnMouseEntered() override { SelectCursor(3); }
    void OnMouseLeft() override { SelectCursor(0); }
    void OnPointerPress(int x, int y, int code) override;
    void OnPointerRelease(int x, int y, int code) override;
    void OnPointerDrag(int x, int y) override;

    virtual void ProcessKey(int key, char c);
    virtual void SetFont(Font& font, Font* widthCheckFont = nullptr);
    virtual void SetText(const std::string& text, bool showStart);
    virtual bool IsWordChar(char c);
    virtual int GetCharIndexAt(int x, int y);
    virtual void EnsureCaretVisible(bool coarse);

    void AddWidthCheckFont(Font& font, int pixelLimit);
    const std::string& GetDisplayText();

protected:
    bool HasSelection() const { return mAnchor != -1 && mAnchor != mCaret; }
    void EnsureFont();
    // Width of the display text from `from` up to `to`.
    int SpanWidth(int from, int to);
    void DeleteSelection(bool* changed);
    void InsertAt(int pos, const std::string& s);

private:
    // One key's work: what the handlers decide and what the field was before it.
    struct KeyStep {
        bool shift = false;
        bool ctrl = false;
        bool clearSelection = true;
        bool changed = false;  // a candidate for a new undo step
        std::string oldText;
        int oldCaret = 0;
        int oldAnchor = -1;
    };
    void CopySelection(bool cut, KeyStep& step);
    void Paste(KeyStep& step);
    void Undo(KeyStep& step);
    void DeleteAtCaret(bool backwards, KeyStep& step);
    void MoveCaret(int key, const KeyStep& step);
    void TypeCharacter(char c, KeyStep& step);
    // Applies the length limits, keeps the caret in view, lets the listener refuse the result and
    // keeps the undo step.
    void FinishKey(const KeyStep& step);
};

}  // namespace Plinth
