/*
 * Gives window code the Win32 numbers for messages, commands, styles and keys, and the helpers
 * that pack two 16-bit values into one message parameter and take them out again. The enums are
 * unscoped, so their values compare directly with plain integer parameters and combine as bit
 * masks. Packing keeps only the low 16 bits of each half; whoever unpacks must pick the signed or
 * the unsigned reader to suit the value.
 */
#pragma once
#include <cstdint>

// Window message numbers, virtual-key codes and the other constants the engine's window code uses,
// with their usual values so that the code that handles them reads naturally.
namespace platform {

using WindowHandle = uint32_t;  // 0 means none
using CursorHandle = uint32_t;  // 0 means none (no cursor shown)

// A procedure's result.
using MessageResult = intptr_t;

// In Win32 the numbers below WM_USER belong to the system, and a program's own messages start at
// WM_USER.
enum : uint32_t {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ERASEBKGND = 0x0014,
    WM_ENDSESSION = 0x0016,
    WM_ACTIVATEAPP = 0x001C,
    WM_SETCURSOR = 0x0020,
    WM_NCACTIVATE = 0x0086,
    WM_NCMOUSEMOVE = 0x00A0,
    WM_NCLBUTTONDOWN = 0x00A1,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCHAR = 0x0106,
    WM_SYSCOMMAND = 0x0112,
    WM_TIMER = 0x0113,
    WM_MOUSEMOVE = 0x0200,
    // Each button has three consecutive numbers: down, up, double click. In Win32 the double click
    // replaces the second down message, and only for window classes with CS_DBLCLKS.
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209,
    WM_MOUSEWHEEL = 0x020A,
    WM_MOUSEHOVER = 0x02A1,
    WM_MOUSELEAVE = 0x02A3,
    WM_USER = 0x0400,
};

// These come in the wParam of WM_SYSCOMMAND. Win32 uses the low four bits internally, so mask with
// 0xFFF0 before comparing.
enum : uint32_t {
    SC_MINIMIZE = 0xF020,
    SC_NEXTWINDOW = 0xF040,
    SC_PREVWINDOW = 0xF050,
    SC_CLOSE = 0xF060,
    SC_KEYMENU = 0xF100,
    SC_RESTORE = 0xF120,
    SC_SCREENSAVE = 0xF140,
    SC_MONITORPOWER = 0xF170,
};

// The wParam of WM_SIZE.
enum : uint32_t { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };

enum : int {
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOWNOACTIVATE = 4,
    SW_SHOW = 5,
    SW_MINIMIZE = 6,
    SW_RESTORE = 9
};

// Bits that combine in the wParam of mouse messages. WM_MOUSEWHEEL has them in the low word only,
// since the high word holds the wheel delta.
enum : uint32_t {
    MK_LBUTTON = 0x01,
    MK_RBUTTON = 0x02,
    MK_SHIFT = 0x04,
    MK_CONTROL = 0x08,
    MK_MBUTTON = 0x10
};

// The WS_, WS_EX_ and CS_ values belong to separate fields and must not be mixed: WS_EX_TOPMOST
// and CS_DBLCLKS are both 8.
enum : uint32_t {
    WS_POPUP = 0x80000000u,
    WS_VISIBLE = 0x10000000u,
    WS_CLIPCHILDREN = 0x02000000u,
    // Equals WS_BORDER | WS_DLGFRAME, so a test for a caption has to compare both bits; a nonzero
    // result alone may be just a border.
    WS_CAPTION = 0x00C00000u,
    WS_BORDER = 0x00800000u,
    WS_DLGFRAME = 0x00400000u,
    WS_SYSMENU = 0x00080000u,
    WS_MINIMIZEBOX = 0x00020000u,
    WS_EX_TOPMOST = 0x00000008u,
    CS_DBLCLKS = 0x0008u,
};

// Mouse tracking requests.
enum : uint32_t { TME_HOVER = 0x1, TME_LEAVE = 0x2, TME_CANCEL = 0x80000000u, HOVER_DEFAULT = 0xFFFFFFFFu };
constexpr uint32_t kDefaultHoverMs = 400;

// System metrics.
enum : int { SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXFULLSCREEN = 16, SM_CYFULLSCREEN = 17 };

// Posting to this handle reaches every top-level window.
constexpr WindowHandle HWND_BROADCAST = 0xFFFF;

// System cursor identifiers.
enum : int {
    // None of these is 0, the value that marks a bitmap cursor in the headless backend's
    // CursorState.
    IDC_ARROW = 32512,
    IDC_IBEAM = 32513,
    IDC_WAIT = 32514,
    IDC_CROSS = 32515,
    IDC_SIZENWSE = 32642,
    IDC_SIZENESW = 32643,
    IDC_SIZEWE = 32644,
    IDC_SIZENS = 32645,
    IDC_SIZEALL = 32646,
    IDC_NO = 32648,
    IDC_HAND = 32649,
};

// Virtual-key codes. Letters and digits are their upper-case ASCII codes.
enum : int {
    VK_LBUTTON = 0x01,
    VK_RBUTTON = 0x02,
    VK_MBUTTON = 0x04,
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_CLEAR = 0x0C,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    // The Alt key.
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_LWIN = 0x5B,
    VK_RWIN = 0x5C,
    VK_APPS = 0x5D,
    // The digits run on from here to 0x69 for 9, just below VK_MULTIPLY.
    VK_NUMPAD0 = 0x60,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SEPARATOR = 0x6C,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    // Function keys are consecutive, so Fn is VK_F1 + n - 1: F10 is 0x70 + 9 = 0x79.
    VK_F1 = 0x70,
    VK_F4 = 0x73,
    VK_F10 = 0x79,
    VK_F12 = 0x7B,
    VK_F24 = 0x87,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    // In Win32 the character on most of the OEM keys depends on the keyboard layout.
    VK_OEM_1 = 0xBA,
    VK_OEM_PLUS = 0xBB,
    VK_OEM_COMMA = 0xBC,
    VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE,
    VK_OEM_2 = 0xBF,
    VK_OEM_3 = 0xC0,
    VK_OEM_4 = 0xDB,
    VK_OEM_5 = 0xDC,
    VK_OEM_6 = 0xDD,
    VK_OEM_7 = 0xDE,
};

// Packing of wParam and lParam.
constexpr int32_t MakeLParam(int lo, int hi) {
    // Masking keeps a negative low half from spilling into the high one: lo = -1 and hi = 2 give
    // 0x0002FFFF. Values outside 16 bits lose their upper bits.
    return static_cast<int32_t>((static_cast<uint32_t>(lo) & 0xFFFFu) |
                                ((static_cast<uint32_t>(hi) & 0xFFFFu) << 16));
}
constexpr uint32_t MakeWParam(int lo, int hi) { return static_cast<uint32_t>(MakeLParam(lo, hi)); }
constexpr uint16_t LowWord(uint32_t v) { return static_cast<uint16_t>(v & 0xFFFFu); }
constexpr uint16_t HighWord(uint32_t v) { return static_cast<uint16_t>(v >> 16); }
// Signed coordinates: a drag above or left of the window gives negative values, never 65535.
constexpr int SignedLowWord(uint32_t v) { return static_cast<int16_t>(LowWord(v)); }
// For example 0xFFFE0005 has the high word 0xFFFE, which reads as -2.
constexpr int SignedHighWord(uint32_t v) { return static_cast<int16_t>(HighWord(v)); }
// The sign gives the direction: a wParam of 0xFF880000 yields -120, one notch towards the user.
constexpr int WheelDelta(uint32_t wParam) { return SignedHighWord(wParam); }
constexpr int kWheelDeltaPerNotch = 120;

// Key-message lParam bits.
constexpr int32_t kKeyAltDownBit = 1 << 29;
// In Win32 this is the key's previous state: set on a key-down message if the key was already
// down, and always set on key-up.
constexpr int32_t kKeyRepeatBit = 1 << 30;
// This is the sign bit, so the lParam of a release is negative; test the masked value against zero
// with !=, not >.
constexpr int32_t kKeyReleasedBit = static_cast<int32_t>(1u << 31);

}  // namespace platform
