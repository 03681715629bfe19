/*
 * Checks what an application provides to its widgets as their host: the current host and image
 * table, cursor, focus, fonts, clipboard and dialogs. An opened dialog is made by
 * CreateDialogObject, attached under the application's root widget and given the application as
 * listener, so its button events come back as numbered ids. Closing or replacing a dialog only
 * detaches and queues it; it is deleted by DeleteQueuedWidgets or along with the application. The
 * tracking types write to a log owned by the test, which must be declared before the application
 * because destructors still write to it.
 */
#include <algorithm>
#include <climits>
#include <memory>

#include "app_fixture.h"
#include "engine/fonts/SysFont.h"
#include "engine/graphics/ImageSource.h"
#include "engine/util/Paths.h"
#include "engine/widgets/Dialog.h"
#include "platform/system/folders.h"

namespace {

using namespace apptest;
using Plinth::Dialog;

class WidgetHostTest : public AppTest {};

// A dialog that reports its deletion to a log outside the application.
struct TrackedDialog : Dialog {
    TrackedDialog(int id, bool modal, std::vector<std::string>* log)
        : Dialog(nullptr, nullptr, id, modal, "Header", "Some lines", "", Plinth::DIALOG_YES_NO), log_(log) {}
    // Logging from the destructor shows the moment of deletion, which the test couldn't read from
    // the dialog itself afterwards.
    ~TrackedDialog() override { log_->push_back("deleted " + std::to_string(mId)); }
    std::vector<std::string>* log_;
};

struct DialogApp : TestApp {
    explicit DialogApp(std::vector<std::string>* log) : log_(log) {}
    // Replaces the application's dialog factory, so dialogs made by OpenDialog are tracked as
    // well. The texts and the button mode are ignored, because these tests look only at id,
    // placement and lifetime.
    Dialog* CreateDialogObject(int id, bool modal, const std::string&, const std::string&, const std::string&,
                               int) override {
        log_->push_back("create " + std::to_string(id));
        return new TrackedDialog(id, modal, log_);
    }
    void OnModalDialogOpened() override { log_->push_back("modal opened"); }
    void OnModalDialogClosed() override { log_->push_back("modal closed"); }
    std::vector<std::string>* log_;
};

TEST_F(WidgetHostTest, TheApplicationIsCurrentForWidgetsImagesAndDataFoldersWhileItLives) {
    Plinth::SetAppDataSubfolder("\\KandrelTest\\");
    EXPECT_EQ(Plinth::GetSharedAppDataFolder(), "");  // no application yet
    // Kept only for comparison: once the application is gone, the current image source must be
    // this same pointer again.
    const void* processTable = Plinth::ImageSource::Current();
    {
        // The inner scope ends the application's life early, so the lines after it can check what
        // its destructor restores.
        TestApp app;
        EXPECT_EQ(Plinth::WidgetHost::Current(), &app);
        EXPECT_EQ(Plinth::ImageSource::Current(), &app);
        EXPECT_EQ(Plinth::GetSharedAppDataFolder(), platform::SharedAppDataFolder() + "\\KandrelTest\\");
        Plinth::WidgetHost* host = &app;
        EXPECT_EQ(host->GetDialogListener(), static_cast<Plinth::DialogListener*>(&app));
    }
    EXPECT_EQ(Plinth::WidgetHost::Current(), nullptr);
    EXPECT_EQ(Plinth::ImageSource::Current(), processTable);
    // The subfolder is set outside the application and outlives it, so it is cleared for the tests
    // that follow.
    Plinth::SetAppDataSubfolder("");
}

TEST_F(WidgetHostTest, CursorFocusAndFontsComeFromTheApplication) {
    TestApp app;
    Plinth::WidgetHost* host = &app;

    // A widget of the application's tree selects the application's cursor.
    Plinth::Widget widget;
    // Attaching gives the widget its way to the application; SelectCursor on the widget then
    // changes the application's selected cursor.
    app.fake->AttachChild(&widget);
    widget.SelectCursor(3);
    EXPECT_EQ(app.GetSelectedCursor(), 3);
    host->SelectCursor(1);
    EXPECT_EQ(app.GetSelectedCursor(), 1);
    // The widget is a local declared after the application and is destroyed first, so it is
    // detached before the tree would hold a pointer to a dead object.
    app.fake->DetachChild(&widget);

    EXPECT_TRUE(host->HasFocus());
    app.mMinimized = true;
    // Setting mMinimized alone changes nothing for the host; the focus state is worked out again
    // in this call.
    app.UpdateFocusState();
    EXPECT_FALSE(host->HasFocus());
    app.mMinimized = false;
    app.UpdateFocusState();
    EXPECT_TRUE(host->HasFocus());

    std::unique_ptr<Plinth::Font> font(host->CreateSystemFont("SansSerif", 12));
    auto* sys = dynamic_cast<Plinth::SysFont*>(font.get());
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->mApp, &app);
    // A font made without an application has the same height, so the host passes name and size
    // through unchanged.
    EXPECT_EQ(sys->mHeight, Plinth::SysFont(nullptr, "SansSerif", 12).mHeight);
    EXPECT_GT(sys->mHeight, 0);
}

