#pragma once
// A windowed display on a headless desktop of the given depth and size, for the benchmarks that
// draw through the display's surfaces.
#include <memory>

#include "engine/graphics/DDInterface.h"
#include "platform/ddraw/ddraw.h"

inline std::unique_ptr<Plinth::DDInterface> OpenBenchDisplay(int depth, int width, int height) {
    platform::DesktopSettings desktop = platform::DesktopOfDepth(depth);
    desktop.width = width;
    desktop.height = height;
    platform::SetDesktopSettings(desktop);
    auto display = std::make_unique<Plinth::DDInterface>(nullptr);
    display->mWidth = width;
    display->mHeight = height;
    display->Open(0, true);
    return display;
}
