#pragma once
#include <list>

#include "engine/graphics/Rect.h"

namespace Plinth {

class Graphics;
class Widget;
class WidgetManager;

// Pass flag bits, carried down the tree by every pass.
enum PassFlagBits {
    PASS_UPDATE = 1,
    PASS_INVALIDATE_EVERY_UPDATE = 2,
    PASS_DRAW = 4,
    PASS_CLIP = 8,
    PASS_POINTER_INPUT = 16,
    PASS_KEYBOARD_INPUT = 32,
};

struct PassFlags {
    int mAtOrAboveModal = 0;
    int mBelowModal = 0;
    // Once a pass reaches the modal widget, every later node uses the first set.
    bool mModalReached = false;

    int Active() const { return mModalReached ? mAtOrAboveModal : mBelowModal; }
};

// A node of the widget tree. It does not own its children.
class WidgetContainer {
public:
    using ChildList = std::list<Widget*>;

    ChildList mChildren;
    WidgetManager* mManager = nullptr;
    WidgetContainer* mParent = nullptr;
    // Iteration cursor of a running update pass, so a child may leave the list meanwhile.
    bool mCursorMoved = false;
    ChildList::iterator mCursor;
    int mLastTickCount = 0;
    int mTickCounter = 0;
    bool mDirty = false;
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    bool mSeeThrough = false;
    bool mClips = true;
    int mAddMask = 0;
    int mRemoveMask = 0;
    int mPriority = 0;

    WidgetContainer();
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;
    virtual ~WidgetContainer();

    virtual Rect GetBounds();
    virtual bool OverlapsWith(WidgetContainer* other);
    virtual void InvalidateChild(Widget* child);
    virtual void Invalidate();
    virtual void InvalidateChildFully(Widget* child);
    virtual void InvalidateFully();
    // Invalidate, with only a part of this node (its own coordinates) to be painted again.
    void InvalidateArea(const Rect& part);
    virtual void AttachToManager(WidgetManager* manager);
    virtual void DetachFromManager(WidgetManager* manager);
    virtual void Tick();
    virtual void TickTree(PassFlags* flags);
    virtual void TickFraction(float fraction);
    virtual void TickFractionTree(PassFlags* flags, float fraction);
    virtual void Paint(Graphics& g);
    virtual void PaintTree(PassFlags* flags, Graphics& g);

    void AttachChild(Widget* widget);
    void DetachChild(Widget* widget);
    void DetachAllChildren(bool deleteChildren, bool recursive);
    void PlaceAbove(Widget* widget, Widget* reference);
    virtual void SetAllDirty();
    bool HasChild(const Widget* widget) const;

    // Hit test in this node's coordinates; the local coordinates are written when non-null.
    Widget* FindWidgetAt(int x, int y, int flags, int* localX, int* localY);

protected:
    // The part in screen coordinates, cut by every clipping node on the way up: where painting
    // this node's subtree may change pixels. Empty when the node is on no manager.
    Rect ScreenAreaOf(const Rect& part) const;
    // Keeps the area of a child that changed, unless the change only spreads one made elsewhere.
    void NoteChange(Widget* child, const Rect& part);
    ChildList::iterator Find(const Widget* widget);
    void Unlink(ChildList::iterator it);
};

}  // namespace Plinth
