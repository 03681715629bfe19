/*
 * Drives the application's dialog registry through a fake host that logs its callbacks. The fake
 * builds default dialogs on request and takes ownership of those handed over for later deletion,
 * so a closed dialog can still be read until the test ends. Tests empty the log with Take before
 * the step they examine, which leaves only that step's entries to compare.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/widgets/AppDialogs.h"
#include "widget_test_support.h"

using namespace Plinth;
using namespace kandrel::test;

namespace {

// The order of the members matters: the log refers into the tree, and the doomed widgets are
// destroyed before the tree they belonged to.
struct FakeApp : AppDialogsHost {
    Tree tree;
    Log& log = tree.log;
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
        // The suffix appears when the widget still has a manager, so a bare "delete later" proves
        // that it was detached first.
        log.push_back(std::string("delete later") + (w->mManager ? " attached" : ""));
        doomed.emplace_back(w);
    }
    void OnModalDialogOpened() override { log.push_back("modal opened"); }
    void OnModalDialogClosed() override { log.push_back("modal closed"); }
};

struct AppDialogsTest : ::testing::Test {
    FakeApp app;
    AppDialogs dialogs{&app};
    void SetUp() override { WidgetHost::SetCurrent(&app.tree.host); }
    // The current host is a global pointer into this fixture and must be cleared before the
    // fixture goes away.
    void TearDown() override { WidgetHost::SetCurrent(nullptr); }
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
    // On the 800 by 600 screen the dialog takes half the width, leaving 200 on either side, and
    // its top lies at a fifth of the height, 120.
    EXPECT_EQ(d->mWidth, 400);
    EXPECT_EQ(d->mX, 200);
    EXPECT_EQ(d->mY, 120);
    EXPECT_EQ(d->mHeight, d->GetPreferredHeight(400));
}

TEST_F(AppDialogsTest, ModalDialogPushesAndRemovesALayer) {
    Dialog* d = dialogs.OpenDialog(3, true, "", "", "", 2);
    EXPECT_EQ(app.tree.manager.mModalWidget, d);
    EXPECT_EQ(app.tree.manager.mModalRecords.size(), 1u);
    // A value other than 0 is planted so that the later check proves closing itself resets the
    // result.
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
    // The id is already taken, but by this same dialog. Treating it as a replacement would
    // schedule the dialog for deletion while it is being registered, so the doomed list must stay
    // empty and the modal record single.
    dialogs.RegisterDialog(d);
    EXPECT_EQ(dialogs.CountDialogs(), 1);
    EXPECT_EQ(dialogs.FindDialog(5), d);
    EXPECT_TRUE(app.doomed.empty());
    EXPECT_EQ(app.tree.manager.mModalRecords.size(), 1u);
    EXPECT_TRUE(app.tree.manager.HasChild(d));
    EXPECT_TRUE(dialogs.CloseDialogObject(d));
}
