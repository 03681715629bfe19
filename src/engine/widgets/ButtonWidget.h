#pragma once
#include <string>

#include "engine/graphics/Rect.h"
#include "engine/widgets/Widget.h"

namespace Plinth {

class Font;
class Image;

class ButtonListener {
public:
    virtual ~ButtonListener() = default;
    // clicks is the manager's button code: 1 or 2 left, -1 or -2 right, 3 middle.
    virtual void OnButtonPressedCount(int id, int clicks) {
        (void)clicks;
        OnButtonPressed(id);
    }
    virtual void OnButtonPressed(int id) { (void)id; }
    // The click.
    virtual void OnButtonReleased(int id) { (void)id; }
    virtual void OnButtonHeld(int id) { (void)id; }
    virtual void OnButtonHoverStart(int id) { (void)id; }
    virtual void OnButtonHoverEnd(int id) { (void)id; }
    virtual void OnButtonHoverMove(int id, int x, int y) { (void)id, (void)x, (void)y; }
};

// A push button: state images or cells of one image, a hover fade, or a grey bevel.
// Colour 0 is the label, colour 1 the label under the pointer.
class ButtonWidget : public Widget {
public:
    int mId;
    std::string mLabel;
    int mLabelAlignment = 0;  // 0 centred, 1 right, other left
    Font* mFont = nullptr;    // owned
    Image* mNormalImage = nullptr;
    Image* mOverImage = nullptr;
    Image* mDownImage = nullptr;
    Image* mInactiveImage = nullptr;
    Rect mNormalRect;
    Rect mOverRect;
    Rect mDownRect;
    Rect mInactiveRect;
    bool mInverted = false;
    bool mHiddenLook = false;
    bool mNoFrame = false;
    ButtonListener* mListener;
    double mFade = 0;
    double mFadeOutStep = 0;
    double mFadeInStep = 0;

    ButtonWidget(int id, ButtonListener* listener);
    ~ButtonWidget() override;

    void Tick() override;
    void Paint(Graphics& g) override;
    void SetInactive(bool inactive) override;
    void OnMouseEntered() override;
    void OnMouseLeft() override;
    void OnPointerMove(int x, int y) override;
    void OnPointerPress(int x, int y, int code) override;
    void OnPointerReleased(int x, int y) override;

    virtual void DrawStateImage(Graphics& g, Image* image, const Rect& source, int x, int y);
    virtual void SetFont(Font& font);
    virtual bool IsPressed();

protected:
    bool HasOverState() const { return mOverImage || mOverRect.mWidth != 0; }
    bool HasInactiveState() const { return mInactiveImage || mInactiveRect.mWidth != 0; }
    bool HasNormalState() const { return mNormalImage || mNormalRect.mWidth != 0; }
    bool HasDownState() const { return mDownImage || mDownRect.mWidth != 0; }
    // Makes the default font when a label needs one.
    void EnsureFont(int points);
    void InvalidateForHover();
    // The outer edges in two colours, then two shading strips in grey 132.
    void PaintBevel(Graphics& g, const Color& topLeft, const Color& bottomRight, const Rect& shade1,
                    const Rect& shade2);
};

}  // namespace Plinth
