/*
 * Sets the current application's cursor to hand or arrow, and does nothing while there is no
 * application; on leaving a control the widget under the pointer decides, with the arrow used when
 * there is none.
 */
#include "framework/plinth/AppCursor.h"

#include "engine/app/PlinthAppBase.h"
#include "engine/widgets/WidgetManager.h"

namespace zelvo::plinth {

namespace {

constexpr int kArrowCursor = 0;
constexpr int kHandCursor = 1;

}  // namespace

void select_hand_cursor() {
    if (Plinth::PlinthAppBase* app = Plinth::PlinthAppBase::Current()) app->SelectCursor(kHandCursor);
}

void release_hand_cursor() {
    Plinth::PlinthAppBase* app = Plinth::PlinthAppBase::Current();
    if (!app) return;
    const Plinth::Widget* over = app->mWidgetManager ? app->mWidgetManager->mOverWidget : nullptr;
    app->SelectCursor(over && over->mHandCursor ? kHandCursor : kArrowCursor);
}

}  // namespace zelvo::plinth
