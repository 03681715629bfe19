#pragma once
#include <string>

#include "framework/plinth/Point.h"

namespace zelvo::plinth {
class BasicScreen;
}  // namespace zelvo::plinth

namespace zelvo::kandrel {

// The map screen of the game in play as the session drives it: what it opens or tells the player
// when it is next shown, where it looks, and the screen itself to push and hide.
class GameMap {
public:
    virtual ~GameMap() = default;

    virtual plinth::BasicScreen& screen() = 0;
    // The location the map opens when it next becomes active, with the dialog's answer flag.
    virtual void set_pending_location(const std::string& name, bool answer) = 0;
    // The mode whose message the map shows when it next becomes active.
    virtual void set_pending_mode_message(const std::string& mode) = 0;
    // The map point in the middle of the window.
    virtual void set_view_center(plinth::Point center) = 0;
    virtual plinth::Point view_center() const = 0;
    // After a won level: the location's dialog for its next stage.
    virtual void open_location_after_level(const std::string& name, bool answer) = 0;
};

}  // namespace zelvo::kandrel
