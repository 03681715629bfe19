/*
 * Records what a widget tree does as an ordered list of strings. The fake host and the logging
 * widgets write through raw pointers to a Log that the test owns, so cursor changes and hook calls
 * can be compared in the order they happened. Tree ties together one log, one host and a manager
 * built on that host.
 */
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include "../graphics/test_helpers.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetHost.h"
#include "engine/widgets/WidgetManager.h"

namespace kandrel::test {

using Log = std::vector<std::string>;

// The application side of the widgets, recorded.
class FakeWidgetHost : public Plinth::WidgetHost {
public:
    explicit FakeWidgetHost(Log* log = nullptr) : mLog(log) {}
    // The cursor list is filled even without a log; the log gets an entry only if the host was
    // given one.
    void SelectCursor(int cursor) override {
        cursors.push_back(cursor);
        if (mLog) mLog->push_back("cursor " + std::to_string(cursor));
    }
    bool HasFocus() override { return focused; }
    void SetClipboardText(const std::string& text) override { clipboard = text; }
    std::string GetClipboardText() override { return clipboard; }
    bool ApplicationStep() override {
        // The count goes up first, so onStep sees 1 on the first call. With stepLimit 3 the
        // answers are true, true, false.
        ++steps;
        if (onStep) onStep(steps);
        return steps < stepLimit;
    }
    bool CloseDialog(int id) override {
        closed.push_back(id);
        return true;
    }
    Plinth::DialogListener* GetDialogListener() override { return dialogListener; }
    Plinth::Font* CreateSystemFont(const std::string& face, int points) override {
        fontsMade.push_back(face + " " + std::to_string(points));
        return new FixedFont(6, 8, 10);
    }

    Log* mLog;
    std::vector<int> cursors;
    bool focused = true;
    std::string clipboard;
    int steps = 0;
    int stepLimit = 1000;
    std::function<void(int)> onStep;
    std::vector<int> closed;
    Plinth::DialogListener* dialogListener = nullptr;
    std::vector<std::string> fontsMade;
};

// A widget that writes every hook call to a shared log.
class LogWidget : public Plinth::Widget {
public:
    // The bounds go straight into the fields, so no move or resize method runs during
    // construction.
    LogWidget(Log* log, std::string name, int x = 0, int y = 0, int w = 0, int h = 0)
        : mLog(log), mName(std::move(name)) {
        mX = x;
        mY = y;
        mWidth = w;
        mHeight = h;
    }
    void Add(const std::string& s) { mLog->push_back(mName + " " + s); }
    static std::string P(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

    // The base runs first and the callback last, so whatever onTick logs follows this widget's
    // "Tick".
    void Tick() override {
        Widget::Tick();
        Add("Tick");
        if (onTick) onTick();
    }
    void Paint(Plinth::Graphics&) override {
        // Logged before the throw, so the attempt shows even when painting fails.
        Add("Paint");
        if (throwOnPaint) throw std::runtime_error("paint");
    }
    void OnMouseEntered() override { Add("Enter"); }
    void OnMouseLeft() override { Add("Leave"); }
    void OnPointerMove(int x, int y) override { Add("Move " + P(x, y)); }
    void OnPointerPress(int x, int y, int code) override {
        Add("Press " + P(x, y) + " " + std::to_string(code));
        // The base runs after the entry, so anything it sets off is logged after "Press". The
        // focus hooks do the reverse.
        Widget::OnPointerPress(x, y, code);
    }
    void OnPointerButtonDown(int, int, int button, int clicks) override {
        Add("Down b" + std::to_string(button) + " c" + std::to_string(clicks));
    }
    void OnPointerRelease(int x, int y, int code) override {
        Add("Release " + P(x, y) + " " + std::to_string(code));
    }
    void OnPointerDrag(int x, int y) override { Add("Drag " + P(x, y)); }
    void OnFocusGained() override {
        Widget::OnFocusGained();
        Add("FocusGained");
    }
    void OnFocusLost() override {
        Widget::OnFocusLost();
        Add("FocusLost");
    }
    void OnKeyPressed(int key) override {
        Add("KeyDown " + std::to_string(key));
        Widget::OnKeyPressed(key);
    }
    void OnKeyReleased(int key) override { Add("KeyUp " + std::to_string(key)); }
    // Written as a number so control characters stay readable: a newline gives "Char 10".
    void OnCharTyped(char c) override { Add("Char " + std::to_string(int(c))); }
    void OnWheel(int d) override { Add("Wheel " + std::to_string(d)); }

    Log* mLog;
    std::string mName;
    std::function<void()> onTick;
    bool throwOnPaint = false;
};

// A manager with a recording host, screen sized.
struct Tree {
    // The order of these three matters: each takes the address of the one before, and destruction
    // runs backwards, so the manager goes first.
    Log log;
    FakeWidgetHost host{&log};
    Plinth::WidgetManager manager{&host};
    Tree(int w = 800, int h = 600) { manager.Resize(w, h); }
    // Entries logged since the last call.
    Log Take() {
        Log out;
        // Swapping empties the log but leaves it at the same address, so the pointers held by host
        // and widgets stay good.
        out.swap(log);
        return out;
    }
};

}  // namespace kandrel::test
