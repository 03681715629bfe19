/*
 * Keeps a table of cursor handles in the shared state, each paired with the backend's native
 * cursor, and tells the backend which one to show. Handles come from one rising counter that
 * starts at 1, which leaves 0 free to mean no cursor. System cursors are made once per id and
 * shared from then on, while bitmap cursors last until they are destroyed through their handle.
 */
#include <vector>

#include "platform/window/window_state.h"

namespace platform {

using namespace window_detail;

bool GetCursorScreenPos(IntPoint& out) {
    WindowBackend* backend = Backend();
    // When the backend cannot tell, the position last stored in the state is given instead, so the
    // result is true either way.
    if (backend && backend->PointerScreenPos(out)) return true;
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    out = S().pointer;
    return true;
}

bool PointerOverWindow(WindowHandle window, IntPoint screen) {
    if (!window || WindowFromScreenPoint(screen) != window) return false;
    WindowBackend* backend = Backend();
    return !backend || backend->PointerIsOver(window);
}

CursorHandle LoadSystemCursor(int id) {
    WindowBackend* backend = Backend();
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    auto it = S().systemCursors.find(id);
    if (it != S().systemCursors.end()) return it->second;
    CursorRecord rec;
    rec.systemId = id;
    // Without a backend the handle is still made, with a null native cursor, and later calls for
    // the same id return that same handle.
    rec.native = backend ? backend->MakeSystemCursor(id) : nullptr;
    const CursorHandle h = S().nextCursor++;
    S().cursors[h] = rec;
    S().systemCursors[id] = h;
    return h;
}

CursorHandle CreateMonochromeCursor(int hotX, int hotY, int width, int height, const uint8_t* andPlane,
                                    const uint8_t* xorPlane) {
    // Rows are read as whole bytes without padding, so the width has to be a multiple of 8.
    if (width <= 0 || height <= 0 || width % 8 != 0 || !andPlane || !xorPlane) return 0;
    std::vector<uint32_t> argb(static_cast<size_t>(width) * height);
    const int stride = width / 8;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel is the highest bit of its byte. With width 32, the pixel x = 10,
            // y = 2 is in byte 2 * 4 + 1 = 9, at bit 7 - 2 = 5.
            const int byte = y * stride + x / 8;
            const int bit = 7 - (x % 8);
            const bool a = (andPlane[byte] >> bit) & 1;
            const bool xr = (xorPlane[byte] >> bit) & 1;
            uint32_t px;
            if (a && !xr)
                px = 0;  // transparent
            else if (!a && xr)
                px = 0xFFFFFFFFu;  // white
            else
                px = 0xFF000000u;  // black (inverting shown as black)
            argb[static_cast<size_t>(y) * width + x] = px;
        }
    }
    WindowBackend* backend = Backend();
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    CursorRecord rec;
    rec.native = backend ? backend->MakeBitmapCursor(hotX, hotY, width, height, argb) : nullptr;
    const CursorHandle h = S().nextCursor++;
    S().cursors[h] = rec;
    return h;
}

void DestroyCursorHandle(CursorHandle cursor) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    auto it = S().cursors.find(cursor);
    if (it == S().cursors.end() || it->second.systemId != 0) return;  // system cursors are shared
    // A cursor on show is taken down before its native object is freed, so the backend is not left
    // showing a freed one.
    if (S().currentCursor == cursor) {
        S().currentCursor = 0;
        if (S().backend) S().backend->ShowCursor(nullptr);
    }
    if (it->second.native && S().backend) S().backend->FreeCursor(it->second.native);
    S().cursors.erase(it);
}

CursorHandle SetCursor(CursorHandle cursor) {
    WindowBackend* backend = Backend();
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    const CursorHandle old = S().currentCursor;
    auto it = S().cursors.find(cursor);
    if (cursor != 0 && it == S().cursors.end()) return old;
    // currentCursor starts at 0, so without cursorEverSet a first SetCursor(0) would look like no
    // change and the backend would not be told.
    if (cursor == old && S().cursorEverSet) return old;
    S().currentCursor = cursor;
    S().cursorEverSet = true;
    if (backend) backend->ShowCursor(cursor ? it->second.native : nullptr);
    return old;
}

CursorHandle GetCurrentCursor() { return S().currentCursor; }

int SystemCursorId(CursorHandle cursor) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    auto it = S().cursors.find(cursor);
    // 0 stands both for an unknown handle and for a bitmap cursor, whose systemId stays 0.
    return it == S().cursors.end() ? 0 : it->second.systemId;
}

}  // namespace platform
