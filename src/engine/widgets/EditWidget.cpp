#include "engine/widgets/EditWidget.h"

#include <algorithm>

#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/widgets/WidgetHost.h"
#include "engine/widgets/WidgetManager.h"

namespace Plinth {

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

void EditWidget::EnsureFont() {
    if (mFont) return;
    if (WidgetHost* host = GetHost()) mFont = host->CreateSystemFont("SansSerif", 10);
}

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

void EditWidget::SetText(const std::string& text, bool showStart) {
    mText = text;
    mCaret = int(mText.size());
    mAnchor = 0;
    mLastEditPos = kNoEditRun;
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
    if (++mBlinkCounter > mBlinkPeriod) {
        Invalidate();
        mCaretOn = !mCaretOn;
        mBlinkCounter = 0;
    }
}

void EditWidget::OnKeyPressed(int key) {
    // The letters reach the field only as characters.
    if ((key < 65 || key >= 90) && (!mListener || mListener->AllowKey(mId, key))) ProcessKey(key, 0);
    Widget::OnKeyPressed(key);
}

void EditWidget::OnCharTyped(char c) { ProcessKey(0, c); }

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
    if (key == 16 || key == 17) return;
    bool shift = mManager && mManager->IsKeyDown(16);
    bool ctrl = mManager && mManager->IsKeyDown(17);
    bool clearSelection = !shift;
    bool changed = false;
    if (shift && mAnchor == -1) mAnchor = mCaret;
    const std::string oldText = mText;
    const int oldCaret = mCaret;
    const int oldAnchor = mAnchor;
    const int len = int(mText.size());
    EnsureFont();
    WidgetHost* host = GetHost();

    if (c == 3 || c == 24) {
        if (HasSelection()) {
            int a = std::min(mAnchor, mCaret), b = std::max(mAnchor, mCaret);
            if (host) host->SetClipboardText(GetDisplayText().substr(size_t(a), size_t(b - a)));
            if (c == 3)
                clearSelection = false;
            else
                DeleteSelection(&changed);
        }
    } else if (c == 22) {
        std::string clip = host ? host->GetClipboardText() : std::string();
        if (!clip.empty()) {
            std::string keep;
            for (char ch : clip) {
                if (ch == '\r' || ch == '\n') break;
                if (mFont && mFont->GlyphWidth(ch) == 0) continue;
                if (mListener && !mListener->AllowChar(mId, ch)) continue;
                keep += ch;
            }
            if (HasSelection()) {
                bool ignored;
                DeleteSelection(&ignored);
            }
            mAnchor = -1;
            InsertAt(mCaret, keep);
            mCaret += int(keep.size());
            changed = true;
        }
    } else if (c == 26) {
        std::swap(mText, mUndoText);
        std::swap(mCaret, mUndoCaret);
        std::swap(mAnchor, mUndoAnchor);
        mLastEditPos = kNoEditRun;
        clearSelection = false;
    } else {
        switch (key) {
            case 8:
                if (len == 0) break;
                if (HasSelection()) {
                    DeleteSelection(&changed);
                    break;
                }
                if (mCaret > 0) mText.erase(size_t(mCaret - 1), 1);
                mCaret -= 1;
                mAnchor = -1;
                changed = oldCaret != mLastEditPos + 1;
                mLastEditPos = oldCaret - 2;
                break;
            case 46:
                if (len == 0) break;
                if (HasSelection()) {
                    DeleteSelection(&changed);
                    break;
                }
                if (mCaret < len) {
                    mText.erase(size_t(mCaret), 1);
                    changed = mCaret != mLastEditPos;
                    mLastEditPos = mCaret;
                }
                break;
            case 13:
                if (mListener) mListener->OnTextCommitted(mId, mText);
                break;
            case 35:
                mCaret = len;
                mLastEditPos = kNoEditRun;
                break;
            case 36:
                mCaret = 0;
                mLastEditPos = kNoEditRun;
                break;
            case 37:
                if (ctrl) {
                    while (mCaret > 0 && !IsWordChar(mText[size_t(mCaret - 1)])) --mCaret;
                    while (mCaret > 0 && IsWordChar(mText[size_t(mCaret - 1)])) --mCaret;
                } else if (!shift && HasSelection()) {
                    mCaret = std::min(mAnchor, mCaret);
                } else {
                    mCaret -= 1;
                }
                mLastEditPos = kNoEditRun;
                break;
            case 39: {
                bool selection = HasSelection();
                if (ctrl) {
                    while (mCaret < len - 1 && IsWordChar(mText[size_t(mCaret)])) ++mCaret;
                    while (mCaret < len - 1 && !IsWordChar(mText[size_t(mCaret)])) ++mCaret;
                }
                if (shift || !selection)
                    mCaret += 1;
                else
                    mCaret = std::max(mAnchor, mCaret);
                mLastEditPos = kNoEditRun;
                break;
            }
            default: {
                unsigned char u = static_cast<unsigned char>(c);
                bool accepted = (u >= 32 && u <= 126) ||
                                (u >= 192 && (!mFont || mFont->TextWidth(std::string(1, c)) >= 1) &&
                                 (!mListener || mListener->AllowChar(mId, c)));
                if (!accepted) {
                    clearSelection = false;
                    break;
                }
                if (HasSelection()) {
                    DeleteSelection(&changed);
                } else {
                    changed = mCaret != mLastEditPos + 1;
                }
                mLastEditPos = mCaret;
                InsertAt(mCaret, std::string(1, c));
                mCaret += 1;
                mAnchor = -1;
                EnsureCaretVisible(false);
                break;
            }
        }
    }

