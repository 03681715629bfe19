/*
 * Supplies the behaviour shared by widgets: a colour table, visibility and bounds, input
 * translation, and helpers for text and digits. Changes to visibility, activity or bounds return
 * early when nothing differs; otherwise they store the state, ask for a repaint and involve the
 * manager if there is one. Press and release codes are split into button and click count for the
 * finer handlers. Positions are relative to the parent, and GetScreenPosition adds up the
 * ancestors.
 */
#include "engine/widgets/Widget.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/widgets/WidgetHost.h"
#include "engine/widgets/WidgetManager.h"

namespace Plinth {

namespace {

// A static object, so GetColor can return a reference even for an index outside the table.
const Color& DefaultColor() {
    static const Color black(0, 0, 0, 255);
    return black;
}

}  // namespace

Widget::~Widget() {
    if (mParent) mParent->DetachChild(this);
}

void Widget::SetVisible(bool visible) {
    if (visible == mVisible) return;
    mVisible = visible;
    if (visible)
        Invalidate();
    else
        InvalidateFully();
    if (mManager) mManager->RecheckPointerOver();
}

void Widget::SetColorsRGBA(const int (*table)[4], int count) {
    mColors.clear();
    for (int i = 0; i < count; ++i) SetColor(i, Color(table[i][0], table[i][1], table[i][2], table[i][3]));
    Invalidate();
}

void Widget::SetColorsRGB(const int (*table)[3], int count) {
    mColors.clear();
    for (int i = 0; i < count; ++i) SetColor(i, Color(table[i][0], table[i][1], table[i][2], 255));
    Invalidate();
}

void Widget::SetColor(int index, const Color& color) {
    // A negative index would write before the table.
    if (index < 0) return;
    // Gaps are filled with opaque black, the same as GetColor's fallback: index 5 in an empty
    // table makes six entries.
    if (size_t(index) >= mColors.size()) mColors.resize(size_t(index) + 1, Color(0, 0, 0, 255));
    mColors[size_t(index)] = color;
    Invalidate();
}

Color Widget::GetColorOr(int index, const Color& fallback) {
    if (index < 0 || size_t(index) >= mColors.size()) return fallback;
    return mColors[size_t(index)];
}

// The reference may point into mColors, so copy it before the table is refilled or grown.
const Color& Widget::GetColor(int index) {
    if (index < 0 || size_t(index) >= mColors.size()) return DefaultColor();
    return mColors[size_t(index)];
}

void Widget::SetInactive(bool inactive) {
    // The scroll bar sets this on each update, so an unchanged flag must not cause a repaint or
    // reach the manager.
    if (inactive == mInactive) return;
    mInactive = inactive;
    if (inactive && mManager) mManager->ForgetWidget(this);
    Invalidate();
    if (!inactive && mManager && ContainsPoint(mManager->mLastPointerX, mManager->mLastPointerY))
        mManager->HandlePointerMove(mManager->mLastPointerX, mManager->mLastPointerY);
}

void Widget::ShowHandCursor(bool show) { SelectCursor(show ? 1 : 0); }

void Widget::SetBounds(int x, int y, int width, int height) {
    if (x == mX && y == mY && width == mWidth && height == mHeight) return;
    // Runs before the fields change, so it acts on the old bounds; the call after them acts on the
    // new ones.
    InvalidateFully();
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    Invalidate();
    if (mManager) mManager->RecheckPointerOver();
}

void Widget::OnKeyPressed(int key) {
    // Key 9 moves the focus, to mTabPrev while key 16 is held; without a neighbour it stays.
    if (key != 9 || !mManager) return;
    Widget* target = mManager->IsKeyDown(16) ? mTabPrev : mTabNext;
    if (target) mManager->MoveFocusTo(target);
}

// Code 3 is button 2 with one click. Otherwise the sign picks the button and the size is the click
// count: -2 is two clicks of button 1, and 2 is two clicks of button 0. Three clicks of button 0
// cannot be expressed.
void Widget::TranslateCode(int code, int* button, int* clicks) {
    if (code == 3) {
        *button = 2;
        *clicks = 1;
    } else if (code < 0) {
        *button = 1;
        *clicks = -code;
    } else {
        *button = 0;
        *clicks = code;
    }
}

void Widget::OnPointerPress(int x, int y, int code) {
    int button, clicks;
    TranslateCode(code, &button, &clicks);
    OnPointerButtonDown(x, y, button, clicks);
}

void Widget::OnPointerRelease(int x, int y, int code) {
    // Runs before the button-specific handler; the slider and the scroll bar end their drags in
    // it.
    OnPointerReleased(x, y);
    int button, clicks;
    TranslateCode(code, &button, &clicks);
    OnPointerButtonUp(x, y, button, clicks);
}

void Widget::PaintCenteredTextLine(Rect* out, Graphics& g, int y, const std::string& text) {
    Font* font = g.GetFont();
    if (!font) return;
    int w = font->TextWidth(text);
    int x = (mWidth - w) / 2;
    g.DrawText(text, x, y);
    if (out) *out = Rect(x, y - font->GetAscent(), w, font->GetHeight());
}

void Widget::PaintCenteredTextLineShadowed(Rect* out, Graphics& g, int y, const std::string& text,
                                           const Color& textColor, const Color& shadowColor,
                                           const WidgetPoint& offset) {
    Font* font = g.GetFont();
    if (!font) return;
    int w = font->TextWidth(text);
    int x = (mWidth - w) / 2;
    // The shadow goes first so the text covers it. The box spans both: offset (-2, 3) moves its
    // left edge by -2 and adds 2 to the width and 3 to the height.
    g.SetColor(shadowColor);
    g.DrawText(text, x + offset.x, y + offset.y);
    g.SetColor(textColor);
    g.DrawText(text, x, y);
    if (out)
        *out = Rect(x + std::min(offset.x, 0), y + std::min(offset.y, 0) - font->GetAscent(),
                    w + std::abs(offset.x), font->GetHeight() + std::abs(offset.y));
}

int Widget::PaintText(Graphics& g, const std::string& text, int x, int y, int width, int justification,
                      bool draw, int start, int length) {
    // The caller goes on using g, so its flag is put back after drawing.
    bool saved = g.mColourCodes;
    g.mColourCodes = true;
    int w = g.DrawColourCodedText(text, x, y, width, justification, draw, start, length);
    g.mColourCodes = saved;
    return w;
}

int Widget::PaintWrappedText(Graphics& g, const Rect& rect, const std::string& text, int lineSpacing,
                             int justification) {
    bool saved = g.mColourCodes;
    g.mColourCodes = true;
    int h = g.DrawWrappedText(rect, text, lineSpacing, justification, nullptr);
    g.mColourCodes = saved;
    return h;
}

int Widget::MeasureWrappedText(Graphics& g, int width, const std::string& text, int lineSpacing) {
    return g.MeasureWrappedTextHeight(width, text, lineSpacing, nullptr);
}

int Widget::CountDigits(int value) {
    // 64-bit powers: 10^10 does not fit an int.
    int count = 1;
    // 305 passes 10 and 100, giving 3; zero and negatives give 1.
    for (int64_t power = 10; power <= value; power *= 10) ++count;
    return count;
}

void Widget::PaintNumberFromStrip(Graphics& g, int value, int x, int y, Image* strip, int spacing) {
    if (!strip) return;
    // A digit strip has no minus sign; negatives would pick cells outside the strip.
    if (value < 0) value = 0;
    int cell = strip->GetWidth() / 10;
    int n = CountDigits(value);
    int64_t divisor = 1;
    for (int i = 0; i < n; ++i) divisor *= 10;
    int advance = 0;
    for (int i = 0; i < n; ++i) {
        Graphics clip(g);
        clip.ClipTo(x + advance, y, cell, strip->GetHeight());
        divisor /= 10;
        int digit = int((value / divisor) % 10);
        // The whole strip is shifted so that the wanted cell lies under the clip. For 305 the
        // divisors 100, 10 and 1 give digits 3, 0 and 5; with 12-pixel cells the 3 shifts the
        // strip 36 pixels left.
        clip.DrawImageAt(strip, x + advance - cell * digit, y);
        advance += cell + spacing;
    }
}

// The right and bottom edges are outside, so adjoining widgets do not share a point.
bool Widget::ContainsPoint(int x, int y) { return x >= mX && x < mX + mWidth && y >= mY && y < mY + mHeight; }

Rect Widget::GetInnerBounds() {
    return Rect(mX + mInsetLeft, mY + mInsetTop, mWidth - mInsetLeft - mInsetRight,
                mHeight - mInsetTop - mInsetBottom);
}

WidgetPoint Widget::GetScreenPosition() const {
    WidgetPoint p{mX, mY};
    for (const WidgetContainer* n = mParent; n; n = n->mParent) {
        p.x += n->mX;
        p.y += n->mY;
    }
    return p;
}

// Falls back to the current host, so a widget without a manager can still set the cursor.
WidgetHost* Widget::GetHost() const {
    if (mManager && mManager->mHost) return mManager->mHost;
    return WidgetHost::Current();
}

void Widget::SelectCursor(int cursor) const {
    if (WidgetHost* host = GetHost()) host->SelectCursor(cursor);
}

}  // namespace Plinth
