#pragma once
#include <string>

#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/Point.h"

namespace zelvo::kandrel {

class GameSession;

// The adventure's map of locations, and the invisible screen that drives a survival game.
// Declared here with what the session asks of it.
class GlobalMapScreen : public plinth::BasicScreen {
public:
    explicit GlobalMapScreen(GameSession& session);
    ~GlobalMapScreen() override;

    // The location the map opens when it next becomes active, with the dialog's answer flag.
    void set_pending_location(const std::string& name, bool answer);
    // The mode whose message the map shows when it next becomes active.
    void set_pending_mode_message(const std::string& mode);
    // The map point in the middle of the window.
    void set_view_center(plinth::Point center);
    plinth::Point view_center() const { return view_center_; }
    // After a won level: the location's dialog for its next stage.
    void open_location_after_level(const std::string& name, bool answer);

    const std::string& pending_location() const { return pending_location_; }
    bool pending_answer() const { return pending_answer_; }
    const std::string& pending_mode() const { return pending_mode_; }

private:
    GameSession& session_;
    plinth::Point view_center_;
    std::string pending_location_;
    bool pending_answer_ = true;
    std::string pending_mode_;
    bool no_push_effect_ = false;
};

}  // namespace zelvo::kandrel
