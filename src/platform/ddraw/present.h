#pragma once
// Presentation of the primary surface into its window. Under SDL the picture is uploaded into a
// streaming texture of the window's renderer (full screen: a logical size of the picture, so the
// desktop-sized window scales it); without a window system the presented pictures are captured so
// tests can read them. Only the thread that created the display talks to SDL: a write from another
// thread (the cursor thread) only marks the picture dirty, and the next presentation takes it up.
#include <cstdint>
#include <vector>

#include "platform/window/messages.h"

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
void PresentSurface(DirectDrawSurface* primary, WindowHandle window, bool fullScreen);
// On the presenting thread: shows a picture another thread marked dirty.
void PresentPending();
// The last presented frame; false when nothing was presented since the last Forget.
bool LastPresentedFrame(PresentedFrame& out);
uint64_t PresentedFrameCount();
void ForgetPresentedFrames();

}  // namespace platform
