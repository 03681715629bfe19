/*
 * Implements a small window whose text fields, edits and buttons are drawn in software into a
 * pixel array. Procedure finds the form for a window handle in a shared map and passes input to
 * OnMessage, which changes the controls and tells the listener about buttons, timers and closing.
 * Changes to what is seen end in Redraw, which paints the whole picture again, and Present copies
 * it to the SDL window. The map has a lock; the controls and pixels have none, so a form's calls
 * must not overlap across threads.
 */
#include "platform/window/form_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace platform {

namespace {

// Colours are 0xRRGGBB and go into the XRGB pixels as they are.
constexpr uint32_t kFace = 0xD4D0C8;  // button face
constexpr uint32_t kLight = 0xFFFFFF;
constexpr uint32_t kShadow = 0x808080;
constexpr uint32_t kDark = 0x404040;
constexpr uint32_t kFieldBack = 0xFFFFFF;
constexpr uint32_t kTextColor = 0x000000;
constexpr uint32_t kGreyText = 0x808080;
constexpr const char* kClassName = "PlatformFormWindow";

// Forms by window, for the shared procedure and the pump.
std::mutex gFormsLock;
// Callers hold gFormsLock while they use the map.
std::map<WindowHandle, FormWindow*>& Forms() {
    static std::map<WindowHandle, FormWindow*> forms;
    return forms;
}

FormWindow* FormOf(WindowHandle window) {
    std::lock_guard<std::mutex> hold(gFormsLock);
    auto it = Forms().find(window);
    return it == Forms().end() ? nullptr : it->second;
}

// Lines of a text broken at its line ends and, where a line is wider than the width, at blanks
// (or anywhere when a word alone is too wide).
std::vector<std::string> WrapLines(const SystemFont& font, const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line;
    auto flush = [&] {
        lines.push_back(line);
        line.clear();
    };
    // The loop runs one step past the end to flush the last line. The result therefore has at
    // least one line, empty for an empty text, and a text ending in a line break gets an empty
    // last line, where the caret then stands.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            flush();
            continue;
        }
        line += text[i];
        // A single character stays even when it is too wide; moving it on would never end.
        if (font.TextWidth(line) <= width || line.size() == 1) continue;
        // The search skips the character just added. With room for 5 equal characters, "aaa bbb"
        // overflows at "aaa bb": the blank at 3 ends the line "aaa", and "bb" starts the next. A
        // blank at position 0 is not used, as it would give an empty line.
        size_t blank = line.rfind(' ', line.size() - 2);
        if (blank != std::string::npos && blank > 0) {
            std::string rest = line.substr(blank + 1);
            line.resize(blank);
            flush();
            line = rest;
        } else {
            char last = line.back();
            line.pop_back();
            flush();
            line = std::string(1, last);
        }
    }
    return lines;
}

}  // namespace

namespace {
constexpr int kScrollBarWidth = 16;
}

// One item on the form. The font is borrowed from mFonts and may be null; Lines and the methods
// built on it dereference it, so callers test it first.
struct FormWindow::Control {
    enum class Kind { Text, Edit, Button };
    Kind kind = Kind::Text;
    int id = 0;
    IntRect rect;
    std::string text;
    SystemFont* font = nullptr;
    bool scrollable = false;
    bool enabled = true;
    int maxLength = 0;
    int firstLine = 0;  // scroll position of multi-line fields

    // Leaves room for the scroll bar and its 2-pixel edge: a scrollable field from 10 to 210 has
    // its text end at 192 and wraps at 178 pixels.
    int TextRight() const { return scrollable ? rect.right - kScrollBarWidth - 2 : rect.right; }
    std::vector<std::string> Lines() const { return WrapLines(*font, text, TextRight() - rect.left - 4); }
    // At least 1, so a field lower than one line still scrolls. A height of 100 with 16-pixel
    // lines shows 96 / 16 = 6.
    int VisibleLines() const {
        return std::max(1, (rect.Height() - 4) / std::max(1, font->Metrics().height));
    }
    // The largest scroll position that still fills the field: 20 lines with 6 visible give 14. It
    // wraps the whole text again on each call.
    int LastFirstLine() const { return std::max(0, static_cast<int>(Lines().size()) - VisibleLines()); }
};

