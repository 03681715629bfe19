/*
 * Checks how the manager unwinds stacked modal layers when they go in an order other than newest
 * first. The fixture gives base the focus and then pushes m1, m2 and m3, so each record saves the
 * modal widget beneath it and the first one saves base's focus. The tests drop layers from the
 * middle, bottom and top and look at which widget is modal and where the focus ends.
 */
#include <gtest/gtest.h>

#include "widget_test_support.h"

using namespace Plinth;
using namespace kandrel::test;

namespace {

// Three stacked layers over a focused widget, as three screens pushed one on another.
struct ModalDrop : ::testing::Test {
    Tree t;
    LogWidget base{&t.log, "base", 0, 0, 100, 100};
    LogWidget m1{&t.log, "m1", 0, 0, 10, 10}, m2{&t.log, "m2", 0, 0, 10, 10}, m3{&t.log, "m3", 0, 0, 10, 10};
    void SetUp() override {
        base.mAcceptsFocus = true;
        t.manager.AttachChild(&base);
        t.manager.MoveFocusTo(&base);
        for (auto* m : {&m1, &m2, &m3}) {
            t.manager.AttachChild(m);
            t.manager.PushModalLayer(m, ModalMasks{2, 48});
        }
        t.Take();
    }
    // A test may have detached some of these already, so HasChild is asked before each detach.
    void TearDown() override {
        for (auto* m : {&m1, &m2, &m3, &base})
            if (t.manager.HasChild(m)) t.manager.DetachChild(m);
    }
};

TEST_F(ModalDrop, ALayerInTheMiddleGoesAndTheOnesAboveRestoreWhatItSaved) {
    t.manager.DropModalLayer(&m2);
    EXPECT_EQ(t.manager.mModalWidget, &m3);
    ASSERT_EQ(t.manager.mModalRecords.size(), 2u);
    // Record 1 is m3's. It had saved m2; dropping m2 hands it what m2 had saved, m1, so removing
    // m3 later cannot bring back a widget that is gone.
    EXPECT_EQ(t.manager.mModalRecords[1].mSavedModal, &m1);
    // m2 may go now: nothing refers to it any more.
    t.manager.DetachChild(&m2);
    t.manager.RemoveModalLayer(&m3);
    EXPECT_EQ(t.manager.mModalWidget, &m1);
    EXPECT_EQ(t.manager.mBelowModalAddMask, 2);
    EXPECT_EQ(t.manager.mBelowModalRemoveMask, 48);
    t.manager.DropModalLayer(&m1);
    EXPECT_EQ(t.manager.mModalWidget, nullptr);
    EXPECT_TRUE(t.manager.mModalRecords.empty());
    EXPECT_EQ(t.manager.mFocusWidget, &base);
}

TEST_F(ModalDrop, TheBottomLayerGivesItsSavedFocusToTheLayerAbove) {
    t.manager.DropModalLayer(&m1);
    t.manager.DropModalLayer(&m3);  // the newest: as RemoveModalLayer
    EXPECT_EQ(t.manager.mModalWidget, &m2);
    EXPECT_EQ(t.manager.mModalRecords.size(), 1u);
    t.manager.DropModalLayer(&m2);
    EXPECT_EQ(t.manager.mModalWidget, nullptr);
    EXPECT_EQ(t.manager.mFocusWidget, &base);
    t.manager.DropModalLayer(&m2);  // no layer: nothing
    EXPECT_TRUE(t.manager.mModalRecords.empty());
}

TEST_F(ModalDrop, AForgottenWidgetIsNotGivenTheFocusBack) {
    t.manager.DetachChild(&base);  // base goes while the layers keep its focus
    t.manager.DropModalLayer(&m3);
    t.manager.DropModalLayer(&m2);
    t.manager.DropModalLayer(&m1);
    EXPECT_EQ(t.manager.mFocusWidget, nullptr);
}

}  // namespace
