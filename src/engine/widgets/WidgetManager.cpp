/*
 * Acts as the root of the tree: it routes pointer and keyboard events to widgets, stacks modal
 * layers, and starts the update and paint passes. Events depend on three shared pointers, to the
 * widget under the pointer, the one holding the pressed buttons and the one with focus. Hooks may
 * detach widgets, so these pointers are generally cleared before a leaving hook runs and checked
 * again after hooks that could change them. Invalidations gather areas between paints, and
 * PaintDirty uses them to limit what it draws.
 */
#include "engine/widgets/WidgetManager.h"

#include <algorithm>
#include <iterator>

#include "engine/graphics/DDImage.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageHost.h"
#include "engine/widgets/WidgetHost.h"
#include "platform/window/messages.h"

namespace Plinth {

using platform::VK_CONTROL;
using platform::VK_TAB;

// The root is its own manager, which is how attached children get their link and how the base
// destructor recognises the root.
WidgetManager::WidgetManager(PlinthAppBase* app) : mApp(app) { mManager = this; }

WidgetManager::WidgetManager(WidgetHost* host) : mHost(host) { mManager = this; }

WidgetManager::~WidgetManager() = default;

// Only stores the size, which limits the areas of later invalidations and paints; nothing is
// marked dirty.
void WidgetManager::Resize(int width, int height) {
    if (width != mWidth || height != mHeight) {
        mWidth = width;
        mHeight = height;
    }
}

// Any other code counts as the left button: -2 gives 2, 3 gives 4, and both 1 and 2 give 1.
int WidgetManager::ButtonBit(int code) {
    if (code < 0) return 2;
    if (code == Widget::kMiddleButtonCode) return 4;
    return 1;
}

// The flag is set before the hook so that the hook sees the new state; the hand cursor comes last.
void WidgetManager::Enter(Widget* w) {
    w->mIsOver = true;
    w->OnMouseEntered();
    if (w->mHandCursor) w->ShowHandCursor(true);
}

void WidgetManager::Leave(Widget* w) {
    w->mIsOver = false;
    w->OnMouseLeft();
    if (w->mHandCursor) w->ShowHandCursor(false);
}

Widget* WidgetManager::GetWidgetAt(int x, int y, int* localX, int* localY) {
    PassFlags flags;
    GetRootFlags(&flags);
    // Starts with the set for widgets above the modal one, because the search runs from the front;
    // FindWidgetAt switches masks itself once it passes the modal widget.
    Widget* w = FindWidgetAt(x, y, flags.mAtOrAboveModal, localX, localY);
    if (w && w->mInactive) return nullptr;
    return w;
}

// Being painted earlier counts as below, so an ancestor is below its own descendants. With a null
// b, each attached a counts as below; a detached a never does.
bool WidgetManager::IsBelow(Widget* a, Widget* b) {
    // Depth-first in painting order: 1 when a comes first, -1 when b does.
    struct Walk {
        static int Visit(WidgetContainer* node, Widget* a, Widget* b) {
            for (Widget* c : node->mChildren) {
                if (c == a) return 1;
                if (c == b) return -1;
                if (int r = Visit(c, a, b)) return r;
            }
            return 0;
        }
    };
    if (!a || a == b) return false;
    return Walk::Visit(this, a, b) == 1;
}

void WidgetManager::UpdatePointerPosition(int x, int y) {
    int oldX = mLastPointerX, oldY = mLastPointerY;
    mLastPointerX = x;
    mLastPointerY = y;
    int lx = 0, ly = 0;
    Widget* p = GetWidgetAt(x, y, &lx, &ly);
    if (p == mOverWidget) {
        // A recheck at an unchanged position sends no move to the widget that was already under
        // the pointer.
        if ((oldX == x && oldY == y) || !p) return;
    } else {
        if (Widget* old = mOverWidget) {
            // Cleared first, so a leave hook that detaches the widget does not make ForgetWidget
            // call the hook again.
            mOverWidget = nullptr;
            Leave(old);
        }
        mOverWidget = p;
        if (!p) return;
        Enter(p);
        // The enter hook may have detached the widget.
        if (mOverWidget != p) return;
    }
    p->OnPointerMove(lx, ly);
}

bool WidgetManager::HandlePointerMove(int x, int y) {
    // While a button is held, moves become drags, even when the press hit no widget.
    if (mHeldButtons != 0) {
        Drag(x, y);
    } else {
        mPointerInWindow = true;
        UpdatePointerPosition(x, y);
    }
    return true;
}

void WidgetManager::Drag(int x, int y) {
    mPointerInWindow = true;
    mLastPointerX = x;
    mLastPointerY = y;
    // During a drag only the holding widget can count as being under the pointer.
    if (mOverWidget && mOverWidget != mHeldWidget) {
        Widget* old = mOverWidget;
        mOverWidget = nullptr;
        Leave(old);
    }
    if (!mHeldWidget) return;
    WidgetPoint s = mHeldWidget->GetScreenPosition();
    // The coordinates are relative to the holder and go negative when the pointer is left of or
    // above it.
    mHeldWidget->OnPointerDrag(x - s.x, y - s.y);
    // The drag hook may have detached the holder, which clears this pointer.
    if (!mHeldWidget) return;
    // Turns the holder's over state off and on as the pointer leaves and comes back.
    Widget* p = GetWidgetAt(x, y, nullptr, nullptr);
    if (p == mHeldWidget) {
        if (!mOverWidget) {
            mOverWidget = mHeldWidget;
            Enter(mOverWidget);
        }
    } else if (mOverWidget) {
        Widget* old = mOverWidget;
        mOverWidget = nullptr;
        Leave(old);
    }
}

bool WidgetManager::HandlePointerDown(int x, int y, int code) {
    int bit = ButtonBit(code);
    mPhysicalButtons |= bit;
    // The widget gets its enter and move hooks before the press.
    UpdatePointerPosition(x, y);
    // Done before the hit test below, so a press outside the popup reaches whatever the closed
    // popup no longer covers. The popup is a child of the root, so these coordinates fit its
    // ContainsPoint.
    if (mPopupWidget && !mPopupWidget->ContainsPoint(x, y)) ClosePopupWidget();
    Widget* p = GetWidgetAt(x, y, nullptr, nullptr);
    // A further button goes to the widget that holds the first one, wherever the pointer is now.
    if (mHeldWidget) p = mHeldWidget;
    mHeldButtons |= bit;
    // Set before the focus changes, so a widget detached by a focus hook is noticed by the
    // comparison that follows.
    mHeldWidget = p;
    if (!p) return true;
    if (p->AcceptsFocus()) MoveFocusTo(p);
    // The focus hooks may have detached it.
    if (mHeldWidget != p) return true;
    p->mIsDown = true;
    WidgetPoint s = p->GetScreenPosition();
    p->OnPointerPress(x - s.x, y - s.y, code);
    return true;
}

bool WidgetManager::HandlePointerUp(int x, int y, int code) {
    int bit = ButtonBit(code);
    mPhysicalButtons &= ~bit;
    if (mHeldWidget && (mHeldButtons & bit)) {
        Widget* w = mHeldWidget;
        mHeldButtons &= ~bit;
        // The hold ends with the last button: with left and right down the bits are 3, releasing
        // left leaves 2 and the same holder, and releasing right leaves 0.
        if (mHeldButtons == 0) mHeldWidget = nullptr;
        w->mIsDown = false;
        WidgetPoint s = w->GetScreenPosition();
        w->OnPointerRelease(x - s.x, y - s.y, code);
    } else {
        // The press hit no widget, or the hold was dropped since, so no release hook is called.
        mHeldButtons &= ~bit;
    }
    // The pointer may have ended over another widget, which is entered only now that the hold is
    // over.
    UpdatePointerPosition(x, y);
    return true;
}

// Sends one release for each button bit in the mask, at the last known position. Callers clear the
// held state first, so a hook that detaches the widget cannot trigger a second round.
void WidgetManager::ReleaseHeldOf(Widget* w, int mask) {
    // One code for each bit that ButtonBit gives: a mask of 5 sends codes 1 and 3.
    static const int kCodes[3] = {1, -1, 3};
    for (int code : kCodes) {
        if (!(mask & ButtonBit(code))) continue;
        w->mIsDown = false;
        WidgetPoint s = w->GetScreenPosition();
        w->OnPointerRelease(mLastPointerX - s.x, mLastPointerY - s.y, code);
    }
}

void WidgetManager::ReleaseHeldButtons() {
    if (mHeldWidget && mHeldButtons != 0) {
        // Cleared first, so a release hook that detaches the widget does not release again.
        Widget* w = mHeldWidget;
        int mask = mHeldButtons;
        mHeldWidget = nullptr;
        mHeldButtons = 0;
        ReleaseHeldOf(w, mask);
    }
    // Also drops bits of presses that hit no widget.
    mHeldButtons = 0;
    mHeldWidget = nullptr;
}

bool WidgetManager::HandlePointerExit(int x, int y) {
    (void)x, (void)y;
    // Keeps RecheckPointerOver from entering a widget at the old position. The held widget stays,
    // so a drag can go on outside the window.
    mPointerInWindow = false;
    if (Widget* old = mOverWidget) {
        mOverWidget = nullptr;
        Leave(old);
    }
    return true;
}

void WidgetManager::RecheckPointerOver() {
    if (mHeldWidget) {
        // During a hold this can only take the over state away; Drag gives it back.
        if (mOverWidget && mOverWidget != GetWidgetAt(mLastPointerX, mLastPointerY, nullptr, nullptr)) {
            Widget* old = mOverWidget;
            mOverWidget = nullptr;
            Leave(old);
        }
    } else if (mPointerInWindow) {
        UpdatePointerPosition(mLastPointerX, mLastPointerY);
    }
}

bool WidgetManager::HandleWheel(int notches) {
    // The wheel follows the focus, not the pointer.
    if (mFocusWidget) mFocusWidget->OnWheel(notches);
    return true;
}

bool WidgetManager::HandleKeyDown(int key) {
    // The range protects the table; a key outside it is still passed to the focused widget.
    if (key >= 0 && key < 255) mKeyDown[key] = true;
    if (mFocusWidget) mFocusWidget->OnKeyPressed(key);
    return true;
}

bool WidgetManager::HandleKeyUp(int key) {
    if (key >= 0 && key < 255) mKeyDown[key] = false;
    // The release of Tab with Control held is not passed on.
    if (key == VK_TAB && mKeyDown[VK_CONTROL]) return true;
    if (mFocusWidget) mFocusWidget->OnKeyReleased(key);
    return true;
}

bool WidgetManager::HandleChar(char c) {
    // With Control held, a tab character goes to the chosen widget, or nowhere if there is none,
    // and never to the focused one.
    if (c == '\t' && mKeyDown[VK_CONTROL]) {
        if (mCtrlTabWidget) mCtrlTabWidget->OnCharTyped('\t');
    } else if (mFocusWidget) {
        mFocusWidget->OnCharTyped(c);
    }
    return true;
}

void WidgetManager::MoveFocusTo(Widget* widget) {
    if (widget == mFocusWidget) return;
    Widget* old = mFocusWidget;
    mFocusWidget = nullptr;
    if (old) old->OnFocusLost();
    // Tested after the lost hook, which may have detached the new widget. A null widget or one of
    // another manager leaves nothing focused.
    if (widget && widget->mManager == this) {
        mFocusWidget = widget;
        // While the window is inactive the hook waits until OnWindowFocusGained.
        if (mWindowFocused) widget->OnFocusGained();
    }
}

void WidgetManager::OnWindowFocusGained() {
    if (mWindowFocused) return;
    mWindowFocused = true;
    if (mFocusWidget) mFocusWidget->OnFocusGained();
}

void WidgetManager::OnWindowFocusLost() {
    if (!mWindowFocused) return;
    mPhysicalButtons = 0;
    // Sends releases for keys still down, because their real releases may go to another window.
    // Going upwards handles Tab (9) before Control (17), so the Control test still sees its old
    // state.
    for (int key = 0; key < 255; ++key) {
        if (!mKeyDown[key]) continue;
        mKeyDown[key] = false;
        if (key == VK_TAB && mKeyDown[VK_CONTROL]) continue;
        if (mFocusWidget) mFocusWidget->OnKeyReleased(key);
    }
    mWindowFocused = false;
    // The pointer is kept, so the same widget gets the focus back with the window.
    if (mFocusWidget) mFocusWidget->OnFocusLost();
}

// Removes each use the manager makes of one widget, and must run while that widget is still
// linked. Its children are not covered; DetachFromManager calls this for each of them.
void WidgetManager::ForgetWidget(Widget* widget) {
    if (!widget) return;
    if (widget == mOverWidget) {
        mOverWidget = nullptr;
        Leave(widget);
    }
    if (widget == mHeldWidget) {
        int mask = mHeldButtons;
        mHeldWidget = nullptr;
        mHeldButtons = 0;
        ReleaseHeldOf(widget, mask);
    }
    if (widget == mFocusWidget) {
        mFocusWidget = nullptr;
        widget->OnFocusLost();
    }
    // The lower-widget masks may stay, since GetRootFlags treats the modal widget as reached when
    // there is none.
    if (widget == mModalWidget) mModalWidget = nullptr;
    if (widget == mCtrlTabWidget) mCtrlTabWidget = nullptr;
    // A focus saved by a layer must not come back to a widget that went.
    for (ModalRecord& r : mModalRecords)
        if (r.mSavedFocus == widget) r.mSavedFocus = nullptr;
}

void WidgetManager::SetModalState(Widget* widget, int add, int remove) {
    mModalWidget = widget;
    mBelowModalAddMask = add;
    mBelowModalRemoveMask = remove;
    // Only widgets painted before the modal one lose their state, and only for the kind of input
    // being removed.
    if (mOverWidget && (remove & PASS_POINTER_INPUT) && IsBelow(mOverWidget, widget)) {
        Widget* old = mOverWidget;
        mOverWidget = nullptr;
        Leave(old);
    }
    if (mHeldWidget && (remove & PASS_POINTER_INPUT) && IsBelow(mHeldWidget, widget)) {
        Widget* held = mHeldWidget;
        int mask = mHeldButtons;
        mHeldWidget = nullptr;
        mHeldButtons = 0;
        ReleaseHeldOf(held, mask);
    }
    if (mFocusWidget && (remove & PASS_KEYBOARD_INPUT) && IsBelow(mFocusWidget, widget)) {
        Widget* old = mFocusWidget;
        mFocusWidget = nullptr;
        old->OnFocusLost();
    }
}

void WidgetManager::PushModalLayer(Widget* widget, ModalMasks masks) {
    // Saved before SetModalState, which may take the focus from a widget below the new layer.
    mModalRecords.push_back({widget, mModalWidget, mFocusWidget, mBelowModalAddMask, mBelowModalRemoveMask});
    SetModalState(widget, masks.mAdd, masks.mRemove);
}

void WidgetManager::PushModalLayerWithDefaults(Widget* widget) { PushModalLayer(widget, mDefaultModalMasks); }

void WidgetManager::RemoveModalLayer(Widget* widget) {
    // Works on the topmost layer only; DropModalLayer handles one further down.
    if (mModalRecords.empty() || mModalRecords.back().mLayer != widget) return;
    for (;;) {
        ModalRecord rec = mModalRecords.back();
        mModalRecords.pop_back();
        SetModalState(rec.mSavedModal, rec.mSavedAdd, rec.mSavedRemove);
        // The saved focus returns only if nothing else holds the focus by now.
        if (!mFocusWidget && rec.mSavedFocus) {
            mFocusWidget = rec.mSavedFocus;
            mFocusWidget->OnFocusGained();
        }
        // A layer whose modal widget went meanwhile is stale: it goes with the one above.
        if (mModalWidget || mModalRecords.empty()) break;
    }
}

void WidgetManager::DropModalLayer(Widget* widget) {
    auto it = std::find_if(mModalRecords.rbegin(), mModalRecords.rend(),
                           [widget](const ModalRecord& r) { return r.mLayer == widget; });
    if (it == mModalRecords.rend()) return;
    if (it == mModalRecords.rbegin()) {
        RemoveModalLayer(widget);
        return;
    }
    // In reverse order the previous element is the layer pushed later. With layers A, B, C,
    // dropping B gives C the state that B had saved, so removing C goes straight back to A; the
    // current modal state stays as it is.
    ModalRecord& above = *std::prev(it);
    above.mSavedModal = it->mSavedModal;
    above.mSavedFocus = it->mSavedFocus;
    above.mSavedAdd = it->mSavedAdd;
    above.mSavedRemove = it->mSavedRemove;
    // Turns the reverse iterator into a forward one to the same record, as erase needs.
    mModalRecords.erase(std::next(it).base());
}

void WidgetManager::ShowPopupWidget(Widget* widget) {
    mPopupWidget = widget;
    AttachChild(widget);
}

void WidgetManager::ClosePopupWidget() {
    if (Widget* w = mPopupWidget) {
        // Cleared first, so a detach hook that calls this again finds nothing to close. The widget
        // is detached but not deleted.
        mPopupWidget = nullptr;
        DetachChild(w);
    }
}

void WidgetManager::GetRootFlags(PassFlags* flags) {
    flags->mModalReached = (mModalWidget == nullptr);
    int first = mDefaultFlags;
    if (!mWindowFocused) first = (first | mWindowInactiveAddMask) & ~mWindowInactiveRemoveMask;
    flags->mAtOrAboveModal = first;
    // If the first set is 61 and the remove mask is 48, the pointer and keyboard bits, lower
    // widgets keep 13: update, draw and clip.
    flags->mBelowModal = (first | mBelowModalAddMask) & ~mBelowModalRemoveMask;
}

bool WidgetManager::UpdateTick() {
    PassFlags flags;
    GetRootFlags(&flags);
    ++mTickCounter;
    // Makes the root's count equal to the current one, so TickTree skips the root's own Tick,
    // which would raise the counter again.
    mLastTickCount = mTickCounter;
    TickTree(&flags);
    return mDirty;
}

bool WidgetManager::UpdateFraction(float fraction) {
    PassFlags flags;
    GetRootFlags(&flags);
    TickFractionTree(&flags, fraction);
    return mDirty;
}

// Applies the child's masks just as its own PaintTree will, to tell in advance whether it is going
// to clip.
bool WidgetManager::Clipped(Widget* c, const PassFlags& flags) {
    return c->mClips && (((flags.Active() | c->mAddMask) & ~c->mRemoveMask) & PASS_CLIP);
}

void WidgetManager::PaintCut(Widget* c, const std::vector<Rect>& areas, PassFlags* flags, const Graphics& g,
                             bool is3D) {
    // An unclipped subtree may draw anywhere, so its bounds cannot limit the areas. With bounds
    // (5, 5, 20, 20) and an area (0, 0, 10, 10), the cut is (5, 5, 5, 5).
    const Rect reach = Clipped(c, *flags) ? c->GetBounds() : Rect(0, 0, mWidth, mHeight);
    std::vector<Rect> cuts;
    for (const Rect& area : areas)
        if (Rect cut = area.Intersection(reach); !cut.IsEmpty()) cuts.push_back(cut);
    // An empty cut still runs the paint pass once, which clears the dirty flags of the visible
    // nodes below.
    if (cuts.empty()) cuts.push_back(Rect());
    // Each cut must start from the same flags, as painting may set mModalReached. The state after
    // the last cut is kept for the siblings that follow.
    const PassFlags before = *flags;
    for (const Rect& cut : cuts) {
        *flags = before;
        Graphics copy(g);
        // Clips before the origin moves, because the cut is in screen coordinates.
        copy.ClipTo(cut);
        copy.SetQuickStretch(!is3D);
        copy.SetSmoothTransforms(is3D);
        copy.MoveOrigin(c->mX, c->mY);
        c->PaintTree(flags, copy);
        mPaintedArea = mPaintedArea.Union(cut);
    }
}

bool WidgetManager::PaintDirty() {
    PassFlags flags;
    GetRootFlags(&flags);
    bool anyDirty = false;
    for (Widget* c : mChildren)
        if (c->mDirty) anyDirty = true;
    mOverlays.clear();
    mLowestOverlayPriority = INT_MAX;
    mPaintedArea = Rect();
    // Pixels outside the areas of the changes stay as they are. Without clipping a widget may
    // have drawn anywhere.
    std::vector<Rect> areas = mChangedAreas.Take(*this);
    // Paints the whole screen if either flag set lacks clipping, or if something is dirty but no
    // area was kept.
    if (!(flags.mAtOrAboveModal & flags.mBelowModal & PASS_CLIP) || (anyDirty && areas.empty()))
        areas.assign(1, Rect(0, 0, mWidth, mHeight));

    Graphics g(mTargetImage);
    mCurrentGraphics = &g;
    ImageHost* images = ImageHost::Current();
    bool is3D = images && images->Is3DActive();
    bool painted = false;
    // A display target is locked for the whole pass, so its many draws share one lock.
    auto* surface = dynamic_cast<DDImage*>(mTargetImage);
    // Unlocks and clears the current context also when a widget's paint throws.
    struct Reset {
        Graphics*& ref;
        // Null when the target is of another type or the lock failed, so only a lock that was
        // obtained is released.
        DDImage* locked;
        ~Reset() {
            if (locked) locked->UnlockPixels();
            ref = nullptr;
        }
    } reset{mCurrentGraphics, surface && surface->LockPixels() ? surface : nullptr};
    if (anyDirty) {
        for (Widget* c : mChildren) {
            // Comes before the skip below, so a modal widget that is clean or hidden still
            // switches the flags for those above it.
            if (c == mModalWidget) flags.mModalReached = true;
            if (!c->mDirty || !c->mVisible) continue;
            PaintCut(c, areas, &flags, g, is3D);
            c->mDirty = false;
            painted = true;
        }
    }
    // Paints the overlays that no later node flushed, while the current graphics is still set.
    FlushOverlays(INT_MAX);
    return painted;
}

// Paints each visible top-level widget whatever its dirty flag, and leaves that flag alone, so
// PaintDirty will still repaint it.
void WidgetManager::PaintAllTo(Graphics& g) {
    PassFlags flags;
    GetRootFlags(&flags);
    mCurrentGraphics = &g;
    struct Reset {
        Graphics*& ref;
        ~Reset() { ref = nullptr; }
    } reset{mCurrentGraphics};
    for (Widget* c : mChildren) {
        if (c == mModalWidget) flags.mModalReached = true;
        if (!c->mVisible) continue;
        Graphics copy(g);
        copy.SetQuickStretch(true);
        copy.MoveOrigin(c->mX, c->mY);
        c->PaintTree(&flags, copy);
    }
}

// Paints waiting overlays in rising priority and stops at upTo. With priorities 2 and 5 waiting
// and upTo 4, the first round paints 2 and finds 5 as the next, which stays for a later call.
void WidgetManager::FlushOverlays(int upTo) {
    if (!mCurrentGraphics) return;
    for (;;) {
        int next = INT_MAX;
        for (auto& e : mOverlays) {
            if (!e.mWidget) continue;
            if (e.mPriority == mLowestOverlayPriority) {
                Widget* w = e.mWidget;
                // Marks the entry as done before painting, so it is not painted twice.
                e.mWidget = nullptr;
                // Copied from the graphics of the whole pass, which has none of the clips set on
                // the widgets' copies, so an overlay may reach beyond its parents.
                Graphics copy(*mCurrentGraphics);
                WidgetPoint s = w->GetScreenPosition();
                copy.MoveOrigin(s.x, s.y);
                w->PaintOverlay(copy);
            } else if (e.mPriority < next) {
                next = e.mPriority;
            }
        }
        mLowestOverlayPriority = next;
        // INT_MAX means that no entry is left; as the lowest priority it also makes PaintTree skip
        // its flush.
        if (next == INT_MAX) {
            mOverlays.clear();
            return;
        }
        if (next >= upTo) return;
    }
}

}  // namespace Plinth
