/*
 * Runs a small application through a chain of screens, each step started by a callback of the one
 * before: logos, loading, main screen, modal dialog. The app owns the screens through unique_ptr
 * members and hands raw pointers to the screen system, so popping a screen does not delete it. The
 * skin must be created before the first screen is built.
 */
#include "example_app.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Control.h"
#include "framework/plinth/CursorEvents.h"
#include "framework/plinth/ImageLogoFaderObject.h"
#include "framework/plinth/LoadingScreen.h"
#include "framework/plinth/LogoFaderScreen.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/Sounds.h"
#include "zelvo/log.h"
#include "zelvo/log_write.h"

namespace example {

using namespace zelvo::plinth;

namespace {

constexpr int kLoadingBudgetMs = 5;

// A button: a press inside it runs its action.
class Button : public Control {
public:
    Button(Control& parent, const std::string& path, std::function<void()> action)
        : Control(parent, path), action_(std::move(action)) {}
    // handle casts to a reference, which throws std::bad_cast for any other event type, so it
    // relies on this filter having run first.
    EventResult accepts(events::Event& e) override { return dynamic_cast<SelectPressEvent*>(&e) != nullptr; }
    EventResult handle(events::Event& e) override {
        auto& press = dynamic_cast<SelectPressEvent&>(e);
        // A press that some other control has already handled is left alone, even if it falls
        // inside this button.
        if (e.handler() || !contains(press.position())) return false;
        play_sound("data/sounds/click.wav");
        action_();
        return true;
    }

private:
    std::function<void()> action_;
};

class DialogScreen : public BasicScreen {
public:
    // The base is built before close_, so control() can serve as the button's parent here.
    explicit DialogScreen(ScreenSystem* system)
        : BasicScreen(system, "root/dialog"), close_(control(), "root/dialog/close", [this] { close(); }) {}
    void on_activated() override {
        BasicScreen::on_activated();
        zelvo::log_write(zelvo::info_log(), "DialogScreen::on_activated");
    }
    void on_escape() override { close(); }

private:
    void close() { system()->pop_screen(); }
    Button close_;
};

class MainScreen : public BasicScreen {
public:
    MainScreen(ScreenSystem* system, std::function<void()> open)
        : BasicScreen(system, "root/main"), open_(control(), "root/main/open", std::move(open)) {}
    void on_activated() override {
        BasicScreen::on_activated();
        zelvo::log_write(zelvo::info_log(), "MainScreen::on_activated");
    }

private:
    Button open_;
};

}  // namespace

ExampleApp::ExampleApp() {
    mWidth = 800;
    mHeight = 600;
    mProductName = "KandrelExample";
}

ExampleApp::~ExampleApp() {
    // The screens go before the screen system they were built on.
    dialog_.reset();
    main_.reset();
    loading_.reset();
    logos_.reset();
}

ScreenSystem* ExampleApp::screen_system() {
    // Made on the first call and kept. The widget manager pointer is read just once, so that call
    // must come after mWidgetManager is set.
    if (!screens_) screens_ = std::make_unique<ScreenSystem>(mWidgetManager.get(), resource_manager());
    return screens_.get();
}

void ExampleApp::OnInitialised() {
    set_skin_file("xml/skin.xml");
    set_texts_file("xml/texts.xml");
    set_resources_file("xml/resources.xml");
    set_screen_size({mWidth, mHeight});
    create_skin(resource_manager());
    mTitle = skin()->attribute("root/app", "title");

    // logos_ holds the base type, so the local pointer keeps the LogoFaderScreen calls within
    // reach.
    auto* logos = new LogoFaderScreen(screen_system());
    logos_.reset(logos);
    if (Skin::ImageFile logo = skin()->load_image_file("root/logo"))
        logos->add_logo(std::make_shared<ImageLogoFaderObject>(logo));
    else
        zelvo::log_write(zelvo::error_log(), "No logo");
    // Milliseconds to seconds: a frame time of 33 becomes 0.033.
    logos->set_frame_time(frame_time() * 0.001f);
    // The callback pops the logo screen but leaves logos_ set, so the screen whose callback is
    // running is not destroyed under it.
    logos->set_on_finished([this] {
        screen_system()->pop_screen();
        start_loading();
    });
    screen_system()->push_screen(logos);
}

void ExampleApp::start_loading() {
    loading_ = std::make_unique<LoadingScreen>(
        screen_system(), "Common",
        [](Plinth::Graphics& g, float progress) {
            // The bar fills the bottom 10 rows of the 600-high screen; progress 0.5 gives a width
            // of 400.
            g.SetColor(Plinth::Color(255, 255, 255));
            g.FillRect(0, 590, static_cast<int>(800 * progress), 10);
        },
        [this] {
            screen_system()->pop_screen();
            start_main();
        },
        kLoadingBudgetMs);
    screen_system()->push_screen(loading_.get());
}

void ExampleApp::start_main() {
    // A second call does nothing, so the main screen is neither rebuilt nor pushed twice.
    if (main_) return;
    main_ = std::make_unique<MainScreen>(screen_system(), [this] {
        // Built at the first press and reused by later ones, so dialog() is null until the button
        // has been pressed.
        if (!dialog_) dialog_ = std::make_unique<DialogScreen>(screen_system());
        screen_system()->push_modal_screen(dialog_.get());
    });
    screen_system()->push_screen(main_.get());
}

}  // namespace example
