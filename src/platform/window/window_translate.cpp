/*
 * Turns native input events into posted window messages. TranslateLocked picks a handler by the
 * event's kind, and the handlers update the shared modifiers, buttons, pointer, focus and capture,
 * from which the flags and targets of later messages are worked out. Keyboard messages go to the
 * focused window, and pointer moves and buttons to the capturing one, with the event's own window
 * as the fallback.
 */
#include "platform/system/clock.h"
#include "platform/system/codepage.h"
#include "platform/window/window_state.h"

namespace platform::window_detail {

namespace {

WindowHandle KeyTarget(WindowHandle fallback) {
    if (S().focus && Find(S().focus)) return S().focus;
    return fallback;
}

void SetModifier(int key, bool down) {
    State& s = S();
    if (key == VK_SHIFT) s.shift = down;
    if (key == VK_CONTROL) s.ctrl = down;
    if (key == VK_MENU) s.alt = down;
}

// The character a key gives without the text path: the control characters.
int ControlCharacter(int key, bool ctrl) {
    // Ctrl+C gives 67 - 65 + 1 = 3. With Ctrl down, any key but a letter gives nothing, Enter and
    // Tab included.
    if (ctrl) return (key >= 'A' && key <= 'Z') ? key - 'A' + 1 : -1;
    switch (key) {
        case VK_BACK: return 8;
        case VK_TAB: return 9;
        case VK_RETURN: return 13;
        case VK_ESCAPE: return 27;
        default: return -1;
    }
}

void PointerLeftLocked(WindowHandle w) {
    WindowRecord* r = Find(w);
    if (!r) return;
    const bool wasInside = r->pointerInside;
    r->pointerInside = false;
    // One tracking request gives one leave message: the flags are cleared here, so the window has
    // to ask again for the next.
    if (wasInside && (r->tracking & TME_LEAVE)) {
        r->tracking = 0;
        PostLocked(w, WM_MOUSELEAVE, 0, 0);
    }
}

void PointerMoveLocked(WindowHandle w, int x, int y) {
    State& s = S();
    WindowRecord* source = Find(w);
    if (!source) return;
    const IntRect client = ClientScreenRect(*source);
    // The event's position is relative to w, so it goes through screen coordinates to be restated
    // for the capturing window. With w's client area at (100, 100) and the target's at (300, 100),
    // the point (250, 20) is (350, 120) on screen and (50, 20) in the target.
    const IntPoint screen{client.left + x, client.top + y};
    s.pointer = screen;
    const WindowHandle target = s.capture && Find(s.capture) ? s.capture : w;
    WindowRecord* r = Find(target);
    const IntRect tc = ClientScreenRect(*r);
    const IntPoint pt{screen.x - tc.left, screen.y - tc.top};
    const bool inside = pt.x >= 0 && pt.y >= 0 && pt.x < tc.Width() && pt.y < tc.Height();
    if (!inside) PointerLeftLocked(target);
    // With a capture, moves outside the client area are still posted, and their coordinates may be
    // negative or beyond its size.
    if (!inside && !s.capture) return;
    if (inside) r->pointerInside = true;
    r->lastPointer = pt;
    r->lastMoveTick = TickCount();
    const int32_t lParam = MakeLParam(pt.x, pt.y);
    // Only the last queued message is compared, so a click or key between two moves keeps them
    // apart and the order of events holds.
    if (!s.queue.empty() && s.queue.back().message == WM_MOUSEMOVE && s.queue.back().window == target) {
        // Moves coalesce: only the latest position of a run of moves is kept.
        s.queue.back().lParam = lParam;
        s.queue.back().wParam = KeyStateFlags();
        s.queue.back().time = TickCount();
        return;
    }
    PostLocked(target, WM_MOUSEMOVE, KeyStateFlags(), lParam);
}

uint32_t ButtonFlag(int button) { return button == 1 ? MK_RBUTTON : button == 2 ? MK_MBUTTON : MK_LBUTTON; }

// Keyboard.

void KeyDownLocked(const NativeEvent& e) {
    State& s = S();
    if (e.key <= 0 || e.key > 0xFE) return;
    // Recorded before sys is worked out, so that pressing Alt without Ctrl is itself a
    // WM_SYSKEYDOWN.
    SetModifier(e.key, true);
    const bool sys = (s.alt && !s.ctrl) || e.key == VK_F10;
    int32_t lParam = 1;
    if (s.alt) lParam |= kKeyAltDownBit;
    if (e.repeat) lParam |= kKeyRepeatBit;
    const WindowHandle target = KeyTarget(e.window);
    PostLocked(target, sys ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<uint32_t>(e.key), lParam);
    if (s.alt && !s.ctrl) {
        if ((e.key >= 'A' && e.key <= 'Z') || (e.key >= '0' && e.key <= '9')) {
            // Letter keys arrive as capitals, so Alt+F without Shift gives 70 + 32 = 102, 'f'.
            // Digits pass unchanged.
            const int ch = (e.key >= 'A' && e.key <= 'Z' && !s.shift) ? e.key + 32 : e.key;
            PostLocked(target, WM_SYSCHAR, static_cast<uint32_t>(ch), lParam);
        }
    } else {
        // Ctrl and Alt held together do not count as Ctrl here, so letters give no control
        // character and their text is left to TextLocked.
        const int ch = ControlCharacter(e.key, s.ctrl && !s.alt);
        if (ch > 0) PostLocked(target, WM_CHAR, static_cast<uint32_t>(ch), lParam);
    }
}

void KeyUpLocked(const NativeEvent& e) {
    State& s = S();
    if (e.key <= 0 || e.key > 0xFE) return;
    // Worked out before the modifier is cleared, the reverse of KeyDownLocked, so that releasing
    // Alt still counts as a system key.
    const bool sys = (s.alt && !s.ctrl) || e.key == VK_F10;
    int32_t lParam = 1 | kKeyRepeatBit | kKeyReleasedBit;
    if (s.alt && e.key != VK_MENU) lParam |= kKeyAltDownBit;
    SetModifier(e.key, false);
    PostLocked(KeyTarget(e.window), sys ? WM_SYSKEYUP : WM_KEYUP, static_cast<uint32_t>(e.key), lParam);
}

void TextLocked(const NativeEvent& e) {
    State& s = S();
    // Alt and Ctrl combinations produce their characters from the key itself.
    if (s.alt != s.ctrl) return;
    const std::string bytes = Utf8ToCp1251(e.text);
    const WindowHandle target = KeyTarget(e.window);
    for (unsigned char b : bytes) {
        // KeyDownLocked already posts Backspace, Tab, Enter and Escape from the key itself, so
        // letting control codes through here could deliver them twice.
        if (b < 32 || b == 127) continue;
        PostLocked(target, WM_CHAR, b, 1);
    }
}

// Pointer.

void ButtonLocked(const NativeEvent& e) {
    State& s = S();
    WindowRecord* source = Find(e.window);
    if (!source) return;
    // A click at a place not yet reported is preceded by a move to it, so the pointer state and
    // the target are up to date before the button message.
    if (!(source->lastPointer == IntPoint{e.x, e.y})) PointerMoveLocked(e.window, e.x, e.y);
    const WindowHandle target = s.capture && Find(s.capture) ? s.capture : e.window;
    WindowRecord* r = Find(target);
    const IntRect sc = ClientScreenRect(*source);
    const IntRect tc = ClientScreenRect(*r);
    const int x = sc.left + e.x - tc.left;
    const int y = sc.top + e.y - tc.top;
    const int base = e.button == 1 ? WM_RBUTTONDOWN : e.button == 2 ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
    uint32_t message;
    if (e.kind == NativeEvent::Kind::ButtonDown) {
        s.buttons |= ButtonFlag(e.button);
        // The system counts clicks; every second one is a double click, as the user sees it.
        const bool dbl = e.clicks >= 2 && e.clicks % 2 == 0 && (r->classStyle & CS_DBLCLKS);
        // This relies on each button's messages being numbered down, up, double click in a row. A
        // third click in a run is a plain down again and a fourth a double click.
        message = static_cast<uint32_t>(base + (dbl ? 2 : 0));
    } else {
        s.buttons &= ~ButtonFlag(e.button);
        message = static_cast<uint32_t>(base + 1);
    }
    // The flags are read after s.buttons has changed, so a down message includes its own button
    // and an up message does not.
    PostLocked(target, message, KeyStateFlags(), MakeLParam(x, y));
}

void WheelLocked(const NativeEvent& e) {
    WindowRecord* source = Find(e.window);
    if (!source) return;
    const IntRect sc = ClientScreenRect(*source);
    // The wheel follows the keyboard focus, not the pointer, and its position stays in screen
    // coordinates, unlike that of moves and clicks.
    PostLocked(KeyTarget(e.window), WM_MOUSEWHEEL,
               MakeWParam(static_cast<int>(KeyStateFlags()), e.wheel * kWheelDeltaPerNotch),
               MakeLParam(sc.left + e.x, sc.top + e.y));
}

// Focus.

void FocusGainedLocked(const NativeEvent& e) {
    State& s = S();
    s.focus = e.window;
    // A modifier pressed or released while another application had the focus may not be seen here,
    // so tracking starts afresh.
    s.shift = s.ctrl = s.alt = false;
    PostLocked(e.window, WM_ACTIVATEAPP, 1, 0);
}

void FocusLostLocked(const NativeEvent& e) {
    State& s = S();
    if (s.capture) {
        s.capture = 0;
        Backend()->CapturePointer(false);
    }
    s.shift = s.ctrl = s.alt = false;
    // The release of a held button may go to another window, and a flag left set would show the
    // button as down in later messages.
    s.buttons = 0;
    PostLocked(e.window, WM_ACTIVATEAPP, 0, 0);
}

// The window's own state.

void MinimizedLocked(const NativeEvent& e) {
    WindowRecord* r = Find(e.window);
    // A repeated event is dropped here, so WM_SIZE is posted once for each change.
    if (!r || r->show == SW_SHOWMINIMIZED) return;
    r->show = SW_SHOWMINIMIZED;
    PostLocked(e.window, WM_SIZE, SIZE_MINIMIZED, 0);
}

void RestoredLocked(const NativeEvent& e) {
    WindowRecord* r = Find(e.window);
    if (!r || r->show != SW_SHOWMINIMIZED) return;
    r->show = SW_SHOWNORMAL;
    const IntRect c = ClientScreenRect(*r);
    PostLocked(e.window, WM_SIZE, SIZE_RESTORED, MakeLParam(c.Width(), c.Height()));
    r->paintPending = true;
}

void MovedLocked(const NativeEvent& e) {
    WindowRecord* r = Find(e.window);
    if (!r) return;
    const IntRect c = ClientScreenRect(*r);
    // e.x and e.y are the new screen position of the client area. The outer rectangle moves by the
    // same difference and keeps its size: a client left of 108 and an e.x of 118 shift both its
    // sides by 10.
    const int dx = e.x - c.left, dy = e.y - c.top;
    if (dx == 0 && dy == 0) return;
    r->outer = {r->outer.left + dx, r->outer.top + dy, r->outer.right + dx, r->outer.bottom + dy};
    PostLocked(e.window, WM_MOVE, 0, MakeLParam(e.x, e.y));
}

}  // namespace

void TranslateLocked(const NativeEvent& e) {
    State& s = S();
    using K = NativeEvent::Kind;
    switch (e.kind) {
        case K::KeyDown: KeyDownLocked(e); return;
        case K::KeyUp: KeyUpLocked(e); return;
        case K::Text: TextLocked(e); return;

        case K::PointerMove: PointerMoveLocked(e.window, e.x, e.y); return;
        case K::ButtonDown:
        case K::ButtonUp: ButtonLocked(e); return;
        case K::Wheel: WheelLocked(e); return;
        case K::PointerLeft:
            // During a capture the leave is left to PointerMoveLocked, which tests the position
            // against the capturing window.
            if (!s.capture) PointerLeftLocked(e.window);
            return;

        case K::FocusGained: FocusGainedLocked(e); return;
        case K::FocusLost: FocusLostLocked(e); return;

        case K::CloseRequest: PostLocked(e.window, WM_SYSCOMMAND, SC_CLOSE, 0); return;
        case K::Minimized: MinimizedLocked(e); return;
        case K::Restored: RestoredLocked(e); return;
        case K::Moved: MovedLocked(e); return;
        case K::Exposed:
            if (WindowRecord* r = Find(e.window)) r->paintPending = true;
            return;
        case K::EndSession:
            for (auto& [h, r] : s.windows) PostLocked(h, WM_ENDSESSION, 1, 0);
            return;
    }
}

}  // namespace platform::window_detail
