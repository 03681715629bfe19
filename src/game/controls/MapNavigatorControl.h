#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/graphics/SharedImage.h"
#include "framework/plinth/Control.h"
#include "game/controls/PointsAndGold.h"

namespace zelvo::kandrel {

class GameStat;
class MapFlight;

// The fixed bar along the adventure map: a strip of small pictures of the open locations, in
// the order of their names, and the game's points and gold.
class MapNavigatorControl : public zelvo::plinth::Control {
public:
    class PointControl;
    using ClickAction = std::function<void(const std::string& location)>;

    MapNavigatorControl(const std::string& skin_prefix, MapFlight* flight, ClickAction click_action,
                        GameStat* stat);
    ~MapNavigatorControl() override;

    // Replaces an earlier point of the same location.
    void add_point(const std::string& location, const std::string& map_key, zelvo::plinth::Point map_point,
                   std::function<void()> highlight_on, std::function<void()> highlight_off);
    // The point of a location, or null.
    PointControl* point(const std::string& location) const;

    const PointsAndGold& numbers() const { return numbers_; }

    void draw(Plinth::Graphics& g) override;

private:
    void layout_points();

    MapFlight* flight_;
    ClickAction click_action_;
    std::map<std::string, std::shared_ptr<PointControl>> points_;
    Plinth::SharedImageHandle bar_;
    zelvo::plinth::Point strip_position_;
    zelvo::plinth::Point strip_size_;
    PointsAndGold numbers_;
};

}  // namespace zelvo::kandrel
