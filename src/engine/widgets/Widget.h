/*
 * Joins tree membership, taken from the container base, with the per-widget state and hooks that
 * the manager drives. The manager finds a widget by hit test or focus, sets mIsOver and mIsDown
 * itself, then calls the matching hook with coordinates local to the widget. Painting and input
 * read the flags declared here, so changing one directly takes effect on the next pass but marks
 * nothing dirty.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/graphics/Color.h"
#include "engine/graphics/Rect.h"
#include "engine/widgets/WidgetContainer.h"

namespace Plinth {

class Font;
class Graphics;
class Image;
class WidgetHost;

// A position or offset in widget coordinates.
struct WidgetPoint {
    int x = 0;
    int y = 0;
};

// A node of the tree that is shown and takes input. The input hooks are empty here.
class Widget : public WidgetContainer {
public:
    // Hiding stops painting and hit tests for the whole subtree, but update passes still visit it.
    bool mVisible = true;
    // When false only this widget is skipped by the hit test; its children can still be found.
    bool mHitTestable = true;
    // An inactive widget still stops the hit test: the manager then reports no widget at all, not
    // the one behind.
    bool mInactive = false;
    // Kept by the two focus hooks, so an override that skips the base version leaves it stale. It
    // can be false while the manager still holds this widget as focus, as when the window is
    // deactivated.
    bool mHasFocus = false;
    bool mIsDown = false;
    bool mIsOver = false;
    // Stops a widget from counting as a full cover when InvalidateChildFully looks for what lies
    // beneath a changed sibling.
    bool mNoCover = false;
    std::vector<Color> mColors;
    int mInsetLeft = 0;
    int mInsetTop = 0;
    int mInsetRight = 0;
    int mInsetBottom = 0;
    bool mHandCursor = false;
    bool mAcceptsFocus = false;
    Widget* mTabPrev = nullptr;
    Widget* mTabNext = nullptr;

    Widget() = default;
    // A widget destroyed while attached leaves its parent and the manager first.
    ~Widget() override;

    virtual void OnStackingChanged() {}
    virtual void SetVisible(bool visible);
    virtual void SetColorsRGBA(const int (*table)[4], int count);
    virtual void SetColorsRGB(const int (*table)[3], int count);
    virtual void SetColor(int index, const Color& color);
    virtual Color GetColorOr(int index, const Color& fallback);
    virtual const Color& GetColor(int index);
    virtual void SetInactive(bool inactive);
    virtual void ShowHandCursor(bool show);
    virtual void SetBoundsRect(const Rect& r) { SetBounds(r.mX, r.mY, r.mWidth, r.mHeight); }
    virtual void SetBounds(int x, int y, int width, int height);
    // Goes through SetBounds, so overriding that one method also catches moves.
    virtual void MoveTo(int x, int y) { SetBounds(x, y, mWidth, mHeight); }
    virtual bool AcceptsFocus() { return mAcceptsFocus; }
    virtual void PaintOverlay(Graphics& g) { (void)g; }
    virtual void OnFocusGained() { mHasFocus = true; }
    virtual void OnFocusLost() { mHasFocus = false; }
    virtual void OnCharTyped(char c) { (void)c; }
    virtual void OnKeyPressed(int key);
    virtual void OnKeyReleased(int key) { (void)key; }
    virtual void OnMouseEntered() {}
    virtual void OnMouseLeft() {}
    virtual void OnPointerMove(int x, int y) { (void)x, (void)y; }
    virtual void OnPointerButtonDown(int x, int y, int button, int clicks) {
        (void)x, (void)y, (void)button, (void)clicks;
    }
    // Gets the manager's signed button code, not a button number and a click count.
    virtual void OnPointerPress(int x, int y, int code);
    virtual void OnPointerButtonUp(int x, int y, int button, int clicks) {
        (void)x, (void)y, (void)button, (void)clicks;
    }
    virtual void OnPointerRelease(int x, int y, int code);
    virtual void OnPointerReleased(int x, int y) { (void)x, (void)y; }
    virtual void OnPointerDrag(int x, int y) { (void)x, (void)y; }
    virtual void OnWheel(int delta) { (void)delta; }
    // Asked only for points inside GetInnerBounds; returning false lets the hit test go on to the
    // widgets behind.
    virtual bool IsOpaqueAt(int x, int y) {
        (void)x, (void)y;
        return true;
    }
    virtual void PaintCenteredTextLineShadowed(Rect* out, Graphics& g, int y, const std::string& text,
                                               const Color& textColor, const Color& shadowColor,
                                               const WidgetPoint& offset);
    virtual void PaintCenteredTextLine(Rect* out, Graphics& g, int y, const std::string& text);
    virtual int PaintText(Graphics& g, const std::string& text, int x, int y, int width, int justification,
                          bool draw = true, int start = 0, int length = -1);
    virtual int PaintWrappedText(Graphics& g, const Rect& rect, const std::string& text, int lineSpacing,
                                 int justification);
    virtual int MeasureWrappedText(Graphics& g, int width, const std::string& text, int lineSpacing);
    virtual int CountDigits(int value);
    virtual void PaintNumberFromStrip(Graphics& g, int value, int x, int y, Image* strip, int spacing);
    // The point is in the parent's coordinates, unlike the one given to IsOpaqueAt.
    virtual bool ContainsPoint(int x, int y);
    virtual Rect GetInnerBounds();

    WidgetPoint GetScreenPosition() const;
    // The manager's host when attached, else the current host; may be null.
    WidgetHost* GetHost() const;
    void SelectCursor(int cursor) const;

    // The manager's button code of the middle button; negative codes are the right button's.
    static constexpr int kMiddleButtonCode = 3;
    // Button code of the manager -> (button 0 left, 1 right, 2 middle; clicks).
    static void TranslateCode(int code, int* button, int* clicks);
};

}  // namespace Plinth