    if (mMaxChars >= 0 && int(mText.size()) > mMaxChars) mText.resize(size_t(mMaxChars));
    auto cutTo = [this](Font* font, int limit) {
        while (!mText.empty() &&
               font->TextWidth(mPasswordChar ? std::string(mText.size(), mPasswordChar) : mText) > limit)
            mText.pop_back();
    };
    if (mWidthChecks.empty()) {
        if (mMaxPixelWidth > 0 && mFont) cutTo(mFont, mMaxPixelWidth);
    } else {
        for (auto& w : mWidthChecks) {
            int limit = w.mLimit > 0 ? w.mLimit : mMaxPixelWidth;
            if (limit > 0) cutTo(w.mFont, limit);
        }
    }
    mCaret = std::clamp(mCaret, 0, int(mText.size()));
    if (mAnchor > int(mText.size())) mAnchor = int(mText.size());
    if (mCaret != oldCaret) {
        mBlinkCounter = 0;
        mCaretOn = true;
    }
    EnsureCaretVisible(true);
    if (clearSelection || mAnchor == mCaret) mAnchor = -1;
    if (mListener && !mListener->AllowText(mId, mText)) {
        mText = oldText;
        mCaret = oldCaret;
        mAnchor = oldAnchor;
    } else if (changed && mText != oldText) {
        // Only a real change replaces the undo step.
        mUndoText = oldText;
        mUndoCaret = oldCaret;
        mUndoAnchor = oldAnchor;
    }
    Invalidate();
}

int EditWidget::GetCharIndexAt(int x, int y) {
    (void)y;
    int result = 0;
    const int len = int(GetDisplayText().size());
    for (int i = mFirstVisible; i < len; ++i) {
        int a = SpanWidth(mFirstVisible, i);
        int b = SpanWidth(mFirstVisible, i + 1);
        if (x >= (a + b) / 2 + 5) result = i + 1;
    }
    return result;
}

