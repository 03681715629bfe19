#include "game/controls/BuyerBalloon.h"

#include "engine/app/PlinthAppBase.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/widgets/WidgetManager.h"
#include "framework/plinth/CursorEvents.h"
#include "framework/plinth/StaticImage.h"
#include "framework/plinth/Tooltip.h"

namespace zelvo::kandrel {

namespace {

constexpr const char* kFrameSkin = "root/tooltips/buyer_baloon";

// The widget of the screen that holds the control: the control's ancestor attached to the
// manager itself. Null when the control is not on a screen.
Plinth::Widget* screen_of(const zelvo::plinth::Control& control, Plinth::WidgetManager& manager) {
    Plinth::WidgetContainer* node = &control.widget();
    while (node->mParent && node->mParent != &manager) node = node->mParent;
    return node->mParent ? dynamic_cast<Plinth::Widget*>(node) : nullptr;
}

// On the application's widget manager, right above `below` when it is given (so that screens
// pushed over the buyer's screen, such as a modal question, stay above the balloon), else on top.
void show_above(zelvo::plinth::Control& control, Plinth::Widget* below) {
    Plinth::PlinthAppBase* app = Plinth::PlinthAppBase::Current();
    if (!app || !app->mWidgetManager) return;
    app->mWidgetManager->AttachChild(&control.widget());
    if (below) app->mWidgetManager->PlaceAbove(&control.widget(), below);
}

// Laid over a balloon's picture: a select press inside it runs the click and is consumed.
class BaloonInputHandler : public zelvo::plinth::Control {
public:
    explicit BaloonInputHandler(std::function<void()> click) : click_(std::move(click)) {}

    zelvo::plinth::EventResult accepts(zelvo::plinth::events::Event& event) override {
        return dynamic_cast<zelvo::plinth::SelectPressEvent*>(&event) != nullptr;
    }
    zelvo::plinth::EventResult handle(zelvo::plinth::events::Event& event) override {
        // A screen above the balloon, such as a modal question, has taken the press.
        if (event.handler()) return false;
        const auto* press = dynamic_cast<const zelvo::plinth::SelectPressEvent*>(&event);
        if (!press || !contains(press->position())) return false;
        // The click may replace the balloon and this handler with it: run a copy.
        const std::function<void()> click = click_;
        click();
        return true;
    }

private:
    std::function<void()> click_;
};

}  // namespace

BuyerBalloon::BuyerBalloon(const zelvo::plinth::Control& speaker, std::shared_ptr<Plinth::MemoryImage> image,
                           std::function<void()> click)
    : image_(std::move(image)), content_(std::make_shared<zelvo::plinth::StaticImage>(nullptr)) {
    content_->set_image(image_.get());
    frame_ = std::make_unique<zelvo::plinth::Tooltip>(kFrameSkin, content_);
    Plinth::PlinthAppBase* app = Plinth::PlinthAppBase::Current();
    Plinth::Widget* screen = app && app->mWidgetManager ? screen_of(speaker, *app->mWidgetManager) : nullptr;
    show_above(*frame_, screen);
    if (click) {
        input_ = std::make_unique<BaloonInputHandler>(std::move(click));
        input_->set_size(content_->size());
        show_above(*input_, screen ? &frame_->widget() : nullptr);
    }
}

BuyerBalloon::~BuyerBalloon() = default;

void BuyerBalloon::place(zelvo::plinth::Point place_at, int place_width) {
    const zelvo::plinth::Point size = frame_->size();
    frame_->set_position(
        {place_at.x + frame_->border_top() / 2 - size.x, place_at.y + place_width / 2 - size.y});
    if (input_) input_->set_position(content_->absolute_position());
}

}  // namespace zelvo::kandrel
