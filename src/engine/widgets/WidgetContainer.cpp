/*
 * Keeps the widget tree linked and runs its passes. Changes climb from a node to the root through
 * the invalidate calls, while update, paint and hit-test passes go down with flags that each
 * node's masks alter. The order of mChildren is the painting order, so later children lie on top
 * and the hit test walks the list backwards. Overlaps between siblings are resolved only among the
 * root's children, because a nested widget is repainted together with its top-level ancestor.
 */
#include "engine/widgets/WidgetContainer.h"

#include <algorithm>

#include "engine/graphics/Graphics.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetManager.h"

namespace Plinth {

namespace {

// Applies a node's masks to both flag sets for the node's subtree and restores them on every
// exit, exceptions included.
class MaskScope {
public:
    // Both sets are changed because the modal widget may lie inside this subtree, which switches
    // the active set halfway through.
    MaskScope(PassFlags* flags, int add, int remove)
        : mFlags(flags), mFirst(flags->mAtOrAboveModal), mSecond(flags->mBelowModal) {
        // Removal is applied last, so a bit present in both masks ends up cleared.
        flags->mAtOrAboveModal = (mFirst | add) & ~remove;
        flags->mBelowModal = (mSecond | add) & ~remove;
    }
    ~MaskScope() {
        // mModalReached is left as it is: once the subtree contained the modal widget, the
        // siblings painted after it must use the first set too.
        mFlags->mAtOrAboveModal = mFirst;
        mFlags->mBelowModal = mSecond;
    }
    MaskScope(const MaskScope&) = delete;
    MaskScope& operator=(const MaskScope&) = delete;

private:
    PassFlags* mFlags;
    int mFirst;
    int mSecond;
};

// An invalidation spreading to ancestors and over top-level siblings repaints within the area of
// the change that started it: meanwhile no other area is kept.
class SpreadScope {
public:
    explicit SpreadScope(WidgetManager* manager) : mManager(manager) {
        // A counter and not a flag, because these scopes nest as one invalidation calls the next.
        if (mManager) ++mManager->mSpreading;
    }
    ~SpreadScope() {
        if (mManager) --mManager->mSpreading;
    }
    SpreadScope(const SpreadScope&) = delete;
    SpreadScope& operator=(const SpreadScope&) = delete;

private:
    WidgetManager* mManager;
};

bool ClipsItsSubtree(const WidgetContainer* node) { return node->mClips && !(node->mRemoveMask & PASS_CLIP); }

// Only resets pointers and calls no hook, since it runs while the root is being destroyed.
void ClearManagerLinks(WidgetContainer* node) {
    for (Widget* child : node->mChildren) {
        child->mManager = nullptr;
        ClearManagerLinks(child);
    }
}

}  // namespace

// The cursor starts at the end so that Unlink can compare it before any pass has run.
WidgetContainer::WidgetContainer() : mCursor(mChildren.end()) {}

WidgetContainer::~WidgetContainer() {
    // Children outlive their container: they must not point back at it.
    const bool isRoot = (mManager == this);
    for (Widget* child : mChildren) {
        child->mParent = nullptr;
        // Below other nodes the manager links are already gone, because a widget leaves its
        // manager before it is destroyed.
        if (isRoot) {
            child->mManager = nullptr;
            ClearManagerLinks(child);
        }
    }
}

Rect WidgetContainer::GetBounds() { return Rect(mX, mY, mWidth, mHeight); }

// Edges that only touch do not overlap: with a at x 0 and width 10 and b at x 10, the test 10 < 0
// + 10 fails.
bool WidgetContainer::OverlapsWith(WidgetContainer* other) {
    Rect a = GetBounds();
    Rect b = other->GetBounds();
    return a.mX < b.mX + b.mWidth && a.mY < b.mY + b.mHeight && b.mX < a.mX + a.mWidth &&
           b.mY < a.mY + a.mHeight;
}

// The parent sets this node's dirty flag, so the call climbs until the root, which has no parent,
// marks itself.
void WidgetContainer::Invalidate() {
    if (mParent)
        mParent->InvalidateChild(static_cast<Widget*>(this));
    else
        mDirty = true;
}

void WidgetContainer::InvalidateFully() {
    if (mParent)
        mParent->InvalidateChildFully(static_cast<Widget*>(this));
    else
        mDirty = true;
}

// Moves the part up one parent at a time and cuts it at each clipping node. A part (0, 0, 50, 20)
// of a clipping node of that size at (10, 5), in a clipping 30 by 30 parent at (100, 40), becomes
// (10, 5, 20, 20) and then (110, 45, 20, 20).
Rect WidgetContainer::ScreenAreaOf(const Rect& part) const {
    if (!mManager) return Rect();
    // Without a clipping node on the way a subtree may draw anywhere on the screen.
    bool bounded = ClipsItsSubtree(this);
    Rect area = bounded ? part.Intersection(Rect(0, 0, mWidth, mHeight)) : part;
    for (const WidgetContainer* node = this; node->mParent; node = node->mParent) {
        area.mX += node->mX;
        area.mY += node->mY;
        const WidgetContainer* up = node->mParent;
        // The root is left out here because the screen rectangle cuts the result at the end. While
        // nothing has bounded the area yet, the first clipping ancestor's whole rectangle replaces
        // it, as the subtree may draw anywhere inside.
        if (up->mParent && ClipsItsSubtree(up)) {
            area = bounded ? area.Intersection(Rect(0, 0, up->mWidth, up->mHeight))
                           : Rect(0, 0, up->mWidth, up->mHeight);
            bounded = true;
        }
    }
    const Rect screen(0, 0, mManager->mWidth, mManager->mHeight);
    return bounded ? area.Intersection(screen) : screen;
}

void WidgetContainer::NoteChange(Widget* child, const Rect& part) {
    if (!mManager || mManager->mSpreading > 0) return;
    // A change among the top-level widgets themselves is painted by whichever of them it dirties.
    const Widget* top = nullptr;
    if (mParent) {
        // Climbs until the parent is the root. For root > A > B > C, a change of C is filed under
        // A.
        const WidgetContainer* node = child;
        while (node->mParent && node->mParent->mParent) node = node->mParent;
        top = static_cast<const Widget*>(node);
    }
    mManager->mChangedAreas.Add(top, child->ScreenAreaOf(part));
}

void WidgetContainer::InvalidateArea(const Rect& part) {
    // The part must be noted before the scope opens; after that NoteChange ignores everything,
    // including the full bounds that InvalidateChild would add.
    if (mParent) mParent->NoteChange(static_cast<Widget*>(this), part);
    SpreadScope spread(mManager);
    Invalidate();
}

void WidgetContainer::InvalidateChild(Widget* child) {
    // Noted ahead of the dirty test, so a second change to an already dirty child still adds its
    // area.
    NoteChange(child, Rect(0, 0, child->mWidth, child->mHeight));
    SpreadScope spread(mManager);
    // Also ends the recursion between overlapping siblings, each of which would otherwise dirty
    // the others again.
    if (child->mDirty) return;
    Invalidate();
    child->mDirty = true;
    // Nested widgets repaint with their top-level ancestor, so overlaps matter only at the root.
    if (mParent) return;
    // What lies behind shows through, so the siblings underneath must be painted again as well.
    if (child->mSeeThrough) {
        InvalidateChildFully(child);
        return;
    }
    auto it = Find(child);
    if (it == mChildren.end()) return;
    // Later siblings are painted over the child, so those overlapping it must be repainted on top.
    for (++it; it != mChildren.end(); ++it) {
        Widget* s = *it;
        if (s->mVisible && s->OverlapsWith(child)) InvalidateChild(s);
    }
}

// Has no early return for a dirty child: it may be dirty already without the siblings beneath it
// being so, as when it has just been hidden or is leaving.
void WidgetContainer::InvalidateChildFully(Widget* child) {
    NoteChange(child, Rect(0, 0, child->mWidth, child->mHeight));
    SpreadScope spread(mManager);
    InvalidateFully();
    child->mDirty = true;
    if (mParent) return;
    auto pos = Find(child);
    if (pos == mChildren.end()) return;
    Rect visible = child->GetBounds().Intersection(Rect(0, 0, mWidth, mHeight));
    // Walks down from the child until a sibling covers its on-screen part completely; nothing
    // below that one can show. Cover is judged by two opposite corners: for (10, 10, 20, 20) these
    // are (10, 10) and (29, 29).
    for (auto it = pos; it != mChildren.begin();) {
        --it;
        Widget* s = *it;
        if (!s->mVisible) continue;
        if (!s->mSeeThrough && !s->mNoCover && s->ContainsPoint(visible.mX, visible.mY) &&
            s->ContainsPoint(visible.mX + visible.mWidth - 1, visible.mY + visible.mHeight - 1)) {
            s->Invalidate();
            break;
        }
        if (s->OverlapsWith(child)) InvalidateChild(s);
    }
    // Starts at the child itself, which is harmless because it is already dirty and
    // InvalidateChild returns early.
    for (auto it = pos; it != mChildren.end(); ++it) {
        Widget* s = *it;
        if (s->mVisible && s->OverlapsWith(child)) InvalidateChild(s);
    }
}

void WidgetContainer::SetAllDirty() {
    Invalidate();
    for (Widget* child : mChildren) {
        // Setting the flag first makes the child's own Invalidate stop at the dirty test, after
        // its area has been noted.
        child->mDirty = true;
        child->SetAllDirty();
    }
}

bool WidgetContainer::HasChild(const Widget* widget) const {
    return std::find(mChildren.begin(), mChildren.end(), widget) != mChildren.end();
}

WidgetContainer::ChildList::iterator WidgetContainer::Find(const Widget* widget) {
    return std::find(mChildren.begin(), mChildren.end(), widget);
}

// Each removal from the list goes through here so that a running update pass survives it. If B
// leaves A, B, C during its own tick, the cursor steps to C and mCursorMoved stops the loop from
// stepping once more and skipping C.
void WidgetContainer::Unlink(ChildList::iterator it) {
    if (it == mCursor) {
        ++mCursor;
        mCursorMoved = true;
    }
    mChildren.erase(it);
}

// Null and a widget that is already a child are ignored, so the stacking order does not change on
// a repeated call.
void WidgetContainer::AttachChild(Widget* widget) {
    if (!widget || HasChild(widget)) return;
    // A widget has one parent: leave the old one first.
    if (widget->mParent) widget->mParent->DetachChild(widget);
    mChildren.push_back(widget);
    widget->mManager = mManager;
    widget->mParent = this;
    if (mManager) {
        widget->AttachToManager(mManager);
        widget->InvalidateFully();
        // The new widget may have appeared under a pointer that is not moving.
        mManager->RecheckPointerOver();
    }
    Invalidate();
}

// The caller sets this node's own mManager; each child gets its link before the call goes down
// into its subtree.
void WidgetContainer::AttachToManager(WidgetManager* manager) {
    for (Widget* child : mChildren) {
        child->mManager = manager;
        child->AttachToManager(manager);
        Invalidate();
    }
}

void WidgetContainer::DetachChild(Widget* widget) {
    auto it = Find(widget);
    if (it == mChildren.end()) return;
    WidgetManager* manager = mManager;
    if (manager) {
        // Hooks run from here while the parent links still stand, since a forced release needs the
        // widget's screen position.
        manager->ForgetWidget(widget);
        for (auto& rec : manager->mModalRecords) {
            if (rec.mSavedModal == widget) rec.mSavedModal = nullptr;
            if (rec.mSavedFocus == widget) rec.mSavedFocus = nullptr;
        }
        widget->DetachFromManager(manager);
        // Must come before the unlinking: the siblings to repaint are found from the widget's
        // place in the list.
        InvalidateChildFully(widget);
    }
    widget->mManager = nullptr;
    widget->mParent = nullptr;
    // The widget's own hooks may have restacked it meanwhile.
    it = Find(widget);
    if (it != mChildren.end()) Unlink(it);
}

void WidgetContainer::DetachFromManager(WidgetManager* manager) {
    for (Widget* child : mChildren) {
        // The child keeps its manager link until its hooks and its own subtree are done.
        manager->ForgetWidget(child);
        child->DetachFromManager(manager);
        child->mManager = nullptr;
    }
    if (manager->mPopupWidget == this) manager->mPopupWidget = nullptr;
}

void WidgetContainer::DetachAllChildren(bool deleteChildren, bool recursive) {
    // Takes the front child each time and holds no iterator, because the hooks run by DetachChild
    // may change the list.
    while (!mChildren.empty()) {
        Widget* child = mChildren.front();
        DetachChild(child);
        if (recursive) child->DetachAllChildren(deleteChildren, recursive);
        if (deleteChildren) delete child;
    }
}

void WidgetContainer::PlaceAbove(Widget* widget, Widget* reference) {
    auto it = Find(widget);
    if (it == mChildren.end()) return;
    // Unlinked before the reference is looked up, so a widget placed above itself is not found and
    // goes to the top, as with a null or foreign reference.
    Unlink(it);
    auto ref = reference ? Find(reference) : mChildren.end();
    if (ref == mChildren.end())
        mChildren.push_back(widget);
    else
        mChildren.insert(std::next(ref), widget);
    widget->OnStackingChanged();
}

void WidgetContainer::Tick() { ++mTickCounter; }

void WidgetContainer::TickFraction(float fraction) { (void)fraction; }

void WidgetContainer::Paint(Graphics& g) { (void)g; }

void WidgetContainer::TickTree(PassFlags* flags) {
    MaskScope scope(flags, mAddMask, mRemoveMask);
    if (flags->Active() & PASS_INVALIDATE_EVERY_UPDATE) Invalidate();
    if (!mManager) return;
    // The stored count keeps a node from ticking twice in one pass, for example when it restacks
    // itself to a later place and the loop meets it again.
    if ((flags->Active() & PASS_UPDATE) && mManager->mTickCounter != mLastTickCount) {
        mLastTickCount = mManager->mTickCounter;
        Tick();
    }
    for (mCursor = mChildren.begin(); mCursor != mChildren.end();) {
        mCursorMoved = false;
        Widget* child = *mCursor;
        // Set before the child is visited, so the modal widget itself already runs with the first
        // set. The manager is tested again because Tick may have detached this node.
        if (mManager && child == mManager->mModalWidget) flags->mModalReached = true;
        child->TickTree(flags);
        if (!mCursorMoved) ++mCursor;
    }
}

void WidgetContainer::TickFractionTree(PassFlags* flags, float fraction) {
    MaskScope scope(flags, mAddMask, mRemoveMask);
    if (flags->Active() & PASS_UPDATE) TickFraction(fraction);
    for (mCursor = mChildren.begin(); mCursor != mChildren.end();) {
        mCursorMoved = false;
        Widget* child = *mCursor;
        if (mManager && child == mManager->mModalWidget) flags->mModalReached = true;
        child->TickFractionTree(flags, fraction);
        if (!mCursorMoved) ++mCursor;
    }
}

void WidgetContainer::PaintTree(PassFlags* flags, Graphics& g) {
    // Overlays of a lower priority belong beneath this node, so they are painted before it.
    if (mManager && mPriority > mManager->mLowestOverlayPriority) mManager->FlushOverlays(mPriority);
    MaskScope scope(flags, mAddMask, mRemoveMask);
    if (mClips && (flags->Active() & PASS_CLIP)) g.ClipTo(0, 0, mWidth, mHeight);
    if (mChildren.empty()) {
        if (flags->Active() & PASS_DRAW) Paint(g);
        return;
    }
    if (flags->Active() & PASS_DRAW) {
        // Keeps whatever Paint changes in the graphics state from reaching the copies made for the
        // children.
        g.SaveState();
        Paint(g);
        g.RestoreState();
    }
    for (Widget* child : mChildren) {
        // A hidden child is skipped before its flag is cleared, so it stays dirty.
        if (!child->mVisible) continue;
        if (mManager && child == mManager->mModalWidget) flags->mModalReached = true;
        Graphics copy(g);
        copy.MoveOrigin(child->mX, child->mY);
        child->PaintTree(flags, copy);
        child->mDirty = false;
    }
}

Widget* WidgetContainer::FindWidgetAt(int x, int y, int flags, int* localX, int* localY) {
    int f = (flags | mAddMask) & ~mRemoveMask;
    // Front to back, with a child's own subtree tried before the child. No bounds are tested
    // before going down, so a descendant can be hit outside its parent.
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it) {
        Widget* c = *it;
        // Tests the flags before the child's masks are applied, so a child cannot give itself
        // pointer input that this node lacks.
        if ((f & PASS_POINTER_INPUT) && c->mVisible) {
            if (Widget* found = c->FindWidgetAt(x - c->mX, y - c->mY, f, localX, localY)) return found;
            if (c->mHitTestable && c->GetInnerBounds().Contains(x, y) &&
                c->IsOpaqueAt(x - c->mX, y - c->mY)) {
                if (localX) *localX = x - c->mX;
                if (localY) *localY = y - c->mY;
                return c;
            }
        }
        // Going backwards, everything after the modal widget lies below it, so the masks for lower
        // widgets apply from the next sibling on.
        if (mManager && c == mManager->mModalWidget)
            f = (f | mManager->mBelowModalAddMask) & ~mManager->mBelowModalRemoveMask;
    }
    return nullptr;
}

}  // namespace Plinth
