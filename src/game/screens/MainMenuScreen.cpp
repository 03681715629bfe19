/*
 * Runs the main menu: its buttons start a game or open a further screen, and the menu decides at
 * each activation what has to come next. on_activated() first closes a game that was left for the
 * menu, then shows the scores of a finished game or, without a current user, the user selection.
 * Screens opened from here are owned by held_screen, while the screen system gets only a pointer
 * to them. The first activation may also start a fade-in, which on_calculate() advances and ends.
 */
#include "game/screens/MainMenuScreen.h"

#include <array>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/widgets/WidgetManager.h"
#include "framework/plinth/ImageSpot.h"
#include "framework/plinth/PlayList.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/StringPushButton.h"
#include "game/app/App.h"
#include "game/app/GameLog.h"
#include "game/app/User.h"
#include "game/app/UserList.h"
#include "game/controls/CursorControl.h"
#include "game/screens/HighScoresScreen.h"
#include "game/screens/MenuExitScreen.h"
#include "game/screens/MessageScreen.h"
#include "game/screens/NonModalFaderPushScreenEffect.h"
#include "game/screens/OptionsScreen.h"
#include "game/screens/SelectUserScreen.h"
#include "game/session/GameSession.h"
#include "zelvo/log_write.h"
#include "zelvo/text_template.h"

namespace zelvo::kandrel {

namespace {

const std::string kMainMenuScreenPrefix = "root/main_menu";
const char* const kMainMenuScreenStyle = "root/button/menu";
constexpr float kMenuFadeSeconds = 1.0f;
constexpr float kMainMenuScreenMillisecondsToSeconds = 0.001f;
const Plinth::Color kLogOffColor(255, 255, 255);
const Plinth::Color kLogOffActiveColor(231, 207, 134);

// Black over the whole window while the effect fades the menu in above everything else.
class MenuFaderControl : public plinth::Control {
public:
    // The effect starts together with the control, so the control should be attached right after
    // it is made.
    MenuFaderControl(std::shared_ptr<plinth::PushScreenEffect> effect, plinth::Point window_size)
        : effect_(std::move(effect)) {
        set_position({0, 0});
        set_size(window_size);
        effect_->start();
    }
    ~MenuFaderControl() override = default;

    plinth::PushScreenEffect& effect() const { return *effect_; }

    // The black goes first, as the effect draws on top of it.
    void draw(Plinth::Graphics& g) override {
        g.SetColor(Plinth::Color(0, 0, 0));
        g.FillRect(0, 0, size().x, size().y);
        effect_->draw(g);
    }

private:
    std::shared_ptr<plinth::PushScreenEffect> effect_;
};

}  // namespace

struct MainMenuScreen::Impl {
    // The first five values index the buttons array in place_zones(), so both must keep the same
    // order. kZones is the count and sizes the zones array.
    enum Zone { kPlayZone, kSurvivalZone, kHighScoresZone, kOptionsZone, kExitZone, kLogOffZone, kZones };

    Impl(MainMenuScreen* owner, GameSession& game_session);
    void set_up_buttons();
    void place_zones();
    void place_title();

    void on_activated();
    void on_calculate();
    void attach_controls();
    void log_off_user();
    void log_off_button();
    void open_exit();
    bool leave();
    void play_survival();
    void push_select_user();
    void show_log_off(const User& user);
    // The new screen is held in place of the previous one, which goes.
    void push_held(std::unique_ptr<plinth::BasicScreen> dialog);
    void start_menu_fader();
    void end_menu_fader();
    plinth::ScreenSystem& screens() const { return *screen->framework_system(); }