FormWindow::FormWindow(const std::string& title, int x, int y, int width, int height, Listener* listener)
    : mListener(listener), mWidth(width), mHeight(height), mPixels(size_t(width) * size_t(height), kFace) {
    RegisterWindowClass(WindowClassInfo{kClassName, 0, &FormWindow::Procedure, ""});
    const uint32_t style = WS_POPUP | WS_BORDER | WS_SYSMENU | WS_DLGFRAME | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    // Width and height are those of the client area, which the pixel array matches; the outer
    // rectangle adds the border and title.
    const IntRect outer = AdjustOuterRect(IntRect{x, y, x + width, y + height}, style, false);
    mWindow =
        CreateAppWindow(kClassName, title, style, 0, outer.left, outer.top, outer.Width(), outer.Height());
    // Without a window the form still keeps its controls and draws into its pixels; the window
    // calls are skipped.
    if (!mWindow) return;
    std::lock_guard<std::mutex> hold(gFormsLock);
    Forms()[mWindow] = this;
}

FormWindow::~FormWindow() {
    if (!mWindow) return;
    for (uint32_t id : mTimers) KillWindowTimer(mWindow, id);
    if (GetCapture() == mWindow) ReleaseCapture();
    {
        std::lock_guard<std::mutex> hold(gFormsLock);
        // The form leaves the map before its window goes, so messages sent during destruction get
        // the default handling and not a half-destroyed form.
        Forms().erase(mWindow);
    }
    DestroyAppWindow(mWindow);
}

// Takes the first control with the id, so a later one with the same id cannot be reached through
// it.
FormWindow::Control* FormWindow::Find(int id) {
    for (auto& c : mControls)
        if (c->id == id) return c.get();
    return nullptr;
}

const FormWindow::Control* FormWindow::Find(int id) const {
    for (auto& c : mControls)
        if (c->id == id) return c.get();
    return nullptr;
}

// Right and bottom edges are outside, so touching controls share no pixel. Where controls overlap,
// the one added first gets the click.
FormWindow::Control* FormWindow::ControlAt(int x, int y) {
    for (auto& c : mControls)
        if (x >= c->rect.left && x < c->rect.right && y >= c->rect.top && y < c->rect.bottom) return c.get();
    return nullptr;
}

void FormWindow::AddText(int id, const IntRect& rect, const std::string& text, const LogFont& font,
                         bool scrollable) {
    auto c = std::make_unique<Control>();
    c->id = id;
    c->rect = rect;
    c->text = text;
    // mFonts owns the font and the control keeps a plain pointer, so fonts must stay there as long
    // as the controls do.
    mFonts.push_back(SystemFont::Create(font));
    c->font = mFonts.back().get();
    c->scrollable = scrollable;
    mControls.push_back(std::move(c));
    Redraw();
}

void FormWindow::AddEdit(int id, const IntRect& rect, const LogFont& font, int maxLength) {
    AddText(id, rect, "", font, true);
    // AddText has just appended the control, so back() is the one to turn into an edit. The second
    // Redraw is needed because the first drew it as plain text.
    Control* c = mControls.back().get();
    c->kind = Control::Kind::Edit;
    c->maxLength = maxLength;
    Redraw();
}

void FormWindow::AddButton(int id, const IntRect& rect, const std::string& label, const LogFont& font,
                           bool enabled) {
    AddText(id, rect, label, font, false);
    Control* c = mControls.back().get();
    c->kind = Control::Kind::Button;
    c->enabled = enabled;
    Redraw();
}

void FormWindow::SetText(int id, const std::string& text) {
    if (Control* c = Find(id)) {
        c->text = text;
        Redraw();
    }
}

std::string FormWindow::GetText(int id) const {
    const Control* c = Find(id);
    return c ? c->text : std::string();
}

bool FormWindow::IsEnabled(int id) const {
    const Control* c = Find(id);
    return c && c->enabled;
}

IntRect FormWindow::ControlRect(int id) const {
    const Control* c = Find(id);
    return c ? c->rect : IntRect{};
}

void FormWindow::SetFocus(int id) {
    // The id is not checked; if it names no edit, WM_CHAR drops what is typed.
    mFocus = id;
    if (mWindow) SetKeyboardFocus(mWindow);
    Redraw();
}

void FormWindow::Show(bool show) {
    if (!mWindow) return;
    ShowAppWindow(mWindow, show ? SW_SHOW : SW_HIDE);
    if (show) {
        SetForegroundAppWindow(mWindow);
        SetKeyboardFocus(mWindow);
        Redraw();
    }
}

bool FormWindow::SetTimer(uint32_t id, uint32_t periodMs) {
    if (!mWindow || !SetWindowTimer(mWindow, id, periodMs)) return false;
    // Remembered so that the destructor can stop it.
    mTimers.push_back(id);
    return true;
}