void EditWidget::OnPointerPress(int x, int y, int code) {
    Widget::OnPointerPress(x, y, code);
    mAnchor = -1;
    mLastEditPos = kNoEditRun;
    mCaret = GetCharIndexAt(x, y);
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
    if (mAnchor == -1) mAnchor = mCaret;
    mLastEditPos = kNoEditRun;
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
    if (!mFont || mWidth < 9) return;
    const int last = int(mText.size()) - 1;
    while (SpanWidth(0, mCaret) - SpanWidth(0, mFirstVisible) >= mWidth - 8) {
        int next = std::min(mFirstVisible + step, last);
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
        if (!mCaretOn) start += 2;
        Graphics span(g);
        span.ClipTo(std::min(start, end) + 4, top, std::abs(end - start), fh);
        span.SetFont(mFont);
        if (mHasFocus || mShowSelectionWithoutFocus) {
            span.SetColor(GetColor(3));
            span.FillRect(0, 0, mWidth, mHeight);
            span.SetColor(GetColor(4));
        } else {
            span.SetColor(GetColor(2));
        }
        span.DrawText(visible, 4, baseline);
    }
    g.SetColor(GetColor(1));
    g.DrawRect(0, 0, mWidth - 1, mHeight - 1);
}

Slider::Slider(Image* trackImage, Image* thumbImage, int id, SliderListener* listener)
    : mListener(listener), mId(id), mTrackImage(trackImage), mThumbImage(thumbImage) {}

int Slider::ThumbWidth() const { return mThumbImage ? mThumbImage->GetWidth() : 0; }

int Slider::ThumbX() const { return int((mWidth - ThumbWidth()) * mValue); }

bool Slider::OnThumb(int x) const { return x >= ThumbX() && x < ThumbX() + ThumbWidth(); }

void Slider::SetValue(double value) {
    mValue = value;
    InvalidateFully();
}

void Slider::OnPointerPress(int x, int y, int code) {
    Widget::OnPointerPress(x, y, code);
    if (!OnThumb(x)) return;
    SelectCursor(2);
    mDragging = true;
    mDragOffset = x - ThumbX();
}

void Slider::OnPointerMove(int x, int y) {
    (void)y;
    SelectCursor(OnThumb(x) ? 2 : 0);
}

void Slider::OnPointerDrag(int x, int y) {
    (void)y;
    if (!mDragging) return;
    int travel = mWidth - ThumbWidth();
    // No travel (a thumb as wide as the slider): the value stays at the start.
    double v = travel > 0 ? double(x - mDragOffset) / travel : 0.0;
    v = std::clamp(v, 0.0, 1.0);
    if (v == mValue) return;
    mValue = v;
    if (mListener) mListener->OnSliderValueChanged(mId, mValue);
    InvalidateFully();
}

void Slider::OnPointerReleased(int x, int y) {
    (void)x, (void)y;
    mDragging = false;
    SelectCursor(0);
    if (mListener) mListener->OnSliderValueChanged(mId, mValue);
}

void Slider::OnMouseLeft() {
    if (!mDragging) SelectCursor(0);
}

void Slider::Paint(Graphics& g) {
    if (mTrackImage) {
        int cell = mTrackImage->GetWidth() / 3;
        int th = mTrackImage->GetHeight();
        int y = (mHeight - th) / 2;
        g.DrawImageAt(mTrackImage, 0, y, Rect(0, 0, cell, th));
        // A track narrower than three pixels has no cells to tile.
        if (cell > 0) {
            Graphics middle(g);
            middle.ClipTo(cell, y, mWidth - 2 * cell, th);
            int count = (mWidth - cell - 1) / cell;
            for (int i = 1; i <= count; ++i)
                middle.DrawImageAt(mTrackImage, i * cell, y, Rect(cell, 0, cell, th));
        }
        g.DrawImageAt(mTrackImage, mWidth - cell, y, Rect(2 * cell, 0, cell, th));
    }
    if (mThumbImage) g.DrawImageAt(mThumbImage, ThumbX(), (mHeight - mThumbImage->GetHeight()) / 2);
}

}  // namespace Plinth