    MainMenuScreen* screen;
    GameSession* session;
    plinth::StringPushButton play;
    plinth::StringPushButton survival;
    plinth::StringPushButton high_scores;
    plinth::StringPushButton options;
    plinth::StringPushButton exit;
    plinth::StringPushButton log_off;
    plinth::ImageSpot title;
    // Keeps the title's picture loaded while the spot shows it.
    Plinth::SharedImageHandle title_image;
    // Plain controls that lie over the buttons and give them the hand cursor.
    std::array<plinth::Control, kZones> zones;
    // Set by log_off_user() and used up by push_select_user(), which may run only at a later
    // activation.
    bool log_off_in_progress = false;
    // Owns the screen opened last; it must stay alive for as long as the screen system uses it.
    std::unique_ptr<plinth::BasicScreen> held_screen;
    std::unique_ptr<MenuFaderControl> menu_fader;
    float step_time;
    CursorControl cursor_trail;
    // Limits the fade-in to the start of the menu; returning from a game or a dialog shows it at
    // once.
    bool first_activation = true;
};

// Runs inside the owner's constructor, before the owner's impl_ is set: the owner's control can be
// used here, but nothing that goes through impl_.
MainMenuScreen::Impl::Impl(MainMenuScreen* owner, GameSession& game_session)
    : screen(owner),
      session(&game_session),
      play(owner->control(), kMainMenuScreenPrefix + "/play", kMainMenuScreenStyle, "root/buttons/play"),
      survival(owner->control(), kMainMenuScreenPrefix + "/survival", kMainMenuScreenStyle,
               "root/buttons/survival"),
      high_scores(owner->control(), kMainMenuScreenPrefix + "/highscores", kMainMenuScreenStyle,
                  "root/buttons/highscores"),
      options(owner->control(), kMainMenuScreenPrefix + "/options", kMainMenuScreenStyle,
              "root/buttons/options"),
      exit(owner->control(), kMainMenuScreenPrefix + "/exit", kMainMenuScreenStyle, "root/buttons/exit"),
      log_off(owner->control(), kMainMenuScreenPrefix + "/logoff", kMainMenuScreenStyle),
      step_time(static_cast<float>(game_session.app().frame_time()) * kMainMenuScreenMillisecondsToSeconds),
      cursor_trail(&game_session.app()) {
    set_up_buttons();
    place_zones();
    place_title();
    cursor_trail.set_size(owner->control().size());
}

void MainMenuScreen::Impl::set_up_buttons() {
    Plinth::Font* log_off_font = plinth::skin()->font("root/logoff_string/font");
    // The same font in both states keeps the label's size steady; only the color changes.
    log_off.set_font(log_off_font);
    log_off.set_active_font(log_off_font);
    log_off.set_color(kLogOffColor);
    log_off.set_active_color(kLogOffActiveColor);

    play.set_on_click([this] { session->play_adventure(); });
    survival.set_on_click([this] { play_survival(); });
    // The empty table name and the two -1 open the scores without a highlight.
    high_scores.set_on_click(
        [this] { push_held(std::make_unique<HighScoresScreen>(session->app(), std::string(), -1, -1)); });
    options.set_on_click([this] { push_held(std::make_unique<OptionsScreen>(*session)); });
    exit.set_on_click([this] { open_exit(); });
    log_off.set_on_click([this] { log_off_button(); });
}

// The log-off zone follows its button's label, set at each activation.
void MainMenuScreen::Impl::place_zones() {
    plinth::StringPushButton* const buttons[] = {&play, &survival, &high_scores, &options, &exit};
    for (plinth::StringPushButton* button : buttons) plinth::align_control(*button, button->skin_path());
    for (int zone = 0; zone < kZones; ++zone) {
        zones[zone].set_hand_cursor(true);
        // buttons has no entry for the log-off zone, so indexing it here would read past the end.
        if (zone == kLogOffZone) continue;
        zones[zone].set_position(buttons[zone]->position());
        zones[zone].set_size(buttons[zone]->size());
    }
}

// The spot's size is taken from the picture, so the image has to be set before the size is asked.
void MainMenuScreen::Impl::place_title() {
    plinth::Skin& skin = *plinth::skin();
    title_image = skin.image(kMainMenuScreenPrefix + "/title");
    title.set_image(title_image.GetImage());
    title.set_position(skin.position(kMainMenuScreenPrefix + "/title"));
    const plinth::Point title_size = title.image_size();
    title.set_size(title_size.x, title_size.y);
}

// Assigning first destroys the screen held before, so this may be called only when that one is no
// longer in use.
void MainMenuScreen::Impl::push_held(std::unique_ptr<plinth::BasicScreen> dialog) {
    held_screen = std::move(dialog);
    screens().push_modal_screen(held_screen.get());
}

void MainMenuScreen::Impl::play_survival() {
    // Without a current user the message is shown as well, just as for a user who has not unlocked
    // survival.
    std::shared_ptr<User> user = session->current_user();
    if (user && user->survival_enabled()) {
        session->play_survival();
        return;
    }
    push_held(std::make_unique<MessageScreen>(session->app(), MessageScreen::kOkButton,
                                              plinth::skin()->text("root/survival_disabled/@text")));
}

// The save comes before the user is cleared, while the session still knows whose state it is. The
// flag tells the next user selection that it follows a log-off.
void MainMenuScreen::Impl::log_off_user() {
    log_off_in_progress = true;
    session->save();
    session->set_user(nullptr);
}

void MainMenuScreen::Impl::open_exit() {
    // The exit screen gets two ways out as callbacks. Logging off there only clears the user; the
    // selection is pushed when the menu is activated again and finds none.
    push_held(std::make_unique<MenuExitScreen>(
        session->app(), [this] { log_off_user(); }, [this] { return leave(); }));
}

// The last save is made while the player can still be told that it failed.
bool MainMenuScreen::Impl::leave() {
    session->save();
    return session->tell_unsaved(true);
}

void MainMenuScreen::Impl::log_off_button() {
    // Must run before push_select_user(), which reads the flag set here and clears it.
    log_off_user();
    push_select_user();
    // The player who leaves learns of it before the next one is chosen.
    session->tell_unsaved();
}

void MainMenuScreen::Impl::push_select_user() {
    // The second argument is false after a log-off and true otherwise, for example at a start
    // without a current user.
    push_held(std::make_unique<SelectUserScreen>(*session, !log_off_in_progress));
    log_off_in_progress = false;
    log_off.hide();
}

void MainMenuScreen::Impl::attach_controls() {
    // Drops what the trail had gathered before the menu was left, so that no old trace appears.
    cursor_trail.clear();
    plinth::Control& root = screen->control();
    root.add_child(cursor_trail);
    for (plinth::Control& zone : zones) root.add_child(zone);
}

// Label, alignment and zone depend on each other in this order: the name changes the button's
// size, the alignment uses that size, and the zone copies the result. The button is made visible
// first because push_select_user() hides it.
void MainMenuScreen::Impl::show_log_off(const User& user) {
    log_off.set_visible(true);
    TextTemplate values;
    values.set_text("%name%", user.name());
    log_off.set_label(plinth::skin()->format_text("root/buttons/menu_logoff/@label", values));
    plinth::align_control(log_off, kMainMenuScreenPrefix + "/logoff");
    zones[kLogOffZone].set_position(log_off.position());
    zones[kLogOffZone].set_size(log_off.size());
}

void MainMenuScreen::Impl::on_activated() {
    log_write(game_log(), "MainMenuScreen::on_activated");
    plinth::PlayList& music = session->app().play_list();
    // Music that is already playing goes on without a restart when a dialog closes.
    if (!music.is_playing()) music.play();
    if (session->exit_to_menu_requested()) {
        // The request is cleared at once, so that the next activation does not close a game again.
        // The save has to come before close_game().
        session->request_exit_to_menu(false);
        session->save();
        session->close_game();
    }
    attach_controls();
    // The menu is active again, so the screen it opened last is finished with. This comes before
    // the code below, which may hold a new one.
    held_screen.reset();
    if (std::shared_ptr<User> user = session->current_user()) {
        // Taking the screen moves its ownership here, so the scores of a finished game come up
        // once and not at each activation.
        if (std::unique_ptr<plinth::BasicScreen> scores = session->take_high_scores_screen()) {
            held_screen = std::move(scores);
            log_write(game_log(), "push highscores screen by after game");
            screens().push_modal_screen(held_screen.get());
        }
        show_log_off(*user);
    } else {
        log_write(game_log(), "push SelectUserScreen");
        push_select_user();
    }
    // Above whatever was pushed: told first.
    session->tell_unsaved();
    if (first_activation) {
        // Cleared whether or not the fade starts: with an empty user list the first activation
        // skips it, and later ones do not make up for it.
        first_activation = false;
        if (!session->users().names().empty()) start_menu_fader();
    }
}

void MainMenuScreen::Impl::start_menu_fader() {
    log_write(game_log(), "create menu fader after loading (auto select user)");
    // The menu stays hidden while the fader stands in for it; end_menu_fader() shows it again.
    screen->hide();
    App& app = session->app();
    auto effect = std::make_shared<NonModalFaderPushScreenEffect>(screen, app, kMenuFadeSeconds);
    menu_fader =
        std::make_unique<MenuFaderControl>(effect, plinth::Point{app.GetAppWidth(), app.GetAppHeight()});
    // Attached to the widget manager directly and not to the menu's control, which is hidden. The
    // manager gets a plain pointer, so menu_fader must live until it is detached.
    screens().widget_manager()->AttachChild(&menu_fader->widget());
}

void MainMenuScreen::Impl::end_menu_fader() {
    // Detached before it is destroyed, or the widget manager would be left with a pointer to a
    // dead widget.
    screens().widget_manager()->DetachChild(&menu_fader->widget());
    menu_fader.reset();
    screen->set_visible(true);
}

void MainMenuScreen::Impl::on_calculate() {
    // During the fade the cursor trail stands still; its updates begin at the step after the fade
    // has ended.
    if (!menu_fader) {
        cursor_trail.update(step_time);
        return;
    }
    menu_fader->invalidate();
    // update() returns true while the effect is still running; the first false ends the fade.
    if (menu_fader->effect().update()) return;
    end_menu_fader();
}

MainMenuScreen::MainMenuScreen(GameSession& session)
    : plinth::BasicScreen(session.app().screen_system(), kMainMenuScreenPrefix),
      impl_(std::make_unique<Impl>(this, session)) {}

MainMenuScreen::~MainMenuScreen() {
    // Covers a menu destroyed in the middle of its fade: the fader must leave the widget manager
    // while impl_ and the screen still exist.
    if (impl_->menu_fader) impl_->end_menu_fader();
}

void MainMenuScreen::on_activated() {
    plinth::BasicScreen::on_activated();
    impl_->on_activated();
}

void MainMenuScreen::on_deactivated() {
    log_write(game_log(), "MainMenuScreen::on_deactivated");
    impl_->cursor_trail.clear();
    // attach_controls() adds the trail again at the next activation.
    impl_->cursor_trail.detach();
}

void MainMenuScreen::on_calculate() { impl_->on_calculate(); }

// Escape does the same as the exit button and asks through the exit screen instead of leaving at
// once.
void MainMenuScreen::on_escape() { impl_->open_exit(); }

// Only the title is painted here; the buttons, the zones and the trail are controls of their own.
void MainMenuScreen::draw(Plinth::Graphics& g) { impl_->title.draw(&g); }

}  // namespace zelvo::kandrel
