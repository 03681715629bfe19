#pragma once
#include <climits>
#include <vector>

#include "engine/widgets/ChangedAreas.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetContainer.h"

namespace Plinth {

class Graphics;
class Image;
class PlinthAppBase;
class WidgetHost;

// Button codes handed in by the application.
enum PointerCode {
    POINTER_LEFT = 1,
    POINTER_LEFT_DOUBLE = 2,
    POINTER_RIGHT = -1,
    POINTER_RIGHT_DOUBLE = -2,
    POINTER_MIDDLE = 3,
};

struct ModalMasks {
    int mAdd = 0;
    int mRemove = 0;
};

// The root of the widget tree: routes input and starts the passes. The application's entry
// points are virtual so that what the application feeds in can be observed.
class WidgetManager : public WidgetContainer {
public:
    struct ModalRecord {
        Widget* mLayer = nullptr;
        Widget* mSavedModal = nullptr;
        Widget* mSavedFocus = nullptr;
        int mSavedAdd = 0;
        int mSavedRemove = 0;
    };
    struct OverlayEntry {
        Widget* mWidget = nullptr;
        int mPriority = 0;
    };

    static constexpr int kKeyCount = 255;

    Widget* mCtrlTabWidget = nullptr;
    Graphics* mCurrentGraphics = nullptr;
    PlinthAppBase* mApp = nullptr;
    // The widgets' host; null means the current host (WidgetHost::Current()).
    WidgetHost* mHost = nullptr;
    Image* mTargetImage = nullptr;
    Widget* mPopupWidget = nullptr;
    std::vector<OverlayEntry> mOverlays;
    int mLowestOverlayPriority = INT_MAX;
    bool mWindowFocused = true;
    Widget* mFocusWidget = nullptr;
    Widget* mHeldWidget = nullptr;
    Widget* mOverWidget = nullptr;
    Widget* mModalWidget = nullptr;
    int mWindowInactiveAddMask = 0;
    int mWindowInactiveRemoveMask = 0;
    int mBelowModalAddMask = 0;
    int mBelowModalRemoveMask = 0;
    ModalMasks mDefaultModalMasks{0, PASS_POINTER_INPUT | PASS_KEYBOARD_INPUT};
    std::vector<ModalRecord> mModalRecords;
    bool mPointerInWindow = false;
    int mLastPointerX = 0;
    int mLastPointerY = 0;
    Rect mPaintedArea;
    // Where widgets changed since they were painted: the next paint pass draws only there.
    ChangedAreas mChangedAreas;
    // How deep an invalidation is spreading; while it does, no area is kept (see NoteChange).
    int mSpreading = 0;
    int mHeldButtons = 0;
    int mPhysicalButtons = 0;
    bool mKeyDown[kKeyCount] = {};
    int mDefaultFlags = PASS_UPDATE | PASS_DRAW | PASS_CLIP | PASS_POINTER_INPUT | PASS_KEYBOARD_INPUT;

    explicit WidgetManager(PlinthAppBase* app);
    explicit WidgetManager(WidgetHost* host);
    ~WidgetManager() override;

    virtual void Resize(int width, int height);

    virtual bool HandlePointerMove(int x, int y);
    virtual bool HandlePointerDown(int x, int y, int code);
    virtual bool HandlePointerUp(int x, int y, int code);
    // The position is where the pointer left; routing does not need it.
    virtual bool HandlePointerExit(int x, int y);
    virtual bool HandleWheel(int notches);
    virtual bool HandleChar(char c);
    virtual bool HandleKeyDown(int key);
    virtual bool HandleKeyUp(int key);

    virtual void OnWindowFocusGained();
    virtual void OnWindowFocusLost();
    virtual void ReleaseHeldButtons();
    void MoveFocusTo(Widget* widget);

    Widget* GetWidgetAt(int x, int y, int* localX, int* localY);
    bool IsBelow(Widget* a, Widget* b);

    void PushModalLayer(Widget* widget, ModalMasks masks);
    void PushModalLayerWithDefaults(Widget* widget);
    void RemoveModalLayer(Widget* widget);
    // Removes the widget's own layer wherever it lies; the layer above it then restores what this
    // one saved. The newest layer goes as with RemoveModalLayer.
    void DropModalLayer(Widget* widget);

    void ShowPopupWidget(Widget* widget);
    void ClosePopupWidget();

    void ForgetWidget(Widget* widget);
    void RecheckPointerOver();

    virtual bool UpdateTick();
    bool UpdateFraction(float fraction);
    virtual bool PaintDirty();
    // What the last PaintDirty drew over, within the manager's bounds; empty when it drew nothing.
    const Rect& PaintedArea() const { return mPaintedArea; }
    void PaintAllTo(Graphics& g);
    void GetRootFlags(PassFlags* flags);
    // Paints the queued overlays whose priority is below the given one.
    void FlushOverlays(int upTo);

    bool IsKeyDown(int key) const { return key >= 0 && key < kKeyCount && mKeyDown[key]; }
    void SetTargetImage(Image* image) { mTargetImage = image; }
    Image* TargetImage() const { return mTargetImage; }
    // Buttons held on the held widget: left 1, right 2, middle 4.
    int HeldButtons() const { return mHeldButtons; }

private:
    static int ButtonBit(int code);
    // Whether a top-level widget's drawing stays within its bounds.
    static bool Clipped(Widget* c, const PassFlags& flags);
    // Paints a dirty top-level widget's whole subtree once for each area it may draw in, cut to
    // that area; at least once, so that its subtree is clean afterwards.
    void PaintCut(Widget* c, const std::vector<Rect>& areas, PassFlags* flags, const Graphics& g, bool is3D);
    void Enter(Widget* w);
    void Leave(Widget* w);
    void UpdatePointerPosition(int x, int y);
    void Drag(int x, int y);
    // Releases every button the widget holds, clearing the hold first.
    void ReleaseHeldOf(Widget* w, int mask);
    void SetModalState(Widget* widget, int add, int remove);
};

}  // namespace Plinth
