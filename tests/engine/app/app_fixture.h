/*
 * Gives application tests a setting without a real screen, sound or user, in which each outside
 * influence can be scripted and observed. TestApp swaps in a widget manager that logs the calls it
 * overrides, and a display that takes its open results from a list in the app. Activation hooks
 * write to the same log, so their order against focus and input events can be checked. AppTest
 * starts the headless window system before each test, stops it afterwards and keeps the message
 * boxes shown in between. An app belongs inside the test body, so that it is gone before the
 * window system stops.
 */
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/app/PlinthAppBase.h"
#include "engine/graphics/DDInterface.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetManager.h"
#include "platform/system/msgbox.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"
#include "support/restored.h"

namespace apptest {

// Records what the application hands to the widget tree.
class FakeWidgetManager : public Plinth::WidgetManager {
public:
    // The flag lives outside this object, so a test can learn of its destruction without touching
    // freed memory. It may be null.
    explicit FakeWidgetManager(Plinth::PlinthAppBase* app, bool* alive) : WidgetManager(app), alive_(alive) {
        if (alive_) *alive_ = true;
    }
    ~FakeWidgetManager() override {
        if (alive_) *alive_ = false;
    }
    bool HandlePointerMove(int x, int y) override {
        Log("move " + std::to_string(x) + "," + std::to_string(y));
        return WidgetManager::HandlePointerMove(x, y);
    }
    bool HandlePointerDown(int x, int y, int code) override {
        Log("down " + std::to_string(code));
        return WidgetManager::HandlePointerDown(x, y, code);
    }
    bool HandlePointerUp(int x, int y, int code) override {
        Log("up " + std::to_string(code));
        return WidgetManager::HandlePointerUp(x, y, code);
    }
    bool HandlePointerExit(int x, int y) override {
        Log("exit");
        return WidgetManager::HandlePointerExit(x, y);
    }
    bool HandleWheel(int notches) override {
        Log("wheel " + std::to_string(notches));
        return true;
    }
    bool HandleChar(char c) override {
        Log("char " + std::to_string(static_cast<unsigned char>(c)));
        return true;
    }
    bool HandleKeyDown(int key) override {
        Log("keydown " + std::to_string(key));
        return WidgetManager::HandleKeyDown(key);
    }
    bool HandleKeyUp(int key) override {
        Log("keyup " + std::to_string(key));
        return WidgetManager::HandleKeyUp(key);
    }
    void OnWindowFocusGained() override { Log("focus+"); }
    void OnWindowFocusLost() override { Log("focus-"); }
    void ReleaseHeldButtons() override {
        Log("release held");
        WidgetManager::ReleaseHeldButtons();
    }
    bool UpdateTick() override {
        Log("U");
        // Runs after the "U" entry, so whatever the callback logs follows the tick it belongs to.
        if (onUpdate) onUpdate();
        return false;
    }
    bool PaintDirty() override {
        Log("P");
        // A clean pass reports an empty area, so the area of an earlier dirty pass is not left
        // behind.
        mPaintedArea = dirty ? painted : Plinth::Rect();
        return dirty;
    }
    void SetAllDirty() override { Log("all dirty"); }

    void Log(const std::string& s) { log.push_back(s); }
    // Leaves the log empty, so the next call returns only what happened since this one.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    std::vector<std::string> log;
    std::function<void()> onUpdate;
    bool dirty = true;
    Plinth::Rect painted{0, 0, 800, 600};  // what a dirty pass paints over

private:
    bool* alive_;
};

// A display whose open results are scripted.
class FakeDisplay : public Plinth::DDInterface {
public:
    explicit FakeDisplay(Plinth::PlinthAppBase* app, std::vector<int>* results)
        : DDInterface(app), results_(results) {}
    int Open(platform::WindowHandle window, bool windowed) override {
        opens.push_back(windowed);
        // The base class opens first and its result is dropped. A scripted result then decides
        // both the answer and mInitialized; once the list is empty, the answer is RESULT_OK.
        DDInterface::Open(window, windowed);
        if (results_ && !results_->empty()) {
            const int r = results_->front();
            results_->erase(results_->begin());
            mInitialized = r == RESULT_OK;
            return r;
        }
        return RESULT_OK;
    }
    bool PresentArea(const Plinth::Rect* area) override {
        ++presents;
        // A null area means the whole display and is recorded as its full rectangle, so tests
        // compare plain rectangles.
        areas.push_back(area ? *area : Plinth::Rect(0, 0, mWidth, mHeight));
        return presentOk;
    }
    std::vector<bool> opens;
    int presents = 0;
    std::vector<Plinth::Rect> areas;  // what each presentation was asked to show
    bool presentOk = true;

private:
    std::vector<int>* results_;
};

class TestApp : public Plinth::PlinthAppBase {
public:
    TestApp() {
        delete mWidgetManager;
        // fake is a second pointer to the object in mWidgetManager, with its own type so that
        // tests reach the log.
        fake = new FakeWidgetManager(this, &widgetManagerAlive);
        mWidgetManager = fake;
        mProductName = "KandrelTest";
        mCommandLineRead = true;
        mSoundOff = true;  // the silent sound manager and music interface
    }
    Plinth::DDInterface* NewDisplayInterface() override {
        // Displays made later draw from the same openResults, so one script can run across a
        // replacement; display points at the newest.
        display = new FakeDisplay(this, &openResults);
        return display;
    }
    void OnButtonPressed(int id) override { buttons.push_back("press " + std::to_string(id)); }
    void OnButtonReleased(int id) override { buttons.push_back("release " + std::to_string(id)); }
    void OnCloseRequest() override { ++closeRequests; }
    void OnAppActivated() override { fake->Log("activated"); }
    void OnAppDeactivated() override { fake->Log("deactivated"); }
    void RunLoadingWork() override {
        // Calling an empty std::function throws, so without work set this does nothing.
        if (loadingWork) loadingWork();
    }

    FakeWidgetManager* fake = nullptr;
    FakeDisplay* display = nullptr;
    bool widgetManagerAlive = false;
    std::vector<int> openResults;
    std::vector<std::string> buttons;
    int closeRequests = 0;
    std::function<void()> loadingWork;
};

// Starts the headless window system with a responder that records message boxes.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::StartWindowSystem(platform::WindowBackendKind::Headless));
        hb = platform::ActiveHeadlessBackend();
        boxes.clear();
        // -1 lets each box get the default answer for its style; 0 or above is returned as it
        // stands.
        answer = -1;
        platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
            boxes.push_back(r);
            return answer >= 0 ? answer : platform::DefaultMessageBoxAnswer(r.style);
        });
    }
    void TearDown() override {
        // The handler captures this fixture, so it must go before the fixture does.
        platform::SetMessageBoxHandler(nullptr);
        platform::StopWindowSystem();
    }

    // An application's start makes the program's folder the working folder.
    kandrel::test::WorkingFolderRestored workingFolder;
    platform::HeadlessBackend* hb = nullptr;
    std::vector<platform::MessageBoxRequest> boxes;
    int answer = -1;
};

}  // namespace apptest
