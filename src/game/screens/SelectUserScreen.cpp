/*
 * Runs the list of profiles and the dialogs opened over it. Work that follows a dialog is done in
 * on_activated(): it leaves if the session has a user by then, otherwise refreshes the list where
 * needed and reports a refused deletion. The deletion callback therefore only records its outcome
 * in list_edited_ and the kept_ fields. One pointer, sub_screen_, owns whichever dialog was opened
 * last, so a new one may be made only when the previous one has closed. OK, the list and the
 * automatic choice all end in choose().
 */
#include "game/screens/SelectUserScreen.h"

#include <optional>
#include <utility>

#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/App.h"
#include "game/app/GameLog.h"
#include "game/app/User.h"
#include "game/app/UserList.h"
#include "game/screens/MessageScreen.h"
#include "game/screens/NewUserScreen.h"
#include "game/screens/ScreenPlacement.h"
#include "game/session/GameSession.h"
#include "zelvo/log_write.h"
#include "zelvo/text_template.h"

namespace zelvo::kandrel {

namespace {

const std::string kSelectUserScreenPrefix = "root/select_user";
const char* const kSelectUserScreenStyle = "root/button/normal";
const char* const kUnopenedUserText = "root/unopened_user/@text";
const char* const kRemovalUnsavedText = "root/delete_refused/@text";
const char* const kRemovalUnopenedText = "root/delete_refused/@unopened";
const char* const kUnmovedFolderText = "root/delete_refused/@unmoved";

// The default covers every other reason, so a newly added one shows the unsaved text until it gets
// its own case.
const char* kept_user_text(UserList::RemoveRefusal why) {
    switch (why) {
        case UserList::RemoveRefusal::kUnopened: return kRemovalUnopenedText;
        case UserList::RemoveRefusal::kUnmoved: return kUnmovedFolderText;
        default: return kRemovalUnsavedText;
    }
}

}  // namespace

SelectUserScreen::SelectUserScreen(GameSession& session, bool automatic_choice)
    : plinth::BasicScreen(session.app().screen_system(), kSelectUserScreenPrefix),
      session_(session),
      ok_(control(), kSelectUserScreenPrefix + "/ok", kSelectUserScreenStyle, "root/buttons/ok"),
      new_user_(control(), kSelectUserScreenPrefix + "/new", kSelectUserScreenStyle, "root/buttons/new_user"),
      delete_(control(), kSelectUserScreenPrefix + "/delete", kSelectUserScreenStyle, "root/buttons/delete"),
      list_(&control().widget(), kSelectUserScreenPrefix + "/list_box"),
      automatic_choice_(automatic_choice) {
    ok_.set_on_click([this] { choose(); });
    new_user_.set_on_click([this] { open_new_user(); });
    delete_.set_on_click([this] { ask_deletion(); });
    // Selecting a line in the list goes straight to choose(), just as OK does.
    list_.set_on_select([this](int) { choose(); });
    for (plinth::Control* button : {&ok_, &new_user_, &delete_}) centre_on_skin_x(*button);
    plinth::Skin& skin = *plinth::skin();
    place_header(header_, skin.font("root/title/font"), skin.text("root/headers/@select_user"),
                 skin.position(kSelectUserScreenPrefix + "/header"));
}

SelectUserScreen::~SelectUserScreen() = default;

void SelectUserScreen::on_calculate() {
    // Worked out anew on each calculation, so the buttons follow the list however its lines or
    // selection changed. The upper bound matters because a removed line can leave an index past
    // the end.
    const bool selected = list_.selected_index() >= 0 && list_.selected_index() < list_.line_count();
    ok_.set_enabled(selected);
    delete_.set_enabled(selected);
}

void SelectUserScreen::draw(Plinth::Graphics& g) { header_.draw(&g); }

void SelectUserScreen::fill_list() {
    // The name is remembered, not the index, because refilling can shift the lines: with "Ann" and
    // "Bob" listed, a new "Abe" moves "Bob" from 1 to 2.
    const int line = list_.selected_index();
    const std::optional<std::string> selected =
        line >= 0 && line < list_.line_count() ? std::optional(list_.line(line)) : std::nullopt;
    list_.clear();
    // A std::set iterates in byte-wise ascending order.
    for (const std::string& name : session_.users().names()) list_.add_line(name);
    // The player's choice outlives a dialogue over the list.
    if (selected) select_line(*selected);
}

void SelectUserScreen::select_last_user() { select_line(session_.users().last_user()); }

void SelectUserScreen::select_line(const std::string& name) {
    for (int i = 0; i < list_.line_count(); ++i) {
        if (list_.line(i) == name) {
            list_.set_selected_index(i);
            return;
        }
    }
}

void SelectUserScreen::choose() {
    const int line = list_.selected_index();
    if (chosen_ || line < 0 || line >= list_.line_count()) return;
    // Set before the profile is loaded, so that a further call finds the choice already under way.
    // Only a failed load clears it again; after a success the screen ignores further choices.
    chosen_ = true;
    const std::string name = list_.line(line);
    UserList& users = session_.users();
    std::shared_ptr<User> user = users.load_user(name);
    if (!user) {
        chosen_ = false;
        log_write_string(game_log(), "User not opened: " + name);
        tell(kUnopenedUserText, name);
        return;
    }
    users.set_last_user(name);
    session_.set_user(std::move(user));
    // The session has its user before the screen below comes back. After the pop only the local
    // copy of the name is used, no member of this screen.
    framework_system()->pop_screen();
    log_write_string(game_log(), "User selected: " + name);
}

void SelectUserScreen::tell(const char* text_key, const std::string& name) {
    TextTemplate values;
    values.set_text("%name%", name);
    const std::string text = plinth::skin()->format_text(text_key, values);
    // Assigning destroys the dialog held before, so this must not run from inside that dialog's
    // own callback. The screen system gets a plain pointer, and ownership stays here.
    sub_screen_ = std::make_unique<MessageScreen>(session_.app(), MessageScreen::kOkButton, text);
    framework_system()->push_modal_screen(sub_screen_.get());
}

void SelectUserScreen::open_new_user() {
    log_write(game_log(), "push NewUserScreen");
    sub_screen_ = std::make_unique<NewUserScreen>(framework_system(), session_);
    framework_system()->push_modal_screen(sub_screen_.get());
}

void SelectUserScreen::ask_deletion() {
    const int line = list_.selected_index();
    if (line < 0 || line >= list_.line_count()) return;
    TextTemplate values;
    values.set_text("%name%", list_.line(line));
    const std::string text = plinth::skin()->format_text("root/delete_confirmation/@text", values);
    sub_screen_ = std::make_unique<MessageScreen>(
        session_.app(), MessageScreen::kYesNoButtons, text,
        [this](MessageScreen::ButtonType answer) { on_deletion_answer(answer == MessageScreen::kYes); });
    framework_system()->push_modal_screen(sub_screen_.get());
}

void SelectUserScreen::on_deletion_answer(bool yes) {
    // The selection is read again here and not carried over from the question, so the bounds are
    // checked again too.
    const int line = list_.selected_index();
    if (yes && line >= 0 && line < list_.line_count()) {
        const std::string name = list_.line(line);
        UserList& users = session_.users();
        if (users.remove_user(name)) {
            list_.remove_line(line);
        } else {
            // Only noted here: this runs inside the question's callback, and tell() would replace
            // sub_screen_, destroying the question while it is still calling.
            kept_from_deletion_ = name;
            kept_why_ = users.remove_refusal();
        }
    }
    // Set after a No as well: the list already matches the profiles, so the next activation need
    // not refill it.
    list_edited_ = true;
}

void SelectUserScreen::on_activated() {
    log_write(game_log(), "SelectUserScreen::on_activated");
    plinth::BasicScreen::on_activated();
    // A user can be set while a dialog covers this screen. That ends the selection at once, and
    // the name is recorded as the last one used.
    if (std::shared_ptr<User> user = session_.current_user()) {
        session_.users().set_last_user(user->name());
        framework_system()->pop_screen();
        return;
    }
    // After a refused deletion the list shows what stays.
    if (!list_edited_ || !kept_from_deletion_.empty()) fill_list();
    // Comes after the filling, since it counts the lines and selects among them.
    if (first_activation_) first_activation();
    list_edited_ = false;
    if (!kept_from_deletion_.empty()) {
        log_write_string(game_log(), "User not deleted: " + kept_from_deletion_);
        // The exchange empties the stored name while handing it over, so the activation after this
        // message does not report the same refusal again.
        tell(kept_user_text(kept_why_), std::exchange(kept_from_deletion_, std::string()));
    }
}

void SelectUserScreen::first_activation() {
    // Cleared before anything is opened or chosen, so that an activation caused by those steps
    // cannot start this again.
    first_activation_ = false;
    // With no profile there is nothing to pick, so the new-user dialog opens even without
    // automatic choice.
    if (list_.line_count() == 0) {
        open_new_user();
        return;
    }
    if (!automatic_choice_) {
        select_last_user();
        return;
    }
    if (list_.line_count() == 1)
        list_.set_selected_index(0);
    else
        select_last_user();
    // If the last user's name is not listed and no line is selected, choose() returns without
    // effect and the player decides.
    choose();
}

}  // namespace zelvo::kandrel
