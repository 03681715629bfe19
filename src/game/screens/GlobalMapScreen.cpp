/*
 * Shows the adventure's locations over a scrolling background and leads from them to dialogs,
 * levels, the shop and the menu. Control keeps coming back to on_activated: it reads what the
 * closed screens left behind, drops them, rebuilds the location controls from the game's state and
 * goes on to the current level or a pending location. Each control's map point is stored in a list
 * parallel to the controls, and set_view_center turns those points into window positions. A
 * rebuild must therefore be followed by set_view_center before the controls stand where the view
 * wants them.
 */
#include "game/screens/GlobalMapScreen.h"

#include <algorithm>
#include <utility>

#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/ImageSize.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/TextTooltip.h"
#include "game/app/App.h"
#include "game/app/GameLog.h"
#include "game/app/User.h"
#include "game/controls/LocationControl.h"
#include "game/controls/MapNavigatorControl.h"
#include "game/controls/MenuButton.h"
#include "game/controls/TimedControlSpawner.h"
#include "game/screens/AdventureCompleteScreen.h"
#include "game/screens/GameMenuScreen.h"
#include "game/screens/GameScreen.h"
#include "game/screens/GlobalMapHighlight.h"
#include "game/screens/MessageScreen.h"
#include "game/screens/ShopScreen.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "game/session/LevelDescriptions.h"
#include "game/tutorial/TutorialIds.h"
#include "game/tutorial/TutorialOverlay.h"
#include "game/tutorial/TutorialSimpleScreen.h"
#include "zelvo/log_write.h"

