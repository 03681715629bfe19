#include <gtest/gtest.h>

#include <memory>

#include "engine/widgets/AppDialogs.h"
#include "platform/system/msgbox.h"
#include "support/test_env.h"
#include "widget_test_support.h"

using namespace Plinth;
using namespace kandrel::test;

namespace {

struct FakeApp : AppDialogsHost {
    Tree tree;
    Log& log = tree.log;
    bool screensaver = false, windowed = true, shutting = false, display = true;
    std::vector<std::unique_ptr<Widget>> doomed;

    int GetAppWidth() override { return 800; }
    int GetAppHeight() override { return 600; }
    WidgetManager* GetWidgetManager() override { return &tree.manager; }
    Dialog* CreateDialogObject(int id, bool modal, const std::string& h, const std::string& l,
                               const std::string& f, int mode) override {
        log.push_back("create " + std::to_string(id));
        return AppDialogs::MakeDefaultDialog(id, modal, h, l, f, mode);
    }
    void DeleteWidgetLater(Widget* w) override {
        log.push_back(std::string("delete later") + (w->mManager ? " attached" : ""));
        doomed.emplace_back(w);
    }
    void OnModalDialogOpened() override { log.push_back("modal opened"); }
    void OnModalDialogClosed() override { log.push_back("modal closed"); }
    bool IsScreensaverMode() override { return screensaver; }
    bool IsWindowed() override { return windowed; }
    bool IsShuttingDown() override { return shutting; }
    bool FlipToSystemSurface() override {
        log.push_back("flip");
        return display;
    }
    void ResetStepTiming() override { log.push_back("reset timing"); }
    void ClearModifierKeys() override { log.push_back("clear modifiers"); }
    void ReleasePointerCapture() override { log.push_back("release capture"); }
    void OnButtonPressed(int id) override { log.push_back("pressed " + std::to_string(id)); }
    void OnButtonReleased(int id) override { log.push_back("released " + std::to_string(id)); }
};

struct AppDialogsTest : ::testing::Test {
    FakeApp app;
    AppDialogs dialogs{&app};
    void SetUp() override { WidgetHost::SetCurrent(&app.tree.host); }
    void TearDown() override {
        WidgetHost::SetCurrent(nullptr);
        platform::SetMessageBoxHandler(nullptr);
    }
};

}  // namespace

TEST_F(AppDialogsTest, OpenTwiceReplacesTheFirst) {
    Dialog* first = dialogs.OpenDialog(7, false, "H", "L", "", 1);
    app.tree.Take();
    Dialog* second = dialogs.OpenDialog(7, false, "H", "L", "", 1);
    EXPECT_NE(first, second);
    // The first is detached before it is scheduled, and before the second is made.
    EXPECT_EQ(app.tree.Take(), (Log{"delete later", "create 7"}));
    EXPECT_EQ(dialogs.CountDialogs(), 1);
    EXPECT_EQ(dialogs.FindDialog(7), second);
    EXPECT_FALSE(app.tree.manager.HasChild(first));
    EXPECT_TRUE(app.tree.manager.HasChild(second));
}

TEST_F(AppDialogsTest, UnsizedDialogIsPlacedInTheUpperMiddle) {
    Dialog* d = dialogs.OpenDialog(1, false, "Header", "", "", 0);
    EXPECT_EQ(d->mWidth, 400);
    EXPECT_EQ(d->mX, 200);
    EXPECT_EQ(d->mY, 120);
    EXPECT_EQ(d->mHeight, d->GetPreferredHeight(400));
}

TEST_F(AppDialogsTest, ModalDialogPushesAndRemovesALayer) {
    Dialog* d = dialogs.OpenDialog(3, true, "", "", "", 2);
    EXPECT_EQ(app.tree.manager.mModalWidget, d);
    EXPECT_EQ(app.tree.manager.mModalRecords.size(), 1u);
    d->mResult = -1;
    app.tree.Take();
    EXPECT_TRUE(dialogs.CloseDialog(3));
    EXPECT_EQ(d->mResult, 0);
    EXPECT_EQ(app.tree.manager.mModalWidget, nullptr);
    EXPECT_TRUE(app.tree.manager.mModalRecords.empty());
    EXPECT_EQ(app.tree.Take(), (Log{"modal closed", "delete later"}));
    EXPECT_FALSE(dialogs.CloseDialog(3));
    EXPECT_EQ(dialogs.CountDialogs(), 0);
}

