#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/SharedImage.h"
#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/ImagePushButton.h"
#include "framework/plinth/ImageSpot.h"
#include "framework/plinth/Point.h"
#include "game/screens/GlobalMapFlight.h"
#include "game/screens/NonModalFaderPushScreenEffect.h"
#include "game/screens/StartLocationScreen.h"
#include "game/session/GameMap.h"

namespace zelvo::plinth {
class Control;
}

namespace zelvo::kandrel {

class AdventureCompleteScreen;
class GameMenuScreen;
class GameScreen;
class GameSession;
class LocationControl;
class MapNavigatorControl;
class MenuButton;
class MessageScreen;
class ShopScreen;
class TimedControlSpawner;
class TutorialSimpleScreen;

// The adventure's map of locations, and the invisible screen that drives a survival game. The
// screens it opens are held until it is on top again, where it reads their outcome.
class GlobalMapScreen : public plinth::BasicScreen, public GameMap {
public:
    class DrawHighlightLocationsControl;

    explicit GlobalMapScreen(GameSession& session);
    ~GlobalMapScreen() override;

    void on_pushed() override;
    void on_activated() override;
    void on_deactivated() override;
    void on_calculate() override;
    void on_escape() override;
    void draw(Plinth::Graphics& g) override;
    plinth::PushScreenEffect* create_push_effect() override;

    plinth::BasicScreen& screen() override { return *this; }
    // The location the map opens when it next becomes active, with the dialog's answer flag.
    void set_pending_location(const std::string& name, bool answer) override;
    // The mode whose message the map shows when it next becomes active.
    void set_pending_mode_message(const std::string& mode) override;
    // The map point in the middle of the window, kept where the background covers the window.
    void set_view_center(plinth::Point center) override;
    plinth::Point view_center() const override { return view_center_; }
    plinth::Point clamp_view_center(plinth::Point center) const;
    // A location's dialog, from the map or its navigator.
    void open_location(const std::string& name, bool answer);
    // After a won level: the location's dialog for its next stage.
    void open_location_after_level(const std::string& name, bool answer) override;

    const std::string& pending_location() const { return pending_location_; }
    bool pending_answer() const { return pending_answer_; }
    const std::string& pending_mode() const { return pending_mode_; }
    const std::string& selected_location() const { return selected_location_; }

    plinth::ImagePushButton& shop_button() { return shop_button_; }
    MenuButton& menu_button() { return *menu_button_; }
    MapNavigatorControl* navigator() const { return navigator_.get(); }
    GlobalMapFlight& flight() { return flight_; }
    const plinth::ImageSpot& background() const { return background_; }
    // The open locations' controls, in the order of the locations' names.
    const std::vector<std::shared_ptr<LocationControl>>& location_controls() const { return locations_; }
    // The locked locations' tooltip zones.
    const std::vector<std::shared_ptr<plinth::Control>>& closed_zones() const { return closed_zones_; }
    TimedControlSpawner& locations_hint() const { return *locations_hint_; }
    TimedControlSpawner& new_bonus_hint() const { return *new_bonus_hint_; }
    StartLocationScreen* start_location_screen() const { return start_location_.get(); }
    ShopScreen* shop_screen() const { return shop_.get(); }
    GameScreen* game_screen() const { return game_screen_.get(); }
    DrawHighlightLocationsControl& highlighter() const { return *highlighter_; }

private:
    void rebuild_locations();
    void add_open_location(const std::string& name, const std::string& map_key, const std::string& skin_key);
    void add_closed_location(const std::string& map_key, const std::string& skin_key);
    void open_shop();
    void open_game_menu();
    void push_start_location(const std::string& name, bool answer);
    // False when the activation ends at a held screen's outcome.
    bool handle_held_screens();
    // The current level's screen, zooming out of the location it was chosen from.
    void push_game_screen();
    void aim_start_level_effect(GameScreen& screen);
    void check_shop_tutorial();
    bool on_top() const;
    std::shared_ptr<plinth::Control> make_locations_hint();
    std::shared_ptr<plinth::Control> make_new_bonus_hint();
    std::shared_ptr<plinth::Control> make_balloon(const std::string& text_key, const std::string& anchor_key);

    GameSession& session_;
    plinth::ImagePushButton shop_button_;
    plinth::Point view_center_;
    std::string pending_location_;
    bool pending_answer_ = true;
    float step_time_;
    std::vector<std::shared_ptr<LocationControl>> locations_;
    std::vector<std::shared_ptr<plinth::Control>> hand_zones_;
    std::vector<plinth::Point> location_points_;
    std::vector<std::shared_ptr<plinth::Control>> closed_zones_;
    std::vector<plinth::Point> closed_points_;
    std::unique_ptr<GameScreen> game_screen_;
    std::unique_ptr<ShopScreen> shop_;
    std::unique_ptr<StartLocationScreen> start_location_;
    std::unique_ptr<GameMenuScreen> game_menu_;
    std::unique_ptr<AdventureCompleteScreen> adventure_complete_;
    std::unique_ptr<MessageScreen> message_;
    std::unique_ptr<TutorialSimpleScreen> shop_tutorial_;
    std::string pending_mode_;
    Plinth::SharedImageHandle background_image_;
    plinth::ImageSpot background_;
    GlobalMapFlight flight_;
    std::unique_ptr<MapNavigatorControl> navigator_;
    NonModalFaderPushScreenEffect push_effect_;
    std::unique_ptr<MenuButton> menu_button_;
    std::unique_ptr<TimedControlSpawner> locations_hint_;
    std::unique_ptr<TimedControlSpawner> new_bonus_hint_;
    SeenDialogPages seen_dialog_pages_;
    std::unique_ptr<plinth::Control> locations_layer_;
    std::string selected_location_;
    bool no_push_effect_ = false;
    std::unique_ptr<DrawHighlightLocationsControl> highlighter_;
};

}  // namespace zelvo::kandrel
