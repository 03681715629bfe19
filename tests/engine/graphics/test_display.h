#pragma once
#include <algorithm>
#include <memory>

#include "engine/graphics/DDInterface.h"
#include "platform/ddraw/ddraw.h"
#include "platform/ddraw/present.h"

namespace kandrel::test {

// A windowed display of size x size on a headless desktop of that format; null when it does not
// open. ForgetTestDisplay puts the desktop back.
inline std::unique_ptr<Plinth::DDInterface> OpenTestDisplay(platform::DesktopSettings desktop, int size) {
    desktop.width = std::max(size, 64);
    desktop.height = std::max(size, 64);
    platform::SetDesktopSettings(desktop);
    auto display = std::make_unique<Plinth::DDInterface>(nullptr);
    display->mWidth = size;
    display->mHeight = size;
    if (display->Open(0, true) != Plinth::DDInterface::RESULT_OK) return nullptr;
    return display;
}

inline void ForgetTestDisplay() {
    platform::ResetDesktopSettings();
    platform::ForgetPresentedFrames();
}

}  // namespace kandrel::test
