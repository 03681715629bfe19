#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/system/clock.h"
#include "platform/window/window.h"

namespace {

using namespace platform;

MessageResult Plain(WindowHandle w, uint32_t m, uint32_t wp, int32_t lp) {
    return DefWindowProcedure(w, m, wp, lp);
}

// SDL's dummy video driver: the application's full-screen form (a topmost popup without caption)
// is the desktop's full screen; its windowed form is an ordinary decorated window.
TEST(SdlWindows, TheFullScreenFormIsDesktopFullScreen) {
    // The test main chooses SDL's dummy video driver, which always starts.
    ASSERT_TRUE(StartWindowSystem(WindowBackendKind::Sdl));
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

// The loop empties the queue several times a step: the display (and every pump hook) is asked once
// until the clock moves on, but an event SDL already holds is taken at the very next look.
TEST(SdlWindows, TheDisplayIsAskedOnceAMillisecondButHeldEventsComeAtOnce) {
    platform::VirtualClock clock;
    SetClockSource(&clock);
    const bool started = StartWindowSystem(WindowBackendKind::Sdl);
    if (!started) SetClockSource(nullptr);
    ASSERT_TRUE(started);
    RegisterWindowClass({"SdlPump", 0, &Plain, ""});
    const WindowHandle w = CreateAppWindow("SdlPump", "pump", WS_POPUP | WS_VISIBLE, 0, 0, 0, 64, 64);
    ASSERT_NE(w, 0u);
    int asked = 0;
    const int hook = AddPumpHook([](void* n) { ++*static_cast<int*>(n); }, &asked);
    Message m;
    auto drain = [&] {
        std::vector<uint32_t> got;
        while (PeekWindowMessage(m)) got.push_back(m.message);
        return got;
    };
    drain();
    asked = 0;
    clock.AdvanceMs(1);
    drain();
    drain();
    drain();
    EXPECT_EQ(asked, 1);
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(NativeWindowObject(w)));
    e.text.text[0] = 'k';
    SDL_PushEvent(&e);
    const std::vector<uint32_t> typed = drain();
    EXPECT_EQ(std::count(typed.begin(), typed.end(), uint32_t(WM_CHAR)), 1);
    EXPECT_EQ(asked, 2);
    clock.AdvanceMs(1);
    drain();
    EXPECT_EQ(asked, 3);
    RemovePumpHook(hook);
    DestroyAppWindow(w);
    StopWindowSystem();
    SetClockSource(nullptr);
}

std::vector<int32_t> g_pointer;  // lParams of pointer messages

MessageResult PointerLogging(WindowHandle w, uint32_t m, uint32_t wp, int32_t lp) {
    if (m == WM_MOUSEMOVE || m == WM_LBUTTONDOWN || m == WM_LBUTTONUP || m == WM_MOUSEWHEEL)
        g_pointer.push_back(lp);
    return DefWindowProcedure(w, m, wp, lp);
}

// Over a window that shows a smaller picture letterboxed, as a full screen does, the pointer lands
// where it points in the picture, for motion and buttons alike; with no picture size set it stays
// in the window's own pixels.
TEST(SdlWindows, ThePointerLandsInThePictureTheWindowShowsLetterboxed) {
    ASSERT_TRUE(StartWindowSystem(WindowBackendKind::Sdl));
    RegisterWindowClass({"SdlPointer", 0, &PointerLogging, ""});
    const WindowHandle w = CreateAppWindow("SdlPointer", "pointer", WS_POPUP | WS_VISIBLE, 0, 0, 0, 800, 600);
    ASSERT_NE(w, 0u);
    auto* native = static_cast<SDL_Window*>(NativeWindowObject(w));
    struct Case {
        int pictureWidth, pictureHeight, windowWidth, windowHeight;
        IntPoint window, picture;
    };
    const Case cases[] = {
        {0, 0, 1280, 1024, {640, 512}, {640, 512}},     {800, 600, 1280, 1024, {640, 512}, {400, 300}},
        {800, 600, 1280, 1024, {0, 32}, {0, 0}},        {800, 600, 1280, 1024, {1279, 991}, {799, 599}},
        {800, 600, 1920, 1080, {240, 0}, {0, 0}},       {800, 600, 1920, 1080, {1679, 1079}, {799, 599}},
        {800, 600, 1024, 768, {1023, 767}, {799, 599}},
    };
    auto landed = [](int32_t lp) { return IntPoint{LowWord(uint32_t(lp)), HighWord(uint32_t(lp))}; };
    Message m;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.windowWidth << " x " << c.windowHeight << " at " << c.window.x
                                        << ", " << c.window.y);
        SetWindowPictureSize(w, c.pictureWidth, c.pictureHeight);
        SDL_SetWindowSize(native, c.windowWidth, c.windowHeight);
        while (PeekWindowMessage(m)) DispatchWindowMessage(m);
        g_pointer.clear();
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(native);
        e.motion.x = c.window.x;
        e.motion.y = c.window.y;
        SDL_PushEvent(&e);
        e = SDL_Event{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.windowID = SDL_GetWindowID(native);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = SDL_PRESSED;
        e.button.clicks = 1;
        e.button.x = c.window.x;
        e.button.y = c.window.y;
        SDL_PushEvent(&e);
        while (PeekWindowMessage(m)) DispatchWindowMessage(m);
        ASSERT_EQ(g_pointer.size(), 2u);
        EXPECT_EQ(landed(g_pointer[0]), c.picture);
        EXPECT_EQ(landed(g_pointer[1]), c.picture);
    }
    DestroyAppWindow(w);
    StopWindowSystem();
    g_pointer.clear();
}