namespace zelvo::kandrel {

namespace {

constexpr const char* kGlobalMapScreenPrefix = "root/global_map";
constexpr const char* kAdventure = "adventure";
// The view first shows the player's home.
constexpr const char* kHomeKey = "root/global_map/locations/grandma_home";
constexpr const char* kGlobalMapScreenTooltipStyle = "root/tooltips/tooltip";
constexpr const char* kBalloonStyle = "root/tooltips/baloon";
constexpr int kBalloonMaxWidth = 300;
// The shop button's place on the window, and where the shop lesson's balloon points: its tail
// ends just above the button's top edge, aimed at the bag in the button's middle. Ending in the
// middle, the tail would lie over the bag and the balloon's body over the button's corner.
constexpr plinth::Point kShopFaderAt{650, 380};
constexpr plinth::Point kShopBalloonAt{679, 381};
constexpr float kHintDelay = 2.0f;
// Once the player has seen where the locations are, the reminder waits longer.
constexpr float kLaterHintDelay = 10.0f;
constexpr float kPushSeconds = 0.75f;
// How far into the chosen location the game screen's start zooms.
constexpr float kStartLevelZoom = 2.5f;
// The frame time is given in milliseconds while flight, hints and sparkles count seconds: a frame
// time of 20 makes a step of 0.02.
constexpr float kGlobalMapScreenMillisecondsToSeconds = 0.001f;
constexpr const char* kShopButtonItem = "shop_button";

// Names are passed with their leading slash, so "/shop" becomes "root/global_map/shop".
std::string key(const std::string& name) { return std::string(kGlobalMapScreenPrefix) + name; }

std::shared_ptr<plinth::Control> text_tooltip(const std::string& text_key) {
    auto tooltip = plinth::make_text_tooltip(kGlobalMapScreenTooltipStyle);
    tooltip->set_text(plinth::skin()->text(text_key));
    return tooltip;
}

}  // namespace

GlobalMapScreen::GlobalMapScreen(GameSession& session)
    : BasicScreen(session.app().screen_system(), kGlobalMapScreenPrefix),
      session_(session),
      shop_button_(control(), key("/shop")),
      step_time_(static_cast<float>(session.app().frame_time()) * kGlobalMapScreenMillisecondsToSeconds),
      flight_(*this),
      push_effect_(this, session.app(), kPushSeconds),
      menu_button_(std::make_unique<MenuButton>(control(), key("/menu_button"))),
      locations_hint_(std::make_unique<TimedControlSpawner>(session.app(), kHintDelay,
                                                            [this] { return make_locations_hint(); })),
      new_bonus_hint_(std::make_unique<TimedControlSpawner>(session.app(), kHintDelay,
                                                            [this] { return make_new_bonus_hint(); })),
      locations_layer_(std::make_unique<plinth::Control>(control(), "")),
      highlighter_(std::make_unique<DrawHighlightLocationsControl>()) {
    const plinth::Point screen = plinth::screen_size();
    view_center_ = {screen.x / 2, screen.y / 2};
    shop_button_.set_on_click([this] { open_shop(); });
    menu_button_->button().set_on_click([this] { open_game_menu(); });
    locations_layer_->set_position({0, 0});
    locations_layer_->set_size(screen);
    // This layer and the highlighter cover the whole window, so both must let the pointer through
    // or they would keep it from the controls beneath.
    locations_layer_->let_pointer_through();
    highlighter_->set_position({0, 0});
    highlighter_->set_size(screen);
    highlighter_->let_pointer_through();
    control().add_child(*highlighter_);
    shop_button_.set_tooltip(text_tooltip("root/tooltips/@shop_button"));
    // The background has to be loaded before the first set_view_center, because the view is
    // clamped by this image's size.
    background_image_ = plinth::skin()->find_image(key("/bkg"));
    background_.set_image(background_image_.GetImage());
    const plinth::Point background = plinth::image_size(background_image_.GetImage());
    background_.set_size(background.x, background.y);
    plinth::Skin* s = plinth::skin();
    const plinth::Point home = s->position(kHomeKey);
    const plinth::Point home_size = plinth::image_size(s->find_image(kHomeKey).GetImage());
    // No locations exist yet, so this only stores the centre and places the background.
    set_view_center({home.x + home_size.x / 2, home.y + home_size.y / 2});
}

GlobalMapScreen::~GlobalMapScreen() {
    // The balloons leave the widget manager before the spawners' factories lose this screen.
    locations_hint_.reset();
    new_bonus_hint_.reset();
}

void GlobalMapScreen::on_pushed() {
    log_write(game_log(), "GlobalMapScreen::on_pushed");
    rebuild_locations();
    check_shop_tutorial();
    BasicScreen::on_pushed();
}

// The order of the steps is their precedence. Each early return leaves the later steps' state
// untouched, to be dealt with when the map is activated again.
void GlobalMapScreen::on_activated() {
    log_write(game_log(), "GlobalMapScreen::on_activated");
    BasicScreen::on_activated();
    new_bonus_hint_->set_enabled(session_.has_game() && session_.game().shop_news());
    // The message goes before everything else. The held screens are not read yet, so their outcome
    // still waits when the message closes; the cleared mode lets that next activation pass this
    // block.
    if (!pending_mode_.empty()) {
        message_ =
            std::make_unique<MessageScreen>(session_.app(), MessageScreen::kOkButton,
                                            plinth::skin()->text("root/mode_enabled/@" + pending_mode_));
        system()->push_modal_screen(message_.get());
        pending_mode_.clear();
        return;
    }
    message_.reset();
    if (!handle_held_screens()) return;
    if (!session_.has_game() || session_.exit_to_menu_requested()) return;
    Game& game = session_.game();
    // With a level in play the map stays visible only if the start dialog is still held, that is,
    // when the level was just chosen from it. This must be read before start_location_ is reset
    // below. A running effect keeps the visibility as it is.
    if (!effect_running()) set_visible(game.level() == nullptr || start_location_ != nullptr);
    game_screen_.reset();
    shop_.reset();
    start_location_.reset();
    game_menu_.reset();
    rebuild_locations();
    // The rebuilt controls stand at their unscrolled map points; applying the same centre again
    // moves them to their places on the window.
    set_view_center(view_center_);
    // An adventure with no open location left is finished. The screen pushed here is picked up by
    // handle_held_screens on the next activation.
    if (locations_.empty() && game.name() == kAdventure) {
        adventure_complete_ = std::make_unique<AdventureCompleteScreen>(session_);
        system()->push_modal_screen(adventure_complete_.get());
        return;
    }
    // What a save point could not write is told over the map the player sees, its places in
    // view; the map goes on when the notice closes. Survival's map, and the map under a level,
    // are never seen: the main menu tells it then.
    const bool seen = game.name() == kAdventure && game.level() == nullptr;
    if (seen && session_.tell_unsaved()) return;
    // A level in play comes before a pending location, which then stays pending for a later
    // activation.
    if (game.level() != nullptr) {
        push_game_screen();
    } else if (!pending_location_.empty()) {
        // Name and flag are taken out before the dialog opens, so that the activation after it
        // closes does not open the same location again. The flag falls back to its default of
        // true.
        const std::string name = std::exchange(pending_location_, std::string());
        const bool answer = std::exchange(pending_answer_, true);
        open_location(name, answer);
    }
    // The suppression holds for one pass through here: push_game_screen has used it by now.
    // Activations that returned earlier leave it set.
    no_push_effect_ = false;
    check_shop_tutorial();
}

// The start effect is either suppressed, aimed at the chosen location, or left with its own
// settings when the game is not the adventure or no location was chosen on the map.
void GlobalMapScreen::push_game_screen() {
    game_screen_ = std::make_unique<GameScreen>(session_);
    if (no_push_effect_) {
        game_screen_->suppress_push_effect();
    } else if (session_.game().name() == kAdventure && !selected_location_.empty()) {
        aim_start_level_effect(*game_screen_);
    }
    system()->push_screen(game_screen_.get());
}

void GlobalMapScreen::aim_start_level_effect(GameScreen& screen) {
    AdventureStartLevelPushScreenEffect& effect = screen.start_level_effect();
    const plinth::Point window = plinth::screen_size();
    const plinth::Point background = background_.position();
    effect.set_image(background_image_.GetImage());
    effect.set_scale(kStartLevelZoom);
    // The window's middle is the fallback point, used when no open location has the chosen map
    // key.
    effect.set_point({window.x / 2, window.y / 2});
    // The offset is the map point at the window's upper left corner. In an 800 by 600 window with
    // the view centred on (700, 500), the background stands at (-300, -200) and the offset is
    // (300, 200).
    effect.set_offset({-background.x, -background.y});
    const std::string& map_key = session_.game().level_descriptions().location(selected_location_).map;
    for (size_t i = 0; i < locations_.size(); ++i) {
        // The controls know their map key, not the location's name, so the selected name is
        // translated through the descriptions first.
        if (locations_[i]->map_key() != map_key) continue;
        const plinth::Point size = locations_[i]->size();
        // The stored map point is used because the control's own position has already been shifted
        // by the view.
        const plinth::Point centre{location_points_[i].x + size.x / 2, location_points_[i].y + size.y / 2};
        effect.set_point(centre);
        set_view_center(centre);
        return;
    }
}

bool GlobalMapScreen::handle_held_screens() {
    // This screen is held from its push until the map is active again, so merely finding it here
    // means it has closed. The game is finished before the map leaves.
    if (adventure_complete_) {
        adventure_complete_.reset();
        session_.finish_game();
        system()->pop_screen();
        return false;
    }
    // A menu closed without asking to leave falls through, and on_activated drops it.
    if (game_menu_ && game_menu_->exit_requested()) {
        session_.request_exit_to_menu(true);
        system()->pop_screen();
        return false;
    }
    return true;
}

// Hints start over and the sparkles vanish while the map is covered. The locations are registered
// with the highlighter again by the next rebuild_locations.
void GlobalMapScreen::on_deactivated() {
    log_write(game_log(), "GlobalMapScreen::on_deactivated");
    locations_hint_->reset();
    new_bonus_hint_->reset();
    highlighter_->clear();
}

void GlobalMapScreen::on_calculate() {
    BasicScreen::on_calculate();
    // The flight moves the view first, so that the sparkles updated below start from this step's
    // location positions.
    flight_.update(step_time_);
    // Waiting for a hint counts only while no other screen covers the map; the flight and the
    // sparkles go on regardless.
    if (on_top()) {
        locations_hint_->update(step_time_);
        new_bonus_hint_->update(step_time_);
    }
    highlighter_->update(step_time_);
}

void GlobalMapScreen::on_escape() { open_game_menu(); }

void GlobalMapScreen::draw(Plinth::Graphics& g) { background_.draw(&g); }

plinth::PushScreenEffect* GlobalMapScreen::create_push_effect() {
    // With a level in play the map goes straight on to the level's screen when activated, so its
    // own arrival gets no effect.
    if (session_.has_game() && session_.game().level() != nullptr) return nullptr;
    return &push_effect_;
}

void GlobalMapScreen::set_pending_location(const std::string& name, bool answer) {
    pending_location_ = name;
    pending_answer_ = answer;
}

void GlobalMapScreen::set_pending_mode_message(const std::string& mode) { pending_mode_ = mode; }

plinth::Point GlobalMapScreen::clamp_view_center(plinth::Point center) const {
    const plinth::Point screen = plinth::screen_size();
    const plinth::Point background = plinth::image_size(background_image_.GetImage());
    // A background smaller than the window is pinned by its far edges.
    center.x = std::max(center.x, screen.x / 2);
    center.y = std::max(center.y, screen.y / 2);
    // The upper limit comes last and so wins when the two conflict. For an 800 wide window, a 1200
    // wide background keeps x between 400 and 800; a 600 wide one always gives 200, which puts its
    // right edge at the window's.
    center.x = std::min(center.x, background.x - screen.x / 2);
    center.y = std::min(center.y, background.y - screen.y / 2);
    return center;
}

// Positions are always derived from the stored map points, never from where the controls stand, so
// repeated moves cannot add up errors. With an 800 wide window and the view at x 700, a map point
// at x 650 lands at 350.
void GlobalMapScreen::set_view_center(plinth::Point center) {
    view_center_ = clamp_view_center(center);
    const plinth::Point screen = plinth::screen_size();
    const auto on_window = [&](plinth::Point map_point) {
        return plinth::Point{screen.x / 2 + map_point.x - view_center_.x,
                             screen.y / 2 + map_point.y - view_center_.y};
    };
    // One index serves a location's control, its hand zone and its map point, so the three lists
    // must grow and be cleared together.
    for (size_t i = 0; i < locations_.size(); ++i) {
        locations_[i]->set_position(on_window(location_points_[i]));
        hand_zones_[i]->set_position(on_window(location_points_[i]));
    }
    for (size_t j = 0; j < closed_zones_.size(); ++j)
        closed_zones_[j]->set_position(on_window(closed_points_[j]));
    background_.set_position(on_window({0, 0}));
    control().invalidate();
}

void GlobalMapScreen::rebuild_locations() {
    if (!session_.has_game()) return;
    Game& game = session_.game();
    const LevelDescriptions& descriptions = game.level_descriptions();
    // The old navigator goes first because its highlight callbacks hold raw pointers to the
    // controls that are cleared next.
    navigator_ = std::make_unique<MapNavigatorControl>(
        key("/map_navigator"), &flight_, [this](const std::string& name) { open_location(name, true); },
        &game.stat());
    locations_.clear();
    hand_zones_.clear();
    location_points_.clear();
    closed_zones_.clear();
    closed_points_.clear();
    // The highlighter also points at the controls just released and must forget them before its
    // next update.
    highlighter_->clear();
    locations_.reserve(descriptions.locations().size());
    hand_zones_.reserve(descriptions.locations().size());
    location_points_.reserve(descriptions.locations().size());
    // The descriptions are kept by name, so the map is built in the order of the names.
    for (const auto& [name, location] : descriptions.locations()) {
        const std::string skin_key = key("/locations/" + location.map);
        if (game.is_open(name)) {
            add_open_location(name, location.map, skin_key);
        } else if (plinth::skin()->find_image(skin_key).GetImage()) {
            // A closed location gets a zone only if the skin has its picture; without one it
            // leaves no trace on the map.
            add_closed_location(location.map, skin_key);
        }
    }
    control().add_child(*navigator_);
}

void GlobalMapScreen::add_open_location(const std::string& name, const std::string& map_key,
                                        const std::string& skin_key) {
    // The callback keeps its own copy of the name, which identifies the location to the game; the
    // map key only selects its picture and texts.
    auto location = std::make_shared<LocationControl>(*locations_layer_, map_key, skin_key,
                                                      [this, name] { open_location(name, true); });
    // Nothing has scrolled the new control yet, so its position is still the map point that
    // set_view_center needs later.
    const plinth::Point at = location->position();
    const plinth::Point size = location->size();
    // The navigator's callbacks borrow the control. Both a rebuild and the screen's destruction
    // remove the navigator before the controls, as navigator_ is declared after locations_.
    LocationControl* raw = location.get();
    navigator_->add_point(
        name, map_key, {at.x + size.x / 2, at.y + size.y / 2}, [raw] { raw->set_highlight(true); },
        [raw] { raw->set_highlight(false); });
    auto hand = std::make_shared<plinth::Control>();
    hand->set_position(at);
    hand->set_size(size);
    hand->set_hand_cursor(true);
    control().add_child(*hand);
    locations_.push_back(std::move(location));
    hand_zones_.push_back(std::move(hand));
    location_points_.push_back(at);
    // The local pointer has been moved into the list by now, so the control is fetched from there.
    highlighter_->add_location(locations_.back().get());
}

// A closed location has no click action, only a tooltip. Its zone and point are appended together,
// as set_view_center pairs them by index.
void GlobalMapScreen::add_closed_location(const std::string& map_key, const std::string& skin_key) {
    auto zone = std::make_shared<plinth::Control>(*locations_layer_, skin_key);
    zone->set_size(plinth::image_size(plinth::skin()->find_image(skin_key).GetImage()));
    zone->set_tooltip(text_tooltip("root/locations/tooltips/@" + map_key));
    closed_points_.push_back(zone->position());
    closed_zones_.push_back(std::move(zone));
}

void GlobalMapScreen::open_location(const std::string& name, bool answer) {
    // Remembered so that a level started from the dialog can zoom out of this location.
    selected_location_ = name;
    Game& game = session_.game();
    // A location without levels has nothing to play: its result is applied at once and its dialog
    // opens with the answer flag off. That happens before the push, which reads the number of
    // levels won.
    if (game.level_descriptions().level_count(name) == 0) {
        answer = false;
        game.apply_location_result(name);
    }
    push_start_location(name, answer);
}

// Unlike open_location, this leaves the selected location alone and does not look for locations
// without levels. The flag set here makes the next level's screen appear without its start effect.
void GlobalMapScreen::open_location_after_level(const std::string& name, bool answer) {
    no_push_effect_ = true;
    push_start_location(name, answer);
}

// The record of seen pages belongs to the map, so it outlives each dialog and is shared by all
// that follow.
void GlobalMapScreen::push_start_location(const std::string& name, bool answer) {
    start_location_ = std::make_unique<StartLocationScreen>(&session_, name, session_.game().levels_won(name),
                                                            &seen_dialog_pages_, answer);
    system()->push_modal_screen(start_location_.get());
}

void GlobalMapScreen::open_shop() {
    shop_ = std::make_unique<ShopScreen>(&session_);
    system()->push_modal_screen(shop_.get());
}

void GlobalMapScreen::open_game_menu() {
    // The menu stays held after it closes, so that handle_held_screens can ask whether the player
    // wants to leave.
    game_menu_ = std::make_unique<GameMenuScreen>(session_);
    system()->push_modal_screen(game_menu_.get());
}

void GlobalMapScreen::check_shop_tutorial() {
    // The map is on top again: a tutorial shown earlier has closed.
    shop_tutorial_.reset();
    if (!session_.has_game()) return;
    Game& game = session_.game();
    // The button follows the catalog on every check, even when no lesson is due, and a hidden
    // button rules the lesson out below.
    shop_button_.set_visible(game.catalog().has_elements());
    const std::shared_ptr<User> user = session_.current_user();
    // The lesson needs the map on top, a visible button, a user without this tutorial's item and
    // the adventure. The check for the top also keeps it from covering a screen that on_activated
    // has just opened.
    if (!on_top() || !shop_button_.is_visible() || !user || user->has_item(tutorial_id::kShopButton) ||
        game.name() != kAdventure)
        return;
    // The new bonus hint is enabled from this same news on activation.
    game.clear_shop_news();
    // Owned by the current image host, which drops its textures when it goes.
    auto overlay = std::make_shared<Plinth::MemoryImage>();
    const plinth::Point screen = session_.app().screen_size();
    overlay->Allocate(screen.x, screen.y);
    // Shading comes before the hole is cut; the other way round it would darken the hole as well.
    // The hole's place is fixed on the window because the button does not scroll with the map.
    shade_overlay(*overlay);
    cut_overlay_hole(*overlay, kShopFaderAt,
                     *plinth::skin()->image("root/tutorial/shop_button_fader").GetImage());
    // No level's board is shown under the map.
    shop_tutorial_ = std::make_unique<TutorialSimpleScreen>(
        session_, nullptr, overlay, plinth::skin()->text("root/tutorial/@shop_button"), kShopBalloonAt,
        tutorial_id::kShopButton, false, false);
    system()->push_modal_screen(shop_tutorial_.get());
}

bool GlobalMapScreen::on_top() const { return system()->top_screen() == this; }

std::shared_ptr<plinth::Control> GlobalMapScreen::make_locations_hint() {
    // The first hint appears after 2 seconds; making it raises the delay to 10 for those that
    // follow.
    locations_hint_->set_delay(kLaterHintDelay);
    return make_balloon("root/tooltips/@global_map_show_locations_hint", key("/locations_hint_baloon"));
}

std::shared_ptr<plinth::Control> GlobalMapScreen::make_new_bonus_hint() {
    return make_balloon("root/tooltips/@global_map_new_bonus_hint", key("/new_bonus_hint_baloon"));
}

std::shared_ptr<plinth::Control> GlobalMapScreen::make_balloon(const std::string& text_key,
                                                               const std::string& anchor_key) {
    auto balloon = plinth::make_text_tooltip(kBalloonStyle);
    // The width limit and the text must be set before the size is read below, since both decide
    // how the text wraps.
    balloon->set_max_width(kBalloonMaxWidth);
    balloon->set_text(plinth::skin()->text(text_key));
    // The balloon's lower right corner points at the anchor, give or take its padding.
    const plinth::Point at = plinth::skin()->position(anchor_key);
    const plinth::Point size = balloon->size();
    // With the anchor at (500, 400), a balloon of 300 by 80 and a left padding of 10, the balloon
    // is placed at (210, 320): its bottom is level with the anchor and its right edge 10 pixels
    // beyond it.
    balloon->set_position({at.x + balloon->padding_left() - size.x, at.y - size.y});
    return balloon;
}

}  // namespace zelvo::kandrel