TEST_F(WidgetHostTest, ClipboardTextPassesThroughExceptWhileADemoPlays) {
    TestApp app;
    Plinth::WidgetHost* host = &app;
    host->SetClipboardText("caf\xE9 \xC0");  // Windows-1251 bytes come back as they went in
    EXPECT_EQ(platform::GetClipboardText(), "caf\xE9 \xC0");
    EXPECT_EQ(host->GetClipboardText(), "caf\xE9 \xC0");

    app.mDemo->mPlaying = true;
    // During playback a write is dropped and a read gives an empty string, so the demo can neither
    // change nor see the player's clipboard.
    host->SetClipboardText("from the demo");
    EXPECT_EQ(host->GetClipboardText(), "");
    EXPECT_EQ(platform::GetClipboardText(), "caf\xE9 \xC0");
    app.mDemo->mPlaying = false;
}

TEST_F(WidgetHostTest, ReopeningAnIdReplacesTheDialogAndDeletesTheOldOneAfterTheStep) {
    std::vector<std::string> log;
    DialogApp app(&log);
    // With 800 by 600 the dialog is 800 / 2 = 400 wide, starts at (800 - 400) / 2 = 200 and sits
    // 600 / 5 = 120 down.
    app.mWidth = 800;
    app.mHeight = 600;
    Dialog* first = app.OpenDialog(7, false, "H", "L", "", Plinth::DIALOG_YES_NO);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mParent, app.fake);
    EXPECT_EQ(first->mDialogListener, static_cast<Plinth::DialogListener*>(&app));
    // Sized from the application: half its width, centred, a fifth of the way down.
    EXPECT_EQ(first->mX, 200);
    EXPECT_EQ(first->mY, 120);
    EXPECT_EQ(first->mWidth, 400);
    EXPECT_EQ(first->mHeight, first->GetPreferredHeight(400));

    Dialog* second = app.OpenDialog(7, false, "H", "L", "", Plinth::DIALOG_YES_NO);
    EXPECT_EQ(first->mParent, nullptr);
    EXPECT_EQ(second->mParent, app.fake);
    EXPECT_EQ(app.FindDialog(7), second);
    EXPECT_EQ(app.CountDialogs(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"create 7", "create 7"}));  // the first waits for the step's end
    // Called by hand in place of a step's end. Until then the first dialog is detached but still
    // alive, which is why its mParent could be read above.
    app.DeleteQueuedWidgets();
    EXPECT_EQ(log, (std::vector<std::string>{"create 7", "create 7", "deleted 7"}));
    EXPECT_EQ(app.FindDialog(7), second);

    // Its buttons report to the application, which maps them to button ids.
    second->OnButtonPressed(Dialog::ID_YES);
    second->OnButtonReleased(Dialog::ID_NO);
    // The id is 2000 plus the dialog's id for Yes and 3000 plus it for No, so dialog 7 gives 2007
    // and 3007.
    EXPECT_EQ(app.buttons, (std::vector<std::string>{"press 2007", "release 3007"}));
}

