#pragma once
// Presentation of the primary surface into its window. Under SDL the changed part of the picture is
// scaled straight from the primary into the window's own surface, letterboxed for whatever size the
// window has, and only that part is pushed to the window system (surface_presenter.h); a window
// without a surface of its own is shown through a renderer instead. Without a window system the
// presented pictures are captured so tests can read them. Only the thread that created the display
// talks to SDL: a write from another thread (the cursor thread) leaves a copy of the picture, and the
// next presentation takes it up.
#include <cstdint>
#include <vector>

#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace platform {

class DirectDrawSurface;

struct PresentedFrame {
    WindowHandle window = 0;
    int width = 0, height = 0;
    std::vector<uint32_t> argb;  // 0xFFRRGGBB, channels expanded by shifting (5 bits of 31 give 248)
    uint64_t serial = 0;         // counts presentations
};

// The thread that may present; set when a display object is created.
void SetPresentingThread();
// The part of the primary that changed since it was last presented; null means all of it.
void PresentSurface(DirectDrawSurface* primary, WindowHandle window, const IntRect* changed = nullptr);
// On the presenting thread: shows a picture another thread marked dirty.
void PresentPending();
// The last presented frame; false when nothing was presented since the last Forget.
bool LastPresentedFrame(PresentedFrame& out);
uint64_t PresentedFrameCount();
// Pixels of the pictures handed to the windows so far (the changed parts, or whole pictures where a
// window needed all of it); without a window system, the changed parts of the captured pictures,
// which a window would have been handed.
uint64_t UploadedPixelCount();
void ForgetPresentedFrames();

}  // namespace platform
