/*
 * Gives a screen its root control: the constructor picks a background from the skin, draw paints
 * it and then the screen over it, and handle passes keys to the screen's hooks. The screen is held
 * by plain pointer and must outlive these calls.
 */
#include "framework/plinth/ScreenControl.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/widgets/WidgetManager.h"
#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/KeyboardEvents.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/screens/ScreenSystem.h"

namespace zelvo::plinth {

ScreenControl::ScreenControl(const std::string& skin_path, BasicScreen* screen)
    : Control(skin_path), screen_(screen) {
    Skin* s = skin();
    if (!s) return;
    // An image file named by the skin wins over a shared image; without a skin both stay empty and
    // no background is drawn.
    if (s->has_attribute(skin_path + "/background-image", "path"))
        background_file_ = s->load_image_file(skin_path + "/background-image");
    else
        background_resource_ = s->find_image(skin_path + "/background");
}

ScreenControl::~ScreenControl() {
    Plinth::Widget& w = widget();
    // Only a root attached directly to the manager is detached here, so the manager keeps no
    // pointer to a dead widget.
    if (w.mParent && w.mParent == w.mManager) w.mManager->DetachChild(&w);
}

Plinth::Image* ScreenControl::background() const {
    if (background_file_) return background_file_.get();
    return background_resource_.GetImage();
}

EventResult ScreenControl::handle(events::Event& event) {
    const bool top = screen_->system() && screen_->system()->top_screen() == screen_;
    if (top) {
        if (auto* key = dynamic_cast<KeyPressEvent*>(&event)) {
            if (key->key() == kEnterKey) screen_->on_enter();
            if (key->key() == kEscapeKey) screen_->on_escape();
        }
    }
    // The value of top was read before the hooks ran, so a key that closes the screen still counts
    // as handled. A covered screen claims events only if it is modal.
    return top || screen_->is_modal();
}

void ScreenControl::draw(Plinth::Graphics& g) {
    if (Plinth::Image* image = background()) {
        if (image->mWidth == size().x && image->mHeight == size().y)
            g.DrawImageAt(image, 0, 0);
        else
            g.DrawImageStretched(image, 0, 0, size().x, size().y);
    }
    screen_->draw(g);
}

void ScreenControl::set_centered(bool centered) {
    centered_ = centered;
    if (!centered) return;
    const Point screen = screen_size();
    // A 400 by 300 control on a 1024 by 768 screen goes to 512 - 200 = 312, 384 - 150 = 234.
    set_position({screen.x / 2 - size().x / 2, screen.y / 2 - size().y / 2});
}

}  // namespace zelvo::plinth
