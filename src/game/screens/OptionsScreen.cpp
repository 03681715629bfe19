/*
 * Lets the player try volumes by ear and commits every setting together on OK. The constructor
 * copies the current options into the controls and keeps them as initial values, against which
 * changed decides whether OK is enabled. Moving a slider changes the real volume at once, but the
 * stored options wait for on_enter, which writes and applies them. on_escape puts the two volumes
 * back. A music sample may be loaded for the preview, and it is unloaded when the screen is popped
 * or destroyed.
 */
#include "game/screens/OptionsScreen.h"

#include "framework/plinth/PlayList.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/Sounds.h"
#include "game/app/App.h"
#include "game/app/GameLog.h"
#include "game/app/Options.h"
#include "game/app/User.h"
#include "game/session/GameSession.h"
#include "zelvo/log_write.h"

namespace zelvo::kandrel {

namespace {

const std::string kOptionsScreenPrefix = "root/options";
constexpr float kOptionsScreenFadeSeconds = 0.25f;
const Plinth::Color kOptionsScreenWhite(255, 255, 255);
const char* const kSliderSound = "root/sounds/slider";

// A one-line label centred on the screen, at the skin's height.
void place_label(plinth::StringSpot& spot, const std::string& font, const std::string& text, int width,
                 const std::string& position) {
    plinth::Skin& skin = *plinth::skin();
    spot.set_font(skin.font(font));
    spot.set_text(skin.text(text));
    spot.set_color(kOptionsScreenWhite);
    const plinth::Point size = spot.text_size();
    spot.set_size(size.x, size.y);
    // Only the height comes from the skin: a text 200 wide on a width of 800 starts at x 300.
    spot.set_position({(width - size.x) / 2, skin.position(position).y});
}

// A wrapped text whose skin position is the middle of its left edge.
void place_text(plinth::TextSpot& spot, const std::string& key, const std::string& text) {
    plinth::Skin& skin = *plinth::skin();
    const plinth::Point size = skin.dimensions(key);
    // The skin's size is set first because it gives the width to wrap at; fit_to_text then settles
    // the real height.
    spot.set_size(size.x, size.y);
    spot.set_position(skin.position(key));
    spot.set_font(skin.font(kOptionsScreenPrefix + "/labels/font"));
    spot.set_text(skin.text(text));
    spot.set_color(kOptionsScreenWhite);
    spot.fit_to_text();
    const plinth::Point at = spot.position();
    // Half the fitted height goes above the skin's point: with y 300 and a text 40 high, the top
    // lands at 280.
    spot.set_position({at.x, at.y - spot.size().y / 2});
}

}  // namespace

OptionsScreen::OptionsScreen(GameSession& session)
    : plinth::BasicScreen(session.app().screen_system(), kOptionsScreenPrefix),
      session_(&session),
      music_slider_(&control().widget(), kOptionsScreenPrefix + "/music_volume"),
      sound_slider_(&control().widget(), kOptionsScreenPrefix + "/sound_volume"),
      full_screen_(control(), kOptionsScreenPrefix + "/fullscreen"),
      acceleration_(control(), kOptionsScreenPrefix + "/acceleration"),
      custom_cursor_(control(), kOptionsScreenPrefix + "/custom_cursor"),
      show_how_to_(control(), kOptionsScreenPrefix + "/show_how_to_screen"),
      ok_(control(), kOptionsScreenPrefix + "/ok", "root/button/normal", "root/buttons/ok"),
      cancel_(control(), kOptionsScreenPrefix + "/cancel", "root/button/normal", "root/buttons/cancel"),
      push_effect_(this, session.app(), kOptionsScreenFadeSeconds) {
    // The engine's key may have switched the mode since the option was stored.
    set_option_full_screen(!session.app().is_windowed());
    // Taken after the full screen option was brought in line with the real mode, so that a mode
    // switched earlier does not count as a change made here.
    initial_music_volume_ = option_music_volume();
    initial_sound_volume_ = option_sound_volume();
    initial_full_screen_ = option_full_screen();
    initial_acceleration_ = option_acceleration();
    initial_custom_cursor_ = option_custom_cursor();

    // The controls are filled before the change handlers are attached below, so that setting the
    // stored values cannot start a preview.
    music_slider_.set_value_percent(initial_music_volume_);
    sound_slider_.set_value_percent(initial_sound_volume_);
    full_screen_.set_checked(initial_full_screen_);
    acceleration_.set_checked(initial_acceleration_);
    custom_cursor_.set_checked(initial_custom_cursor_);
    // This one belongs to the player, not to the global options, and is unchecked when there is no
    // current user.
    show_how_to_.set_checked(user_show_how_to());

    ok_.set_on_click([this] { on_enter(); });
    cancel_.set_on_click([this] { on_escape(); });
    music_slider_.set_on_change([this](int percent) { preview_music(percent); });
    sound_slider_.set_on_change([this](int percent) { preview_sound(percent); });

    place_texts();
    // That option is not offered.
    how_to_text_.hide();
    show_how_to_.hide();
    // Sets the button right for the time before the first on_calculate.
    ok_.set_enabled(changed());
    log_write(game_log(), "OptionsScreen Constructed");
}

// Covers a screen destroyed without having been popped; after on_popped there is nothing left to
// unload.
OptionsScreen::~OptionsScreen() { unload_preview_music(); }

void OptionsScreen::place_texts() {
    // The labels are centred on the width of this screen's own control.
    const int width = control().size().x;
    place_label(title_, "root/fonts/headers", kOptionsScreenPrefix + "/@title", width,
                kOptionsScreenPrefix + "/title");
    place_label(music_label_, kOptionsScreenPrefix + "/labels/font",
                kOptionsScreenPrefix + "/music_volume/@text", width,
                kOptionsScreenPrefix + "/music_volume_text");
    place_label(sound_label_, kOptionsScreenPrefix + "/labels/font",
                kOptionsScreenPrefix + "/sound_volume/@text", width,
                kOptionsScreenPrefix + "/sound_volume_text");
    place_text(full_screen_text_, kOptionsScreenPrefix + "/fullscreen_text",
               kOptionsScreenPrefix + "/fullscreen/@text");
    place_text(acceleration_text_, kOptionsScreenPrefix + "/acc_text", kOptionsScreenPrefix + "/acc/@text");
    place_text(custom_cursor_text_, kOptionsScreenPrefix + "/custom_cursor_text",
               kOptionsScreenPrefix + "/custom_cursor/@text");
    place_text(how_to_text_, kOptionsScreenPrefix + "/how_to_text", kOptionsScreenPrefix + "/how_to/@text");
}

bool OptionsScreen::user_show_how_to() const {
    const std::shared_ptr<User> user = session_->current_user();
    return user && user->show_how_to();
}

// Compares with the values at opening, not with the last move: a slider dragged from 50 to 70 and
// back to 50 leaves nothing changed, and OK is disabled again. The how-to box is compared with the
// user's present value, as no initial copy is kept.
bool OptionsScreen::changed() const {
    return music_slider_.value_percent() != initial_music_volume_ ||
           sound_slider_.value_percent() != initial_sound_volume_ ||
           full_screen_.is_checked() != initial_full_screen_ ||
           acceleration_.is_checked() != initial_acceleration_ ||
           custom_cursor_.is_checked() != initial_custom_cursor_ ||
           show_how_to_.is_checked() != user_show_how_to();
}

void OptionsScreen::preview_music(int percent) {
    // Takes effect at once and is not stored as an option, which is why on_escape has to set the
    // old volume again.
    plinth::set_music_volume(percent);
    plinth::PlayList& play_list = session_->app().play_list();
    // Music that is already playing lets the new volume be heard, so the sample is needed only in
    // silence or while the play list is paused.
    if (play_list.is_playing() && !play_list.is_paused()) return;
    // An id of -1 means not loaded. The sample is loaded on the first move that needs it and kept
    // for later ones.
    if (preview_music_id_ == -1)
        preview_music_id_ = plinth::load_music(plinth::skin()->file_path(kSliderSound) + ".ogg");
    // A drag can report many values in a row; the sample is started again only after it has ended.
    if (!plinth::is_music_playing(preview_music_id_)) plinth::play_music(preview_music_id_, 0, true);
}

void OptionsScreen::preview_sound(int percent) {
    plinth::set_sound_volume(percent);
    // An id of -1 means no sound was started yet. While the last one still plays no new one is
    // started, so a drag does not pile up copies.
    if (slider_sound_id_ == -1 || !plinth::is_sound_playing(slider_sound_id_))
        slider_sound_id_ = plinth::play_sound(plinth::skin()->file_path(kSliderSound));
}

void OptionsScreen::on_calculate() {
    plinth::BasicScreen::on_calculate();
    ok_.set_enabled(changed());
}

void OptionsScreen::on_enter() {
    // Asked afresh: the button's state is refreshed once a step, and input can come between.
    if (!changed()) return;
    // All options are written before apply_options runs, so it finds the complete new set.
    set_option_music_volume(music_slider_.value_percent());
    set_option_sound_volume(sound_slider_.value_percent());
    set_option_full_screen(full_screen_.is_checked());
    set_option_acceleration(acceleration_.is_checked());
    set_option_custom_cursor(custom_cursor_.is_checked());
    // Without a current user there is nowhere to keep this choice and it is dropped.
    if (const std::shared_ptr<User> user = session_->current_user())
        user->set_show_how_to(show_how_to_.is_checked());
    apply_options(session_->app());
    framework_system()->pop_screen();
}

void OptionsScreen::on_escape() {
    // Only the volumes were changed by the previews; the check boxes have not been written to the
    // options and need no undoing.
    plinth::set_music_volume(initial_music_volume_);
    plinth::set_sound_volume(initial_sound_volume_);
    framework_system()->pop_screen();
}

// Stops the sample whichever way the screen was closed, even if its owner keeps the object for
// longer.
void OptionsScreen::on_popped() { unload_preview_music(); }

void OptionsScreen::unload_preview_music() {
    if (preview_music_id_ == -1) return;
    // Stopped before it is unloaded; the id then goes back to -1, so that a second call returns
    // early and a later preview loads the sample again.
    plinth::stop_music(preview_music_id_);
    plinth::unload_music(preview_music_id_);
    preview_music_id_ = -1;
}

void OptionsScreen::draw(Plinth::Graphics& g) {
    // The texts are members of this screen and are drawn here one by one. A new label has to be
    // added to this list as well as to place_texts.
    plinth::BasicSpot* const spots[] = {&title_,
                                        &music_label_,
                                        &sound_label_,
                                        &full_screen_text_,
                                        &acceleration_text_,
                                        &custom_cursor_text_,
                                        &how_to_text_};
    for (plinth::BasicSpot* spot : spots) spot->draw(&g);
}

}  // namespace zelvo::kandrel
