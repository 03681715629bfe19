#pragma once
#include <algorithm>
#include <memory>

#include "engine/graphics/DDInterface.h"
#include "engine/graphics/ImageHost.h"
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

// A host whose display is the one under test, so display copies can stand alone.
class DisplayHost : public Plinth::ImageHost {
public:
    Plinth::NativeDisplay* display = nullptr;
    void RegisterImage(Plinth::MemoryImage*) override {}
    void UnregisterImage(Plinth::MemoryImage*) override {}
    void DropImageFromDisplay(Plinth::MemoryImage*) override {}
    bool Is3DActive() override { return false; }
    Plinth::NativeDisplay* GetDisplay() override { return display; }
    bool ReadBackTextures(Plinth::MemoryImage*) override { return false; }
    void SetSharedImagesNeedCleanUp() override {}
};

inline void ForgetTestDisplay() {
    platform::ResetDesktopSettings();
    platform::ForgetPresentedFrames();
}

}  // namespace kandrel::test
