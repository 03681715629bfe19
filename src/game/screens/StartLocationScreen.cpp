/*
 * Shows a story dialogue page by page and lets the player take or leave the level behind it. The
 * constructor builds the controls and shows page 0. Each page turn changes page_ and runs
 * show_page again, which looks up text and picture in the skin under keys made from location,
 * stage and page. Reaching the last page records the stage in the shared seen_pages_ set and
 * reveals the answer buttons. Accepting starts the level through the session's game, and each
 * answer ends by popping the screen. Two timed spawners, advanced from on_calculate, put hint
 * balloons over the page buttons.
 */
#include "game/screens/StartLocationScreen.h"

#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/TextTooltip.h"
#include "game/app/App.h"
#include "game/app/GameLog.h"
#include "game/app/User.h"
#include "game/controls/TimedControlSpawner.h"
#include "game/screens/DialogLayout.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "zelvo/log_write.h"

namespace zelvo::kandrel {

namespace {

constexpr const char* kStartLocationScreenPrefix = "root/start_location";
constexpr const char* kStartLocationScreenButtonStyle = "root/button/normal";
constexpr const char* kStartLocationScreenBalloonStyle = "root/tooltips/baloon";
// The item a user gets once the next-page hint has been shown.
constexpr const char* kDialogPageItem = "dialog_page";
constexpr float kStartLocationScreenPushSeconds = 0.25f;
// Turns the app's frame time into the seconds that the hint spawners count in: a frame time of 10
// gives a step of 0.01.
constexpr float kStartLocationScreenMillisecondsToSeconds = 0.001f;
constexpr float kStartLocationScreenHintDelay = 2.0f;
// A player who has seen the hint once is reminded only after a long wait.
constexpr float kSeenHintDelay = 60.0f;
constexpr int kStartLocationScreenBalloonMaxWidth = 300;

// The suffix brings its own slash, so "/yes" becomes "root/start_location/yes".
std::string location_key(const std::string& name) { return std::string(kStartLocationScreenPrefix) + name; }

}  // namespace

StartLocationScreen::StartLocationScreen(GameSession* session, const std::string& location, int stage,
                                         SeenDialogPages* seen_pages, bool may_decline)
    : BasicScreen(session->app().screen_system(), kStartLocationScreenPrefix),
      session_(session),
      seen_pages_(seen_pages),
      location_(location),
      stage_(stage),
      may_decline_(may_decline),
      step_time_(static_cast<float>(session->app().frame_time()) * kStartLocationScreenMillisecondsToSeconds),
      accept_(control(), location_key("/yes"), kStartLocationScreenButtonStyle,
              "root/buttons/accept_location"),
      decline_(control(), location_key("/no"), kStartLocationScreenButtonStyle,
               "root/buttons/decline_location"),
      ok_(control(), location_key("/ok"), kStartLocationScreenButtonStyle, "root/buttons/ok"),
      previous_page_(control(), location_key("/dialog_prev")),
      next_page_(control(), location_key("/dialog_next")),
      previous_back_image_(plinth::skin()->find_image(location_key("/prev_back"))),
      next_back_image_(plinth::skin()->find_image(location_key("/next_back"))),
      push_effect_(this, session->app(), kStartLocationScreenPushSeconds) {
    const auto place_back = [](plinth::ImageSpot& spot, Plinth::Image* image, const std::string& path) {
        // The image goes in first because the size below is read back from the spot.
        spot.set_image(image);
        spot.set_position(plinth::skin()->position(path));
        spot.set_size(spot.image_size().x, spot.image_size().y);
    };
    place_back(previous_back_, previous_back_image_.GetImage(), location_key("/prev_back"));
    place_back(next_back_, next_back_image_.GetImage(), location_key("/next_back"));
    for (plinth::StringPushButton* button : {&accept_, &decline_, &ok_}) center_on_skin_x(*button);
    accept_.set_on_click([this] { accept(); });
    decline_.set_on_click([this] { close(); });
    ok_.set_on_click([this] { close(); });
    previous_page_.set_on_click([this] { previous_page(); });
    next_page_.set_on_click([this] { next_page(); });
    for (plinth::StringPushButton* button : {&accept_, &decline_, &ok_}) button->hide();
    // A dialogue read before offers its answers from page 0. This has to happen here, since
    // show_page reveals them on a last page only while the dialogue is still unseen.
    if (is_dialog_seen()) show_answer_buttons();
    show_page();
    // The hints are the dialogue's own, shown over it: a screen pushed later stays above them.
    if (next_page_.is_visible()) {
        // Needs show_page to have run, because that hides the next button for a dialogue without
        // pages, which then gets no hint. The callback captures this screen, so the spawner must
        // not outlive it.
        next_hint_ = std::make_unique<TimedControlSpawner>(
            session->app(), user_has_item(kDialogPageItem) ? kSeenHintDelay : kStartLocationScreenHintDelay,
            [this] { return make_balloon("root/tooltips/@dialog_next_hint", next_page_, true); }, &control());
    }
    log_write_string(game_log(), "StartLocationScreen Constructed. LocName: " + location_);
}

StartLocationScreen::~StartLocationScreen() {
    // The balloons go before the buttons they point at.
    previous_hint_.reset();
    next_hint_.reset();
}

void StartLocationScreen::on_calculate() {
    BasicScreen::on_calculate();
    // Both hints advance by the fixed step taken at construction, not by measured time. Either
    // pointer may be null, depending on the pages turned so far.
    if (next_hint_) next_hint_->update(step_time_);
    if (previous_hint_) previous_hint_->update(step_time_);
}

void StartLocationScreen::on_escape() {
    // A dialogue that may be declined can be left from any page. One that may not ignores Escape
    // until its OK button shows, so unread pages cannot be skipped this way.
    if (decline_.is_visible() || ok_.is_visible() || may_decline_) close();
}

void StartLocationScreen::on_enter() {
    if (accept_.is_visible())
        accept();
    else if (ok_.is_visible())
        close();
}

void StartLocationScreen::draw(Plinth::Graphics& g) {
    picture_.draw(&g);
    text_.draw(&g);
    if (previous_page_.is_visible()) previous_back_.draw(&g);
    if (next_page_.is_visible()) next_back_.draw(&g);
}

void StartLocationScreen::accept() {
    // Past the location's last level the game gets no level; the map then has nothing to start.
    session_->game().start_level(location_, stage_);
    close();
}

void StartLocationScreen::next_page() {
    // There is no upper bound check here: show_page disables the next button on the last page, and
    // that keeps page_ in range.
    ++page_;
    show_page();
    if (!next_hint_) return;
    // The item is given when the next-page balloon is made. Its absence means that the page was
    // turned before that hint came up, or that there is no current user.
    if (!user_has_item(kDialogPageItem)) {
        previous_hint_ = std::make_unique<TimedControlSpawner>(
            session_->app(), kStartLocationScreenHintDelay,
            [this] { return make_balloon("root/tooltips/@dialog_prev_hint", previous_page_, false); },
            &control());
    }
    // Dropping the spawner also marks the first page turn as done: later turns return early above
    // and create no further hint.
    next_hint_.reset();
}

void StartLocationScreen::previous_page() {
    --page_;
    show_page();
    previous_hint_.reset();
}

// Shows either the accept and decline pair or OK alone, never both. Nothing hides them again, so
// they stay while the player pages back.
void StartLocationScreen::show_answer_buttons() {
    accept_.set_visible(may_decline_);
    decline_.set_visible(may_decline_);
    ok_.set_visible(!may_decline_);
}

bool StartLocationScreen::is_dialog_seen() const {
    // Without a record no dialogue counts as seen, so the answers wait for the last page on every
    // visit.
    if (!seen_pages_) return false;
    const auto found = seen_pages_->find(location_);
    return found != seen_pages_->end() && found->second.count(stage_) != 0;
}

// Stage 2 of a location named "cave" gives "root/start_location/cave/p2", the base for all of that
// dialogue's text and image keys.
std::string StartLocationScreen::dialog_key() const {
    return location_key("/" + location_ + "/p" + std::to_string(stage_));
}

void StartLocationScreen::show_picture(const std::string& base) {
    plinth::Skin* s = plinth::skin();
    picture_.set_position(s->position(location_key("/image")));
    // The most specific name wins: on page 1 "@image1" is tried first, then "@image" for the whole
    // dialogue, and last the location's own name.
    std::string name = location_;
    const std::string page_image = base + "/@image" + std::to_string(page_);
    if (s->has_text(page_image))
        name = s->text(page_image);
    else if (s->has_text(base + "/@image"))
        name = s->text(base + "/@image");
    picture_image_ = s->find_image(location_key("/" + name));
    picture_.set_image(picture_image_.GetImage());
    picture_.set_size(picture_.image_size().x, picture_.image_size().y);
}

void StartLocationScreen::show_page() {
    plinth::Skin* s = plinth::skin();
    const std::string base = dialog_key();
    show_picture(base);
    text_.set_position(s->position(location_key("/text")));
    const plinth::Point box = s->dimensions(location_key("/text"));
    // The skin's full box is set anew for each page, before fit_to_text adjusts the spot to the
    // new text.
    text_.set_size(box.x, box.y);
    text_.set_color(s->color(location_key("/text")));
    text_.set_font(s->font(location_key("/font")));
    const std::string page_text = base + "/@ph" + std::to_string(page_);
    if (s->has_text(page_text)) {
        text_.set_text(s->text(page_text));
        previous_page_.set_enabled(page_ > 0);
        // The last page is found by looking one ahead: with "@ph0" and "@ph1" present, page 1 is
        // last because "@ph2" is missing. Page texts must therefore be numbered from 0 without
        // gaps.
        const bool last = !s->has_text(base + "/@ph" + std::to_string(page_ + 1));
        next_page_.set_enabled(!last);
        if (last && !is_dialog_seen()) {
            if (seen_pages_) (*seen_pages_)[location_].insert(stage_);
            show_answer_buttons();
        }
    } else {
        // An unpaged dialogue has a single "@text". It can be answered at once and is not entered
        // in the seen pages.
        text_.set_text(s->text(base + "/@text"));
        previous_page_.hide();
        next_page_.hide();
        show_answer_buttons();
    }
    text_.fit_to_text();
    control().invalidate();
}

bool StartLocationScreen::user_has_item(const std::string& item) const {
    const std::shared_ptr<User> user = session_->current_user();
    return user && user->has_item(item);
}

std::shared_ptr<plinth::Control> StartLocationScreen::make_balloon(const std::string& text_key,
                                                                   const plinth::Control& anchor,
                                                                   bool marks_hint_seen) {
    if (marks_hint_seen) {
        // The hint counts as seen as soon as its balloon is made, whether or not the player then
        // turns the page.
        if (const std::shared_ptr<User> user = session_->current_user()) user->add_item(kDialogPageItem);
    }
    auto balloon = plinth::make_text_tooltip(kStartLocationScreenBalloonStyle);
    balloon->set_max_width(kStartLocationScreenBalloonMaxWidth);
    balloon->set_text(plinth::skin()->text(text_key));
    // The balloon's lower right corner points at the top centre of the button.
    const plinth::Point root = control().position();
    const plinth::Point at = anchor.position();
    // Read only after the width limit and the text are set, since both shape the balloon.
    const plinth::Point size = balloon->size();
    // The anchor's position is relative to the screen's root, so the root is added. With the
    // anchor at 400,300 and 40 wide, the root at 10,20, left padding 5 and a balloon of 200 by 60,
    // the result is 235,260: the bottom edge meets the button's top at 320, and the right edge
    // lies at 435, the padding past the centre at 430.
    balloon->set_position(
        {at.x + anchor.size().x / 2 + root.x + balloon->padding_left() - size.x, at.y + root.y - size.y});
    return balloon;
}

void StartLocationScreen::close() { system()->pop_screen(); }

}  // namespace zelvo::kandrel
