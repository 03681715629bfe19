/*
 * Checks a typed name, creates the profile and makes it the session's current user. refusal judges
 * the name and serves both the OK button's state, refreshed in on_calculate, and on_enter, which
 * explains a refused name or submits a good one. submit can still fail in the user list, which
 * then gives its own reason. Both kinds of failure end in tell, which pushes a message box that is
 * released when this screen is activated again.
 */
#include "game/screens/NewUserScreen.h"

#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/GameLog.h"
#include "game/app/User.h"
#include "game/app/UserList.h"
#include "game/screens/MessageScreen.h"
#include "game/screens/ScreenPlacement.h"
#include "game/session/GameSession.h"
#include "zelvo/log_write.h"

namespace zelvo::kandrel {

namespace {

const std::string kNewUserScreenPrefix = "root/new_user";
const char* const kNewUserScreenStyle = "root/button/normal";
const char* const kBlankNameText = "root/new_user_refused/@blank";
const char* const kTakenNameText = "root/new_user_refused/@taken";
const char* const kFullListText = "root/new_user_refused/@full";
const char* const kUnsavedListText = "root/new_user_refused/@unsaved";
const char* const kUnopenedListText = "root/new_user_refused/@unopened";
const char* const kUnsavedFirstText = "root/new_user_refused/@unsaved_first";
const char* const kUnopenedFirstText = "root/new_user_refused/@unopened_first";

// Only space and tab count as blank.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Blanks inside the text stay: two spaces, "Ann B" and one more space make first 2 and last 7,
// which leaves "Ann B". With nothing but blanks first meets last and the result is empty.
std::string trimmed(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && is_blank(text[first])) ++first;
    while (last > first && is_blank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// The other players are spoken of only when there are some.
const char* list_refusal_text(UserList::CreateRefusal why, bool others) {
    switch (why) {
        case UserList::CreateRefusal::kFull: return kFullListText;
        case UserList::CreateRefusal::kUnopened: return others ? kUnopenedListText : kUnopenedFirstText;
        // Any reason but the two above is worded as an unsaved list.
        default: return others ? kUnsavedListText : kUnsavedFirstText;
    }
}

}  // namespace

NewUserScreen::NewUserScreen(plinth::ScreenSystem* system, GameSession& session)
    : plinth::BasicScreen(system, kNewUserScreenPrefix),
      session_(session),
      edit_(&control().widget(), kNewUserScreenPrefix + "/edit"),
      ok_(control(), kNewUserScreenPrefix + "/ok", kNewUserScreenStyle, "root/buttons/ok"),
      cancel_(control(), kNewUserScreenPrefix + "/cancel", kNewUserScreenStyle, "root/buttons/cancel") {
    // The limit is on the raw text, so blanks around the name use it up too.
    edit_.set_max_chars(kMaxNameChars);
    ok_.set_on_click([this] { on_enter(); });
    cancel_.set_on_click([this] { framework_system()->pop_screen(); });
    // Used without a test, so a skin must be loaded before the screen is built.
    plinth::Skin& skin = *plinth::skin();
    place_header(header_, skin.font("root/header/font"), skin.text("root/headers/@enter_new_user_name"),
                 skin.position(kNewUserScreenPrefix + "/header"));
}

NewUserScreen::~NewUserScreen() = default;

void NewUserScreen::on_activated() {
    log_write(game_log(), "NewUserScreen::on_activated");
    plinth::BasicScreen::on_activated();
    // A refusal message has just closed.
    message_.reset();
    // Typing can go on at once, on the first showing and after a message.
    edit_.set_focus();
}

void NewUserScreen::on_calculate() {
    plinth::BasicScreen::on_calculate();
    // Judged afresh each step, because the text can change between steps.
    ok_.set_enabled(refusal() == Refusal::kNone);
}

std::string NewUserScreen::name() const { return trimmed(edit_.text()); }

NewUserScreen::Refusal NewUserScreen::refusal() const {
    // The raw text is tested before the trimmed name, to tell an untouched field, which is refused
    // in silence, from one holding only blanks, which is explained.
    if (edit_.text().empty()) return Refusal::kEmpty;
    const std::string wanted = name();
    if (wanted.empty()) return Refusal::kBlank;
    // Byte-wise: names that differ only in letter case are distinct.
    if (session_.users().names().count(wanted) != 0) return Refusal::kTaken;
    return Refusal::kNone;
}

void NewUserScreen::on_enter() {
    // The key can arrive while the OK button is disabled, so the name is judged again here.
    const Refusal why = refusal();
    if (why != Refusal::kNone) {
        explain(why);
        return;
    }
    // The screen closes only on success; otherwise it stays under the message with the typed name
    // in place.
    if (submit(name())) framework_system()->pop_screen();
}

bool NewUserScreen::submit(const std::string& name) {
    log_write_string(game_log(), "new user submitted: " + name);
    UserList& users = session_.users();
    auto user = users.create_user(name);
    if (!user) {
        // The reason is asked for right after the failed attempt it belongs to.
        const UserList::CreateRefusal why = users.create_refusal();
        const bool full = why == UserList::CreateRefusal::kFull;
        const bool unopened = why == UserList::CreateRefusal::kUnopened;
        log_write_string(game_log(), std::string("new user not made: ") + (full       ? "full"
                                                                           : unopened ? "unopened"
                                                                                      : "unsaved"));
        // An empty list means there are no other players to mention.
        tell(list_refusal_text(why, !users.names().empty()));
        return false;
    }
    session_.set_user(std::move(user));
    return true;
}

void NewUserScreen::explain(Refusal why) {
    // After this, and with kNone filtered out by on_enter, only kBlank and kTaken remain.
    if (why == Refusal::kEmpty) return;
    const bool blank = why == Refusal::kBlank;
    log_write_string(game_log(), std::string("new user name refused: ") + (blank ? "blank" : "taken"));
    tell(blank ? kBlankNameText : kTakenNameText);
}

void NewUserScreen::tell(const char* text_key) {
    // message_ owns the box while it is on the stack. No callback is passed, as OK has nothing to
    // report.
    message_ = std::make_unique<MessageScreen>(session_.app(), MessageScreen::kOkButton,
                                               plinth::skin()->text(text_key));
    framework_system()->push_modal_screen(message_.get());
}

void NewUserScreen::on_escape() { framework_system()->pop_screen(); }

void NewUserScreen::draw(Plinth::Graphics& g) { header_.draw(&g); }

}  // namespace zelvo::kandrel
