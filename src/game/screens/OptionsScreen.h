/*
 * Declares a dialog that holds its sliders, check boxes, buttons, texts and fade by value, so they
 * live exactly as long as the screen. Beside the controls it keeps a second set of values for the
 * two volumes and three of the switches, apart from what the controls currently show. The session
 * is reached through a pointer and is not part of the screen.
 */
#pragma once
#include <memory>

#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/ImageCheckButton.h"
#include "framework/plinth/Slidebar.h"
#include "framework/plinth/StringPushButton.h"
#include "framework/plinth/StringSpot.h"
#include "framework/plinth/TextSpot.h"
#include "game/screens/FaderPushScreenEffect.h"

namespace zelvo::kandrel {

class GameSession;

// The player's options: volumes, full screen, 3-D and the custom cursor. The volumes are heard
// while the sliders move; OK stores and applies everything, Cancel or Escape puts the volumes
// back as they were.
class OptionsScreen : public plinth::BasicScreen {
public:
    explicit OptionsScreen(GameSession& session);
    ~OptionsScreen() override;

    void on_calculate() override;
    void on_escape() override;
    void on_enter() override;
    void on_popped() override;
    void draw(Plinth::Graphics& g) override;
    // Lends out a member: the pointer is valid only while this screen exists, and the caller must
    // not delete it.
    plinth::PushScreenEffect* create_push_effect() override { return &push_effect_; }

private:
    void place_texts();
    void preview_music(int percent);
    void preview_sound(int percent);
    bool changed() const;
    bool user_show_how_to() const;
    void unload_preview_music();

    int initial_music_volume_ = 0;
    int initial_sound_volume_ = 0;
    bool initial_full_screen_ = false;
    bool initial_acceleration_ = false;
    bool initial_custom_cursor_ = false;
    GameSession* session_;
    // Members are constructed in the order declared here, whatever the order of the constructor's
    // initialiser list, and destroyed in reverse.
    plinth::Slidebar music_slider_;
    plinth::Slidebar sound_slider_;
    plinth::ImageCheckButton full_screen_;
    plinth::ImageCheckButton acceleration_;
    plinth::ImageCheckButton custom_cursor_;
    plinth::ImageCheckButton show_how_to_;
    plinth::StringPushButton ok_;
    plinth::StringPushButton cancel_;
    // Both ids start at -1, so an id of 0 can be told from the initial state.
    int preview_music_id_ = -1;
    int slider_sound_id_ = -1;
    plinth::StringSpot title_;
    plinth::StringSpot music_label_;
    plinth::StringSpot sound_label_;
    plinth::TextSpot full_screen_text_;
    plinth::TextSpot acceleration_text_;
    plinth::TextSpot custom_cursor_text_;
    plinth::TextSpot how_to_text_;
    FaderPushScreenEffect push_effect_;
};

}  // namespace zelvo::kandrel