// Edits at the end of the text only. Enter is stored as "\r\n" and Backspace removes both bytes at
// once, so a break is never left half deleted.
void FormWindow::TypeCharacter(Control& edit, unsigned char c) {
    if (c == 8) {
        if (edit.text.size() >= 2 && edit.text.compare(edit.text.size() - 2, 2, "\r\n") == 0)
            edit.text.resize(edit.text.size() - 2);
        else if (!edit.text.empty())
            edit.text.pop_back();
        return;
    }
    const std::string add = c == 13 ? std::string("\r\n") : std::string(1, char(c));
    if (c != 13 && c < 32) return;
    // The limit counts bytes, with 2 for a line break: at 9 of 10 a letter still fits but Enter is
    // refused.
    if (static_cast<int>(edit.text.size() + add.size()) > edit.maxLength) return;
    edit.text += add;
    // Keep the end of what is typed in view.
    if (edit.font) edit.firstLine = edit.LastFirstLine();
}

void FormWindow::OnMessage(uint32_t message, uint32_t wParam, int32_t lParam) {
    const int x = SignedLowWord(static_cast<uint32_t>(lParam));
    const int y = SignedHighWord(static_cast<uint32_t>(lParam));
    switch (message) {
        case WM_LBUTTONDOWN: {
            Control* c = ControlAt(x, y);
            if (!c) return;
            if (c->kind == Control::Kind::Button && c->enabled) {
                mPressed = c->id;
                // With the mouse captured, a release outside the window still arrives here and
                // ends the press.
                SetCapture(mWindow);
            } else if (c->kind == Control::Kind::Edit) {
                mFocus = c->id;
            }
            Redraw();
            return;
        }
        case WM_LBUTTONUP: {
            // The press is cleared before Redraw so that the button is drawn up again before the
            // listener runs. 0 stands for no press, so buttons need ids other than 0.
            const int pressed = mPressed;
            mPressed = 0;
            if (GetCapture() == mWindow) ReleaseCapture();
            Control* c = ControlAt(x, y);
            Redraw();
            // A press counts only when released over the same button.
            if (pressed && c && c->id == pressed && mListener) mListener->OnFormButton(*this, pressed);
            return;
        }
        case WM_MOUSEWHEEL: {
            // The wheel message carries screen coordinates, unlike the button messages.
            IntPoint at = ScreenToClient(mWindow, IntPoint{x, y});
            Control* c = ControlAt(at.x, at.y);
            // Over anything that cannot scroll, the wheel goes to the focused control.
            if (!c || !c->scrollable || !c->font) c = Find(mFocus);
            if (!c || !c->scrollable || !c->font) return;
            const int notches = WheelDelta(wParam) / kWheelDeltaPerNotch;
            c->firstLine = std::clamp(c->firstLine - notches * 3, 0, c->LastFirstLine());
            Redraw();
            return;
        }
        case WM_CHAR: {
            Control* c = Find(mFocus);
            if (!c || c->kind != Control::Kind::Edit) return;
            TypeCharacter(*c, static_cast<unsigned char>(wParam));
            Redraw();
            return;
        }
        case WM_TIMER:
            if (mListener) mListener->OnFormTimer(*this, wParam);
            return;
        case WM_CLOSE:
            if (mListener) mListener->OnFormClose(*this);
            return;
        case WM_PAINT: Present(); return;
        default: return;
    }
}

// Handled input ends here with 0, and the form is not touched after OnMessage returns. WM_PAINT
// goes on to the default procedure once the picture is shown.
MessageResult FormWindow::Procedure(WindowHandle window, uint32_t message, uint32_t wParam, int32_t lParam) {
    FormWindow* form = FormOf(window);
    if (!form) return DefWindowProcedure(window, message, wParam, lParam);
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_MOUSEWHEEL:
        case WM_CHAR:
        case WM_TIMER:
        case WM_CLOSE: form->OnMessage(message, wParam, lParam); return 0;
        case WM_PAINT: form->OnMessage(message, wParam, lParam); break;
        default: break;
    }
    return DefWindowProcedure(window, message, wParam, lParam);
}