// Input sent through XTEST (remote desktops, input tools) reaches the window as motion alone: SDL's
// global pointer state on X11 never hears of it. The events pushed here are such motion. The
// cursor's place and the wheel's follow the window's own motion while the pointer is over the
// window, through the picture's letterbox; once it has left, the window's motion no longer counts.
TEST(SdlWindows, TheCursorAndTheWheelFollowTheWindowsOwnMotion) {
    ASSERT_TRUE(StartWindowSystem(WindowBackendKind::Sdl));
    RegisterWindowClass({"SdlMotion", 0, &PointerLogging, ""});
    const WindowHandle w = CreateAppWindow("SdlMotion", "motion", WS_POPUP | WS_VISIBLE, 0, 40, 30, 800, 600);
    ASSERT_NE(w, 0u);
    auto* native = static_cast<SDL_Window*>(NativeWindowObject(w));
    const Uint32 id = SDL_GetWindowID(native);
    SetWindowPictureSize(w, 800, 600);
    SDL_SetWindowSize(native, 1280, 1024);
    Message m;
    while (PeekWindowMessage(m)) DispatchWindowMessage(m);
    auto cursor = [&] {
        IntPoint screen;
        EXPECT_TRUE(GetCursorScreenPos(screen));
        return ScreenToClient(w, screen);
    };
    auto push_motion = [&](int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = id;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
        while (PeekWindowMessage(m)) DispatchWindowMessage(m);
    };
    // Window pixel, and the picture pixel shown there (above the picture in the top bar).
    const std::pair<IntPoint, IntPoint> places[] = {
        {{640, 512}, {400, 300}}, {{0, 32}, {0, 0}}, {{1279, 991}, {799, 599}}, {{640, 10}, {400, -14}}};
    for (const auto& [window, picture] : places) {
        SCOPED_TRACE(testing::Message() << window.x << ", " << window.y);
        push_motion(window.x, window.y);
        EXPECT_EQ(cursor(), picture);
        g_pointer.clear();
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = id;
        e.wheel.y = 1;
        SDL_PushEvent(&e);
        while (PeekWindowMessage(m)) DispatchWindowMessage(m);
        ASSERT_EQ(g_pointer.size(), 1u);
        EXPECT_EQ(ScreenToClient(w, {LowWord(uint32_t(g_pointer[0])), HighWord(uint32_t(g_pointer[0]))}),
                  picture);
    }
    SDL_Event leave{};
    leave.type = SDL_WINDOWEVENT;
    leave.window.windowID = id;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    SDL_PushEvent(&leave);
    while (PeekWindowMessage(m)) DispatchWindowMessage(m);
    EXPECT_NE(cursor(), places[3].second);
    // A motion held outside the window by a drag is not over it either.
    push_motion(640, 512);
    push_motion(1300, 512);
    EXPECT_NE(cursor(), (IntPoint{400, 300}));
    EXPECT_NE(cursor(), (IntPoint{812, 300}));
    DestroyAppWindow(w);
    StopWindowSystem();
    g_pointer.clear();
}

}  // namespace
