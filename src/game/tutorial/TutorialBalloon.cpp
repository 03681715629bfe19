/*
 * Builds the picture-and-text content, wraps it in a tooltip frame and shows it as a screen system
 * overlay next to an anchor. TutorialBalloon holds at most one balloon and one click handler, and
 * the handler is a child of the balloon's content. So a balloon must be shown before a handler is
 * added, and showing another one drops the old handler, which the caller has to add again.
 */
#include "game/tutorial/TutorialBalloon.h"

#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/App.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/TextSpot.h"
#include "framework/plinth/Tooltip.h"
#include "game/controls/ImageWithTextControl.h"

namespace zelvo::kandrel {

namespace {

constexpr const char* kTutorialBalloonFrame = "root/tooltips/baloon";
constexpr const char* kGrandma = "root/start_location/grandma";
constexpr const char* kTutorialBalloonFont = "root/tooltips/tooltip/font";
constexpr int kTutorialBalloonTextWidth = 200;
constexpr int kTutorialBalloonGap = 5;
constexpr float kTutorialBalloonPictureScale = 1.0f;
// Room on the content's right for the dagger.
constexpr int kDaggerRoom = 23;

}  // namespace

std::shared_ptr<ImageWithTextControl> make_balloon_face(const std::string& text) {
    auto spot = std::make_shared<zelvo::plinth::TextSpot>();
    spot->set_font(zelvo::plinth::skin()->font(kTutorialBalloonFont));
    spot->set_size(kTutorialBalloonTextWidth, 0);
    spot->set_text(text);
    // The skin's lookup throws when the picture is missing; the skin outlives every balloon.
    Plinth::MemoryImage* grandma = zelvo::plinth::skin()->image(kGrandma).GetImage();
    return std::make_shared<ImageWithTextControl>(grandma, kTutorialBalloonPictureScale, spot,
                                                  kTutorialBalloonGap);
}

std::shared_ptr<zelvo::plinth::Control> make_balloon_content(const std::string& text) {
    std::shared_ptr<ImageWithTextControl> content = make_balloon_face(text);
    content->set_size({content->size().x + kDaggerRoom, content->size().y});
    return content;
}

zelvo::plinth::Point balloon_position(const zelvo::plinth::Tooltip& balloon, zelvo::plinth::Point anchor) {
    const zelvo::plinth::Point size = balloon.size();
    // Unflipped, the balloon lies up and left of the anchor, shifted right by half its right
    // border. With the anchor at (400, 300), a size of 240 x 120 and a right border of 40, it goes
    // to (180, 180).
    const int x = balloon.is_flipped_horizontally() ? anchor.x - balloon.border_left() / 2
                                                    : anchor.x + balloon.border_right() / 2 - size.x;
    const int y = balloon.is_flipped_vertically() ? anchor.y : anchor.y - size.y;
    return {x, y};
}

TutorialBalloon::TutorialBalloon(zelvo::plinth::App& app) : app_(app) {}

TutorialBalloon::~TutorialBalloon() { remove_balloon(); }

void TutorialBalloon::show_balloon(const std::string& text, zelvo::plinth::Point anchor, bool flip_h,
                                   bool flip_v, Flipping flipping) {
    remove_balloon();
    std::shared_ptr<zelvo::plinth::Control> content = make_balloon_content(text);
    balloon_ = std::make_shared<zelvo::plinth::Tooltip>(kTutorialBalloonFrame);
    if (flip_h) balloon_->flip_horizontally();
    if (flip_v) balloon_->flip_vertically();
    balloon_->set_content(content);
    // The size is known only once the content is set, so the test comes after set_content. Asking
    // for either flip turns the automatic choice off for both directions. An anchor at x 150 with
    // a balloon 240 wide flips it to open rightwards.
    if (flipping == Flipping::kAutomatic && !flip_h && !flip_v) {
        if (anchor.x - balloon_->size().x <= 0) balloon_->flip_horizontally();
        if (anchor.y - balloon_->size().y <= 0) balloon_->flip_vertically();
        // The borders of a flipped frame differ: the paddings and size follow them.
        balloon_->set_content(content);
    }
    // Placed last, because the position depends on the final size, borders and flips.
    balloon_->set_position(balloon_position(*balloon_, anchor));
    app_.screen_system()->show_overlay(*balloon_);
}

void TutorialBalloon::remove_balloon() {
    // The handler is a child of the content, so it has to leave while the balloon still keeps that
    // content alive.
    remove_click_handler();
    if (!balloon_) return;
    // The screen system was handed the balloon by reference, so it is taken off before the pointer
    // lets it go; the destructor relies on this too.
    app_.screen_system()->hide_overlay(*balloon_);
    balloon_.reset();
}

void TutorialBalloon::add_click_handler(ClickHandler::Callback callback, ClickHandler::Reach reach) {
    remove_click_handler();
    // With no balloon shown there is nothing to attach to, and the callback is dropped.
    if (zelvo::plinth::Control* shown = content())
        click_handler_ = std::make_unique<ClickHandler>(*shown, std::move(callback), reach);
}

void TutorialBalloon::remove_click_handler() { click_handler_.reset(); }

zelvo::plinth::Control* TutorialBalloon::content() const { return balloon_ ? balloon_->content() : nullptr; }

}  // namespace zelvo::kandrel