TEST_F(WidgetHostTest, ModalDialogsHoldTheInputUntilClosed) {
    std::vector<std::string> log;
    DialogApp app(&log);
    Dialog* d = app.OpenDialog(3, true, "", "", "", Plinth::DIALOG_OK_CANCEL);
    EXPECT_EQ(app.fake->mModalWidget, d);
    d->mResult = -1;
    EXPECT_TRUE(app.CloseDialogObject(d));
    EXPECT_EQ(d->mResult, 0);  // a cancelled wait reads as no button
    EXPECT_EQ(app.fake->mModalWidget, nullptr);
    // The dialog was unregistered by the close above, so closing its id again finds nothing and
    // returns false, as does a null dialog.
    EXPECT_FALSE(app.CloseDialog(3));
    EXPECT_FALSE(app.CloseDialogObject(nullptr));
    EXPECT_EQ(app.CountDialogs(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"create 3", "modal opened", "modal closed"}));

    // A dialog registered under its own id stays; a second one under that id replaces it.
    auto* mine = new TrackedDialog(4, false, &log);
    app.RegisterDialog(mine);
    // Registering the same object again must not count as a replacement, or the dialog would be
    // detached and queued for deletion while still in use.
    app.RegisterDialog(mine);
    EXPECT_EQ(app.FindDialog(4), mine);
    auto* other = new TrackedDialog(9, false, &log);
    // The id passed in decides, not the dialog's own 9, so this one takes the place of the dialog
    // under 4.
    app.RegisterDialogWithId(4, other);
    EXPECT_EQ(app.FindDialog(4), other);
    EXPECT_EQ(mine->mParent, nullptr);
}

TEST_F(WidgetHostTest, DialogsStillOpenAndWidgetsStillQueuedGoWithTheApplication) {
    std::vector<std::string> log;
    {
        DialogApp app(&log);
        app.OpenDialog(1, false, "", "", "", 0);
        app.OpenDialog(2, true, "", "", "", 0);
        app.CloseDialog(1);  // queued, never swept by a step
    }
    // Sorted because the order in which the remaining dialogs are deleted is not part of the
    // check. There is no "modal closed" entry, although dialog 2 was still open.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log,
              (std::vector<std::string>{"create 1", "create 2", "deleted 1", "deleted 2", "modal opened"}));
}

TEST_F(WidgetHostTest, WaitingForADialogStepsTheApplicationUntilAnswerOrShutdown) {
    TestApp app;
    app.InitializeApplication();
    Dialog* d = app.OpenDialog(9, true, "Sure?", "", "", Plinth::DIALOG_YES_NO);
    int updates = 0;
    // Runs on each update while WaitForResult steps the application, so the answer arrives from
    // inside the wait, on the third update.
    app.fake->onUpdate = [&] {
        if (++updates == 3) d->OnButtonReleased(Dialog::ID_YES);
        if (updates == 50) app.RequestShutdown();  // a result never taken fails the test, not hangs it
    };
    EXPECT_EQ(d->WaitForResult(true), Dialog::ID_YES);
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(app.CountDialogs(), 0);
    EXPECT_EQ(app.buttons, (std::vector<std::string>{"release 2009"}));

    Dialog* e = app.OpenDialog(10, true, "", "", "", Plinth::DIALOG_YES_NO);
    // Replaces the earlier callback, which still refers to the dialog that has just been closed.
    app.fake->onUpdate = [&] { app.RequestShutdown(); };
    // A shutdown ends the wait with INT_MAX, which can't be mistaken for a button. The dialog
    // stays registered, unlike the answered one above, which was waited for with true.
    EXPECT_EQ(e->WaitForResult(false), INT_MAX);
    EXPECT_EQ(app.FindDialog(10), e);
}

}  // namespace
