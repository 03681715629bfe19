/*
 * Answers window calls by updating records in memory, and turns script calls into NativeEvents.
 * Every script event goes through Queue into pending_ and waits there until PumpEvents hands the
 * batch over in order. The pointer's place and the window it left are kept apart from the events,
 * so a position query already sees a move that has not been pumped yet. lock_ guards the queue and
 * the pointer state; Queue takes it itself, so a method must release it before queueing. Start
 * makes the backend the active one and lends out its clock, and Stop undoes both.
 */
#include "platform/window/headless.h"

#include <algorithm>
#include <memory>

namespace platform {

namespace {
// Does not own the backend. Start sets it and Stop clears it, so a backend that was created but
// not started is not found here.
HeadlessBackend* g_active = nullptr;
}

HeadlessBackend* ActiveHeadlessBackend() { return g_active; }
WindowBackend* NewHeadlessBackend() { return new HeadlessBackend; }

bool HeadlessBackend::Start() {
    // Hands out the address of a member, so Stop has to run before this object is destroyed.
    SetClockSource(&clock_);
    g_active = this;
    return true;
}

void HeadlessBackend::Stop() {
    // If another backend has started since, it stays the active one.
    if (g_active == this) g_active = nullptr;
    SetClockSource(nullptr);
}

bool HeadlessBackend::CreateNativeWindow(WindowHandle window, const NativeWindowSpec& spec) {
    // Creates the entry or reuses one with the same handle; a reused entry keeps its icon and
    // raise count, since only spec and show are overwritten.
    WindowState& w = windows_[window];
    w.spec = spec;
    w.show = spec.visible ? SW_SHOW : SW_HIDE;
    // Has to follow the store of spec, because PointerEnters reads the client rectangle from the
    // entry.
    if (spec.visible) PointerEnters(window);
    return true;
}

// An unknown handle is ignored. Pointers obtained earlier from Window or NativeObject for this
// window dangle afterwards.
void HeadlessBackend::DestroyNativeWindow(WindowHandle window) { windows_.erase(window); }

void HeadlessBackend::SetNativeTitle(WindowHandle window, const std::string& utf8) {
    if (auto it = windows_.find(window); it != windows_.end()) it->second.spec.title = utf8;
}

void HeadlessBackend::SetNativeIcon(WindowHandle window, int width, int height,
                                    const std::vector<uint32_t>& argb) {
    auto it = windows_.find(window);
    if (it == windows_.end()) return;
    it->second.iconWidth = width;
    it->second.iconHeight = height;
    it->second.icon = argb;
}

void HeadlessBackend::ShowNative(WindowHandle window, int command) {
    auto it = windows_.find(window);
    if (it == windows_.end()) return;
    // Only a change from hidden to really visible counts. SW_HIDE to SW_SHOW brings a pointer
    // motion; SW_SHOWMINIMIZED to SW_RESTORE does not. The old state must be read before the next
    // statement replaces it.
    const bool appears = it->second.show == SW_HIDE && command != SW_HIDE && command != SW_SHOWMINIMIZED &&
                         command != SW_MINIMIZE;
    it->second.show = command;
    if (appears) PointerEnters(window);
}

void HeadlessBackend::MoveNative(WindowHandle window, const IntRect& client) {
    // Changes the record only: no motion is queued, even if the window now lies under the pointer.
    if (auto it = windows_.find(window); it != windows_.end()) it->second.spec.client = client;
}

void HeadlessBackend::RaiseNative(WindowHandle window) {
    if (auto it = windows_.find(window); it != windows_.end()) it->second.raised++;
}

void* HeadlessBackend::NativeObject(WindowHandle window) {
    auto it = windows_.find(window);
    // Points into the map, whose nodes stay in place when other windows come and go, so it holds
    // until this window is destroyed.
    return it == windows_.end() ? nullptr : &it->second;
}

void HeadlessBackend::PumpEvents(std::vector<NativeEvent>& out) {
    std::lock_guard<std::mutex> lock(lock_);
    // Appends, keeping what the caller already has in out. Copying and clearing under one lock
    // means that an event queued meanwhile from another thread is neither lost nor delivered
    // twice.
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
}

bool HeadlessBackend::PointerScreenPos(IntPoint& out) {
    std::lock_guard<std::mutex> lock(lock_);
    out = pointer_;
    return true;
}

bool HeadlessBackend::PointerIsOver(WindowHandle window) {
    std::lock_guard<std::mutex> lock(lock_);
    // Does not look at geometry: every window except the one last left counts as under the
    // pointer, wherever the pointer is.
    return window != left_;
}

void HeadlessBackend::CapturePointer(bool on) { captured_ = on; }
IntRect HeadlessBackend::ScreenBounds() { return screen_; }
IntRect HeadlessBackend::WorkArea() { return work_; }

void* HeadlessBackend::MakeSystemCursor(int id) {
    auto c = std::make_unique<CursorState>();
    c->systemId = id;
    // The vector owns the cursor, but the cursor itself lives on the heap, so the returned address
    // survives the vector's growth until FreeCursor.
    cursors_.push_back(std::move(c));
    return cursors_.back().get();
}

void* HeadlessBackend::MakeBitmapCursor(int hotX, int hotY, int width, int height,
                                        const std::vector<uint32_t>& argb) {
    auto c = std::make_unique<CursorState>();
    c->hotX = hotX;
    c->hotY = hotY;
    c->width = width;
    c->height = height;
    c->argb = argb;
    cursors_.push_back(std::move(c));
    return cursors_.back().get();
}

void HeadlessBackend::FreeCursor(void* cursor) {
    // Forgets the shown cursor before it is deleted, so ShownCursor cannot return a dangling
    // pointer.
    if (shown_ == cursor) shown_ = nullptr;
    std::erase_if(cursors_, [&](const std::unique_ptr<CursorState>& c) { return c.get() == cursor; });
}

// Null hides the cursor. The cast is unchecked, so anything else must come from one of the two
// Make methods.
void HeadlessBackend::ShowCursor(void* cursor) { shown_ = static_cast<CursorState*>(cursor); }

bool HeadlessBackend::SetClipboard(const std::string& utf8) {
    clipboard_ = utf8;
    return true;
}

std::string HeadlessBackend::GetClipboard() { return clipboard_; }

int HeadlessBackend::ShowMessageBox(const MessageBoxRequest& request) {
    // Returns at once, with an answer that depends on the request's style alone.
    return DefaultMessageBoxAnswer(request.style);
}

void HeadlessBackend::InhibitScreenSaver(bool inhibit) { inhibited_ = inhibit; }

void HeadlessBackend::Queue(const NativeEvent& event) {
    std::lock_guard<std::mutex> lock(lock_);
    pending_.push_back(event);
}

void HeadlessBackend::KeyDown(WindowHandle window, int key, bool repeat) {
    NativeEvent e;
    e.kind = NativeEvent::Kind::KeyDown;
    e.window = window;
    e.key = key;
    e.repeat = repeat;
    Queue(e);
}

void HeadlessBackend::KeyUp(WindowHandle window, int key) {
    NativeEvent e;
    e.kind = NativeEvent::Kind::KeyUp;
    e.window = window;
    e.key = key;
    Queue(e);
}

void HeadlessBackend::Type(WindowHandle window, const std::string& utf8) {
    NativeEvent e;
    e.kind = NativeEvent::Kind::Text;
    e.window = window;
    // The whole string travels as one event, not one per character.
    e.text = utf8;
    Queue(e);
}

// As a window system does, a window that appears under a pointer that was placed gets a motion
// where the pointer stands, though the pointer does not move.
void HeadlessBackend::PointerEnters(WindowHandle window) {
    IntPoint at;
    {
        std::lock_guard<std::mutex> lock(lock_);
        // The lookup would add an entry for an unknown handle; both callers have made sure that
        // the window exists.
        const IntRect& client = windows_[window].spec.client;
        // Right and bottom are exclusive: with left 100 and right 300, x = 100 is inside and x =
        // 300 is outside.
        const bool inside = pointer_.x >= client.left && pointer_.x < client.right &&
                            pointer_.y >= client.top && pointer_.y < client.bottom;
        if (!pointerPlaced_ || !inside) return;
        // Events carry client coordinates: a pointer at screen x 150 over a client area starting
        // at 100 gives 50.
        at = {pointer_.x - client.left, pointer_.y - client.top};
        if (left_ == window) left_ = 0;
    }
    // The block above has ended and released lock_; Queue locks the same non-recursive mutex and
    // would otherwise deadlock.
    NativeEvent e;
    e.kind = NativeEvent::Kind::PointerMove;
    e.window = window;
    e.x = at.x;
    e.y = at.y;
    Queue(e);
}

void HeadlessBackend::MovePointer(WindowHandle window, int x, int y) {
    {
        std::lock_guard<std::mutex> lock(lock_);
        auto it = windows_.find(window);
        // For an unknown window the pointer stays where it was, but the event below is still
        // queued.
        if (it != windows_.end()) {
            pointer_ = {it->second.spec.client.left + x, it->second.spec.client.top + y};
            pointerPlaced_ = true;
            // A move over any known window ends the left state, even if another window was the one
            // left.
            left_ = 0;
        }
    }
    NativeEvent e;
    e.kind = NativeEvent::Kind::PointerMove;
    e.window = window;
    e.x = x;
    e.y = y;
    Queue(e);
}

void HeadlessBackend::QueuePointer(NativeEvent::Kind kind, WindowHandle window, int button, int x, int y,
                                   int clicks, int wheel) {
    // The position goes into the event only; pointer_ is not changed, so a script that needs both
    // to agree calls MovePointer first.
    NativeEvent e;
    e.kind = kind;
    e.window = window;
    e.button = button;
    e.clicks = clicks;
    e.wheel = wheel;
    e.x = x;
    e.y = y;
    Queue(e);
}

void HeadlessBackend::Press(WindowHandle window, int button, int x, int y, int clicks) {
    QueuePointer(NativeEvent::Kind::ButtonDown, window, button, x, y, clicks, 0);
}

void HeadlessBackend::Release(WindowHandle window, int button, int x, int y) {
    QueuePointer(NativeEvent::Kind::ButtonUp, window, button, x, y, 1, 0);
}

void HeadlessBackend::Wheel(WindowHandle window, int notches, int x, int y) {
    QueuePointer(NativeEvent::Kind::Wheel, window, 0, x, y, 1, notches);
}

void HeadlessBackend::Signal(WindowHandle window, NativeEvent::Kind kind) {
    if (kind == NativeEvent::Kind::PointerLeft) {
        std::lock_guard<std::mutex> lock(lock_);
        // Set before the event is queued, so PointerIsOver already answers false when the event is
        // pumped. Only one window is remembered; a second signal replaces the first.
        left_ = window;
    }
    NativeEvent e;
    e.kind = kind;
    e.window = window;
    Queue(e);
}

void HeadlessBackend::SetScreen(const IntRect& screen, const IntRect& work) {
    // No event tells windows of the change; the new bounds show up at the next query.
    screen_ = screen;
    work_ = work;
}

const HeadlessBackend::WindowState* HeadlessBackend::Window(WindowHandle window) const {
    // Looks up without creating an entry, so asking about an unknown handle leaves the record
    // unchanged.
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
}

}  // namespace platform
