/*
 * Lays an unseen press listener and a dagger button over a control's content. The constructor
 * joins the content and takes its size once, so the content must have its final size by then;
 * afterwards handle() passes select presses to the callback.
 */
#include "game/tutorial/ClickHandler.h"

#include <string>

#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/SharedImage.h"
#include "framework/plinth/CursorEvents.h"
#include "framework/plinth/ImagePushButton.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"

namespace zelvo::kandrel {

namespace {

constexpr const char* kDagger = "root/dagger";

}  // namespace

ClickHandler::ClickHandler(zelvo::plinth::Control& content, Callback callback, Reach reach)
    : callback_(std::move(callback)), reach_(reach) {
    content.add_child(*this);
    set_size(content.size());
    dagger_ = std::make_unique<zelvo::plinth::ImagePushButton>(*this, kDagger);
    // The dagger's face is required: the skin's lookup throws when it is missing.
    Plinth::MemoryImage* face = zelvo::plinth::skin()->image(std::string(kDagger) + "/normal").GetImage();
    const zelvo::plinth::Point face_size{face->GetWidth(), face->GetHeight()};
    // The button takes its picture's size, which then fixes its place: in a content 300 wide, a
    // face 20 wide sits at x 280.
    dagger_->set_size(face_size);
    dagger_->set_position({size().x - face_size.x, 0});
}

// The dagger leaves first: it is this control's child.
ClickHandler::~ClickHandler() { dagger_.reset(); }

zelvo::plinth::EventResult ClickHandler::accepts(zelvo::plinth::events::Event& event) {
    return dynamic_cast<zelvo::plinth::SelectPressEvent*>(&event) != nullptr;
}

zelvo::plinth::EventResult ClickHandler::handle(zelvo::plinth::events::Event& event) {
    auto* press = dynamic_cast<zelvo::plinth::SelectPressEvent*>(&event);
    if (!press || !callback_) return false;
    const zelvo::plinth::Point at = press->position();
    // The callback may not destroy this handler, as the call is still running inside it.
    if (reach_ == Reach::kAnywhere || contains(at)) callback_(at);
    return false;
}

}  // namespace zelvo::kandrel
