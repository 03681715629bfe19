#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/graphics/SharedImage.h"
#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/ImagePushButton.h"
#include "framework/plinth/ImageSpot.h"
#include "framework/plinth/StringPushButton.h"
#include "framework/plinth/TextSpot.h"
#include "game/screens/FaderPushScreenEffect.h"

namespace zelvo::plinth {
class Control;
}

namespace zelvo::kandrel {

class GameSession;
class TimedControlSpawner;

// The stages of each location whose dialogue pages were read to the end, by location name.
using SeenDialogPages = std::map<std::string, std::set<int>>;

// The story dialogue before each stage of a location (the stage is the number of its levels
// won): a picture and paged text, ending in accept and decline or in a single OK. Accepting
// starts the stage's level in the game.
class StartLocationScreen : public plinth::BasicScreen {
public:
    StartLocationScreen(GameSession* session, const std::string& location, int stage,
                        SeenDialogPages* seen_pages, bool may_decline);
    ~StartLocationScreen() override;

    void on_calculate() override;
    void on_escape() override;
    // Does what the visible default button does: accept, or OK; nothing while neither shows.
    void on_enter() override;
    void draw(Plinth::Graphics& g) override;
    plinth::PushScreenEffect* create_push_effect() override { return &push_effect_; }

    void accept();
    void next_page();
    void previous_page();
    void show_answer_buttons();
    bool is_dialog_seen() const;

    int page() const { return page_; }
    const plinth::TextSpot& text() const { return text_; }
    const plinth::ImageSpot& picture() const { return picture_; }
    plinth::StringPushButton& accept_button() { return accept_; }
    plinth::StringPushButton& decline_button() { return decline_; }
    plinth::StringPushButton& ok_button() { return ok_; }
    plinth::ImagePushButton& previous_page_button() { return previous_page_; }
    plinth::ImagePushButton& next_page_button() { return next_page_; }
    TimedControlSpawner* next_hint() const { return next_hint_.get(); }
    TimedControlSpawner* previous_hint() const { return previous_hint_.get(); }

private:
    void show_page();
    void show_picture(const std::string& base);
    std::string dialog_key() const;
    bool user_has_item(const std::string& item) const;
    std::shared_ptr<plinth::Control> make_balloon(const std::string& text_key, const plinth::Control& anchor,
                                                  bool marks_hint_seen);
    void close();

    GameSession* session_;
    SeenDialogPages* seen_pages_;
    std::string location_;
    int stage_;
    int page_ = 0;
    bool may_decline_;
    float step_time_;
    Plinth::SharedImageHandle picture_image_;
    plinth::ImageSpot picture_;
    plinth::TextSpot text_;
    plinth::StringPushButton accept_;
    plinth::StringPushButton decline_;
    plinth::StringPushButton ok_;
    plinth::ImagePushButton previous_page_;
    plinth::ImagePushButton next_page_;
    Plinth::SharedImageHandle previous_back_image_;
    Plinth::SharedImageHandle next_back_image_;
    plinth::ImageSpot previous_back_;
    plinth::ImageSpot next_back_;
    FaderPushScreenEffect push_effect_;
    std::unique_ptr<TimedControlSpawner> next_hint_;
    std::unique_ptr<TimedControlSpawner> previous_hint_;
};

}  // namespace zelvo::kandrel
