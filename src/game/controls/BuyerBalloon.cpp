#include "game/controls/BuyerBalloon.h"

#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/CursorEvents.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/StaticImage.h"
#include "framework/plinth/Tooltip.h"

namespace zelvo::kandrel {

namespace {

constexpr const char* kFrameSkin = "root/tooltips/buyer_baloon";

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

BuyerBalloon::BuyerBalloon(zelvo::plinth::ScreenSystem* screens, const zelvo::plinth::Control& speaker,
                           std::shared_ptr<Plinth::MemoryImage> image, std::function<void()> click)
    : image_(std::move(image)), content_(std::make_shared<zelvo::plinth::StaticImage>(nullptr)) {
    content_->set_image(image_.get());
    frame_ = std::make_unique<zelvo::plinth::Tooltip>(kFrameSkin, content_);
    // Screens pushed over the speaker's screen, such as a modal question, stay above the balloon.
    if (screens) screens->show_overlay(*frame_, &speaker);
    if (click) {
        input_ = std::make_unique<BaloonInputHandler>(std::move(click));
        input_->set_size(content_->size());
        if (screens) screens->show_overlay(*input_, frame_.get());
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