TEST_F(AppDialogsTest, RegisteringADialogAgainUnderItsIdKeepsIt) {
    Dialog* d = AppDialogs::MakeDefaultDialog(5, true, "", "", "", 1);
    dialogs.RegisterDialog(d);
    dialogs.RegisterDialog(d);
    EXPECT_EQ(dialogs.CountDialogs(), 1);
    EXPECT_EQ(dialogs.FindDialog(5), d);
    EXPECT_TRUE(app.doomed.empty());
    EXPECT_EQ(app.tree.manager.mModalRecords.size(), 1u);
    EXPECT_TRUE(app.tree.manager.HasChild(d));
    EXPECT_TRUE(dialogs.CloseDialogObject(d));
}

TEST_F(AppDialogsTest, DialogButtonsBecomeApplicationButtonIds) {
    app.tree.host.dialogListener = &dialogs;
    Dialog* d = dialogs.OpenDialog(4, false, "", "", "", 1);
    d->OnButtonPressed(DIALOG_BUTTON_FIRST);
    d->OnButtonReleased(DIALOG_BUTTON_SECOND);
    dialogs.OnDialogButtonReleased(4, 17);
    EXPECT_EQ(app.tree.Take(), (Log{"create 4", "pressed 2004", "released 3004"}));
}

TEST_F(AppDialogsTest, ScreensaverModeWritesTheErrorFile) {
    std::string dir = MakeTempDir("scr");
    dialogs.mErrorFilePath = dir + "/ScrError.txt";
    WriteFileBytes(dialogs.mErrorFilePath, "old run\n");
    app.screensaver = true;
    bool shown = false;
    platform::SetMessageBoxHandler([&](const platform::MessageBoxRequest&) {
        shown = true;
        return platform::IDNO;
    });
    EXPECT_EQ(dialogs.ShowMessageBox("first", "cap", platform::MB_YESNO), platform::IDOK);
    dialogs.ShowFatalError("second");
    EXPECT_FALSE(shown);
    std::string text = ReadFileBytes(dialogs.mErrorFilePath);
    ASSERT_EQ(text.find("first "), 0u) << text;  // the first line of the run emptied it
    size_t nl = text.find('\n');
    EXPECT_EQ(text.compare(nl + 1, 7, "second "), 0) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    // hh:mm:ss after the text.
    EXPECT_EQ(text[6 + 2], ':');
    EXPECT_EQ(text[6 + 5], ':');
}

TEST_F(AppDialogsTest, MessageBoxInFullScreenCleansTheInputState) {
    app.windowed = false;
    std::vector<std::string> asked;
    platform::SetMessageBoxHandler([&](const platform::MessageBoxRequest& r) {
        asked.push_back(r.caption + ":" + r.text);
        EXPECT_TRUE(dialogs.IsSystemPopupOpen());
        return platform::IDYES;
    });
    LogWidget w(&app.log, "w", 0, 0, 10, 10);
    app.tree.manager.AttachChild(&w);
    app.tree.manager.HandleKeyDown(65);
    app.tree.manager.HandlePointerDown(5, 5, 1);
    app.tree.Take();
    EXPECT_EQ(dialogs.ShowMessageBox("Sure?", "Q", platform::MB_YESNO), platform::IDYES);
    EXPECT_FALSE(dialogs.IsSystemPopupOpen());
    EXPECT_FALSE(app.tree.manager.IsKeyDown(65));
    EXPECT_EQ(app.tree.manager.mHeldWidget, nullptr);
    EXPECT_EQ(app.tree.Take(), (Log{"flip", "reset timing", "clear modifiers", "w Release 5,5 1",
                                    "release capture"}));
    dialogs.ShowFatalError("boom");
    app.shutting = true;
    dialogs.ShowFatalError("quiet");
    EXPECT_EQ(asked, (std::vector<std::string>{"Q:Sure?", "FATAL ERROR:boom"}));
    app.tree.manager.DetachChild(&w);
}

TEST_F(AppDialogsTest, WindowedBoxDoesNotFlip) {
    platform::SetMessageBoxHandler([](const platform::MessageBoxRequest&) { return 0; });
    EXPECT_EQ(dialogs.ShowMessageBox("x", "y", platform::MB_OK), 0);
    EXPECT_EQ(app.tree.Take(), (Log{"reset timing", "clear modifiers"}));
}
