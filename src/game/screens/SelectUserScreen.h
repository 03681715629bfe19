#pragma once
#include <memory>
#include <string>

#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/StringPushButton.h"
#include "framework/plinth/StringSpot.h"
#include "game/app/UserList.h"
#include "game/controls/ListBoxControl.h"

namespace zelvo::kandrel {

class GameSession;

// Picks, creates or deletes a profile. With automatic choice (right after start-up) a single
// profile, or else the one used last, is chosen without asking. The owner deletes the screen.
class SelectUserScreen : public plinth::BasicScreen {
public:
    SelectUserScreen(GameSession& session, bool automatic_choice);
    ~SelectUserScreen() override;

    void on_activated() override;
    void on_calculate() override;
    void draw(Plinth::Graphics& g) override;

private:
    // Keeps the selected line selected where its name is still listed.
    void fill_list();
    void select_last_user();
    // Selects the first line of the name; without one the selection stays as it was.
    void select_line(const std::string& name);
    // At most once per screen, and only with a line selected. A profile whose file cannot be
    // opened is not chosen: the player is told and picks again.
    void choose();
    // A message naming the player, from the text of the key.
    void tell(const char* text_key, const std::string& name);
    void open_new_user();
    void ask_deletion();
    // A profile the list cannot lose stays, and the player is told once the question has closed.
    void on_deletion_answer(bool yes);
    // Runs only on the first activation.
    void first_activation();

    GameSession& session_;
    plinth::StringPushButton ok_;
    plinth::StringPushButton new_user_;
    plinth::StringPushButton delete_;
    ListBoxControl list_;
    std::unique_ptr<plinth::BasicScreen> sub_screen_;
    bool first_activation_ = true;
    bool chosen_ = false;
    bool automatic_choice_;
    bool list_edited_ = false;
    // The profile whose deletion was refused, until the player is told.
    std::string kept_from_deletion_;
    UserList::RemoveRefusal kept_why_ = UserList::RemoveRefusal::kNone;
    plinth::StringSpot header_;
};

}  // namespace zelvo::kandrel
