#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/window/window.h"

namespace {

using namespace platform;

MessageResult Plain(WindowHandle w, uint32_t m, uint32_t wp, int32_t lp) {
    return DefWindowProcedure(w, m, wp, lp);
}

// SDL's dummy video driver: the application's full-screen form (a topmost popup without caption)
// is the desktop's full screen; its windowed form is an ordinary decorated window.
TEST(SdlWindows, TheFullScreenFormIsDesktopFullScreen) {
    if (!StartWindowSystem(WindowBackendKind::Sdl)) GTEST_SKIP() << "SDL video cannot start here";
    RegisterWindowClass({"SdlModes", 0, &Plain, ""});
    const WindowHandle full =
        CreateAppWindow("SdlModes", "full", WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST, 0, 0, 320, 240);
    const uint32_t windowStyle = WS_POPUP | WS_BORDER | WS_DLGFRAME | WS_SYSMENU | WS_MINIMIZEBOX;
    const WindowHandle framed = CreateAppWindow("SdlModes", "framed", windowStyle, 0, 64, 64, 320, 240);
    ASSERT_NE(full, 0u);
    ASSERT_NE(framed, 0u);
    auto flags = [](WindowHandle w) {
        return SDL_GetWindowFlags(static_cast<SDL_Window*>(NativeWindowObject(w)));
    };
    EXPECT_EQ(flags(full) & SDL_WINDOW_FULLSCREEN_DESKTOP, uint32_t(SDL_WINDOW_FULLSCREEN_DESKTOP));
    EXPECT_EQ(flags(framed) & SDL_WINDOW_FULLSCREEN, 0u);
    ShowAppWindow(framed, SW_SHOWNOACTIVATE);
    EXPECT_TRUE(IsAppWindowVisible(framed));
    EXPECT_NE(flags(framed) & SDL_WINDOW_SHOWN, 0u);
    DestroyAppWindow(full);
    DestroyAppWindow(framed);
    StopWindowSystem();
}

}  // namespace
