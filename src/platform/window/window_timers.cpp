/*
 * Keeps periodic window timers as a list in the shared state, where a window and id together name
 * at most one timer. Setting a timer adds an entry or rearms the one it finds, and
 * TakeDueTimerLocked turns one due entry at a time into a WM_TIMER message.
 */
#include <algorithm>

#include "platform/system/clock.h"
#include "platform/window/window_state.h"

namespace platform {

namespace window_detail {

bool TakeDueTimerLocked(uint32_t now, Message& out) {
    for (TimerRecord& t : S().timers) {
        // The signed difference holds when the tick count wraps: now = 5 and due = 0xFFFFFFFB give
        // 10, which is due.
        if (static_cast<int32_t>(now - t.due) >= 0) {
            // Counted from now, so missed periods are dropped: due 100, period 10 and now 135 give
            // one message and a next due time of 145.
            t.due = now + t.period;
            out = Message{t.window, WM_TIMER, t.id, 0, now};
            return true;
        }
    }
    return false;
}

}  // namespace window_detail

using namespace window_detail;

bool SetWindowTimer(WindowHandle window, uint32_t id, uint32_t periodMs) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    if (!Find(window)) return false;
    // With a period of 0 the timer would be due again at the very tick it fired.
    const uint32_t period = std::max<uint32_t>(periodMs, 1);
    const uint32_t due = TickCount() + period;
    for (TimerRecord& t : S().timers) {
        if (t.window == window && t.id == id) {
            t.period = period;
            t.due = due;
            return true;
        }
    }
    S().timers.push_back({window, id, period, due});
    return true;
}

bool KillWindowTimer(WindowHandle window, uint32_t id) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    const size_t n =
        std::erase_if(S().timers, [&](const TimerRecord& t) { return t.window == window && t.id == id; });
    // Ticks already queued go too, so none is delivered from the queue after the kill.
    std::erase_if(S().queue, [&](const Message& m) {
        return m.window == window && m.message == WM_TIMER && m.wParam == id;
    });
    return n > 0;
}

}  // namespace platform
