#include "framework/plinth/BasicScreen.h"

#include <algorithm>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/widgets/WidgetManager.h"
#include "framework/plinth/DemoAnswer.h"
#include "framework/plinth/PushScreenEffect.h"
#include "framework/plinth/PushScreenEffectControl.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/StaticImage.h"
#include "zelvo/failure.h"

namespace zelvo::plinth {

namespace {

constexpr int kFullDimAlpha = 128;
constexpr float kAlphaScale = 255.0f;
constexpr int kBasicScreenArrowCursor = 0;

}  // namespace

struct BasicScreen::Impl {
    std::string skin_path;
    Plinth::MemoryImage dim_image;
    std::unique_ptr<StaticImage> overlay;
    std::unique_ptr<ScreenControl> root;
    float dim_level = 0;
    uint32_t dim_alpha = 0;
    // The image is filled for the level only when it is about to show: most screens never dim.
    bool dim_filled = false;
    PushScreenEffect* effect = nullptr;
    std::unique_ptr<PushScreenEffectControl> effect_control;
};

BasicScreen::BasicScreen(ScreenSystem* system, const std::string& skin_path)
    : screens::Screen(system), impl_(std::make_unique<Impl>()) {
    Impl& d = *impl_;
    d.skin_path = skin_path;
    const Point screen = screen_size();
    d.dim_image.Allocate(screen.x, screen.y);
    const int modal = system ? system->modal_count() : 0;
    set_dim_level(static_cast<float>(kFullDimAlpha / (modal + 1)) / kAlphaScale);
    d.overlay = std::make_unique<StaticImage>(std::string());
    d.overlay->set_image(&d.dim_image);
    d.overlay->hide();
    // The dim lets the screen below show through: what lies under a change in it is painted again.
    d.overlay->widget().mSeeThrough = true;
    d.root = std::make_unique<ScreenControl>(skin_path, this);
    d.effect_control = std::make_unique<PushScreenEffectControl>();
    d.effect_control->set_size(screen);
    // Push effects blend over the screen below: each of their frames is drawn on that afresh.
    d.effect_control->widget().mSeeThrough = true;
    if (Plinth::WidgetManager* manager = system ? system->widget_manager() : nullptr) {
        manager->AttachChild(&d.overlay->widget());
        manager->AttachChild(&d.effect_control->widget());
    }
}

BasicScreen::~BasicScreen() {
    Impl& d = *impl_;
    // A screen that goes while still on the stack takes its layer and widget with it. The stack
    // forgets its screens when it goes first.
    if (auto* screens = dynamic_cast<ScreenSystem*>(system())) screens->forget_basic_screen(this);
    d.effect_control.reset();
    d.overlay.reset();
    d.root.reset();
}

ScreenControl& BasicScreen::control() const {
    if (!impl_->root)
        throw_logic_error(ZELVO_FAILURE_SITE("zelvo::plinth::BasicScreen::control"),
                          "There is no control installed.");
    return *impl_->root;
}

const std::string& BasicScreen::skin_path() const { return impl_->skin_path; }
Point BasicScreen::size() const { return control().size(); }
float BasicScreen::dim_level() const { return impl_->dim_level; }
ScreenSystem* BasicScreen::framework_system() const { return dynamic_cast<ScreenSystem*>(system()); }
Plinth::MemoryImage& BasicScreen::dim_image() const {
    fill_dim_image();
    return impl_->dim_image;
}
bool BasicScreen::dim_shown() const { return impl_->overlay->is_visible(); }
bool BasicScreen::effect_running() const { return impl_->effect != nullptr; }

void BasicScreen::set_dim_level(float level) {
    const int alpha = static_cast<int>(std::clamp(level, 0.0f, 1.0f) * kAlphaScale + 0.5f);
    impl_->dim_level = alpha * (1.0f / kAlphaScale);
    impl_->dim_alpha = static_cast<uint32_t>(alpha);
    impl_->dim_filled = false;
    if (impl_->overlay && impl_->overlay->is_visible()) fill_dim_image();
}

void BasicScreen::fill_dim_image() const {
    Impl& d = *impl_;
    if (d.dim_filled) return;
    d.dim_filled = true;
    uint32_t* p = d.dim_image.GetPixels();
    std::fill(p, p + static_cast<size_t>(d.dim_image.mWidth) * d.dim_image.mHeight, d.dim_alpha << 24);
    d.dim_image.NotePixelsChanged();
}

void BasicScreen::show_dim(bool shown) {
    if (shown) fill_dim_image();
    impl_->overlay->set_visible(shown);
}

void BasicScreen::set_visible(bool visible) {
    if (is_modal()) show_dim(visible);
    impl_->root->set_visible(visible);
}

void BasicScreen::on_activate() {
    if (is_modal() && !impl_->effect) show_dim(true);
}

void BasicScreen::end_effect() {
    Impl& d = *impl_;
    d.effect_control.reset();  // its widget leaves the manager with it
    if (d.effect) d.effect->set_running(false);
    d.effect = nullptr;
    set_visible(true);
}

void BasicScreen::on_deactivate() {
    if (impl_->effect_control) end_effect();
    if (is_modal()) show_dim(false);
}

void BasicScreen::on_activated() {
    if (ScreenSystem* screens = framework_system()) screens->set_cursor(kBasicScreenArrowCursor);
    impl_->root->set_centered(is_modal());
}

void BasicScreen::on_pushed() {
    Impl& d = *impl_;
    if (!d.effect_control) return;
    d.effect = create_push_effect();
    if (!d.effect) {
        d.effect_control.reset();
        return;
    }
    d.effect_control->set_effect(d.effect);
    set_visible(false);
    d.effect->start();
    d.effect->set_running(true);
}

void BasicScreen::on_calculate() {
    Impl& d = *impl_;
    if (!d.effect) return;
    d.effect_control->invalidate();
    // The effect advances only after a drawn frame: a slow display slows it down rather than
    // skipping its frames. Meanwhile it takes every event, so a demo keeps whether a frame was
    // drawn, and a replay ends the effect at the step its recording did.
    if (!as_recorded(d.effect_control->drawn())) return;
    d.effect_control->clear_drawn();
    if (d.effect->update()) return;
    end_effect();
}

Plinth::MemoryImage* snapshot_screen(BasicScreen& screen) {
    auto* image = new Plinth::MemoryImage();
    const Point size = screen.size();
    image->Allocate(size.x, size.y);
    image->ClearPixels();
    ScreenControl& root = screen.control();
    const bool shown = root.is_visible();
    root.set_visible(true);
    Plinth::Graphics g(image);
    root.draw_to(g, 0, 0);
    root.set_visible(shown);
    return image;
}

}  // namespace zelvo::plinth