void FormWindow::Redraw() {
    std::fill(mPixels.begin(), mPixels.end(), kFace);
    PixelBuffer buffer{mPixels.data(), mWidth * 4, mWidth, mHeight, PixelLayout::XRGB8888};
    // Clips to the picture, so controls reaching over the edge cannot write outside mPixels.
    auto fill = [&](int l, int t, int r, int b, uint32_t rgb) {
        l = std::max(l, 0);
        t = std::max(t, 0);
        r = std::min(r, mWidth);
        b = std::min(b, mHeight);
        for (int yy = t; yy < b; ++yy)
            for (int xx = l; xx < r; ++xx) mPixels[size_t(yy) * size_t(mWidth) + size_t(xx)] = rgb;
    };
    // A frame of two colours: light on top and left, dark on bottom and right.
    auto frame = [&](const IntRect& r, uint32_t topLeft, uint32_t bottomRight) {
        fill(r.left, r.top, r.right, r.top + 1, topLeft);
        fill(r.left, r.top, r.left + 1, r.bottom, topLeft);
        fill(r.left, r.bottom - 1, r.right, r.bottom, bottomRight);
        fill(r.right - 1, r.top, r.right, r.bottom, bottomRight);
    };
    for (auto& owned : mControls) {
        const Control& c = *owned;
        const IntRect& r = c.rect;
        if (c.kind == Control::Kind::Button) {
            // A pressed button swaps its light and dark edges and moves its label by one pixel,
            // which makes it look sunken.
            const bool down = mPressed == c.id;
            frame(r, down ? kDark : kLight, down ? kLight : kDark);
            frame(IntRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, down ? kShadow : kFace,
                  down ? kFace : kShadow);
            if (c.font) {
                const int w = c.font->TextWidth(c.text);
                const int h = c.font->Metrics().height;
                const int shift = down ? 1 : 0;
                c.font->DrawText(buffer, r.left + (r.Width() - w) / 2 + shift,
                                 r.top + (r.Height() - h) / 2 + shift, c.text,
                                 c.enabled ? kTextColor : kGreyText,
                                 ClipBox{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2});
            }
            continue;
        }
        const bool field = c.kind == Control::Kind::Edit;
        const int textRight = c.TextRight();
        if (c.scrollable) {
            fill(r.left, r.top, r.right, r.bottom, field ? kFieldBack : kFace);
            frame(r, kShadow, kLight);
            frame(IntRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kDark, kFace);
        }
        if (!c.font) continue;
        const int lineHeight = std::max(1, c.font->Metrics().height);
        const std::vector<std::string> lines = c.Lines();
        const ClipBox clip{r.left + 2, r.top + 2, textRight, r.bottom - 2};
        int top = r.top + 2;
        // The text may have become shorter since firstLine was set, through SetText or Backspace;
        // the limit keeps the index inside lines.
        const int first = std::min<int>(c.firstLine, std::max<int>(0, int(lines.size()) - 1));
        for (size_t i = size_t(first); i < lines.size() && top < r.bottom - 2; ++i, top += lineHeight)
            c.font->DrawText(buffer, r.left + 3, top, lines[i], kTextColor, clip);
        if (field && mFocus == c.id) {
            // The caret after the last character typed.
            const int last = int(lines.size()) - 1;
            // Counted from the first line shown; when the last line is scrolled out of view, the
            // test below leaves the caret out.
            const int caretTop = r.top + 2 + (last - first) * lineHeight;
            const int caretX = r.left + 3 + c.font->TextWidth(lines.back());
            if (caretTop >= r.top && caretTop + lineHeight <= r.bottom)
                fill(caretX, caretTop, caretX + 1, caretTop + lineHeight, kTextColor);
        }
        if (c.scrollable) {
            // The scroll bar's track and a thumb where the first visible line stands.
            const IntRect track{textRight, r.top + 2, r.right - 2, r.bottom - 2};
            fill(track.left, track.top, track.right, track.bottom, 0xE8E8E8);
            const int visible = c.VisibleLines();
            // Never below visible, so a short text gets a thumb as high as the track and no
            // division by zero.
            const int total = std::max<int>(visible, int(lines.size()));
            const int thumbHeight = std::max(8, track.Height() * visible / total);
            const int thumbTop =
                track.top + (track.Height() - thumbHeight) * first / std::max(1, total - visible);
            frame(IntRect{track.left, thumbTop, track.right, thumbTop + thumbHeight}, kLight, kDark);
        }
    }
    Present();
}

void FormWindow::Present() {
    if (!mWindow || CurrentWindowBackend() != WindowBackendKind::Sdl) return;
    auto* window = static_cast<SDL_Window*>(NativeWindowObject(mWindow));
    if (!window) return;
    // Fetched anew each time, because SDL invalidates a window's surface when its size changes.
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target) return;
    // The surface only wraps mPixels without copying; freeing it leaves the pixels alone. The
    // format matches the XRGB layout Redraw draws in.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(mPixels.data(), mWidth, mHeight, 32, mWidth * 4,
                                                             SDL_PIXELFORMAT_RGB888);
    if (!source) return;
    SDL_BlitSurface(source, nullptr, target, nullptr);
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurface(window);
}

// True means there was a message, so a caller can loop until false. One for a window that is not a
// form is not dispatched.
bool FormWindow::PumpFormMessage() {
    Message m;
    if (!PeekWindowMessage(m)) return false;
    if (FormOf(m.window)) DispatchWindowMessage(m);
    return true;
}

bool FormWindow::DisplayAvailable() {
    if (!WindowSystemRunning() || CurrentWindowBackend() != WindowBackendKind::Sdl) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    // SDL's "dummy" and "offscreen" drivers run without a screen, so a form would open where
    // nobody can see or answer it.
    return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

}  // namespace platform
