#pragma once
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "framework/plinth/AnimationSpot.h"
#include "framework/plinth/Point.h"
#include "framework/plinth/PositionsPath.h"
#include "framework/plinth/PositionsPathController.h"

namespace Plinth {
class Graphics;
class Image;
}  // namespace Plinth

namespace zelvo::plinth {
class Control;
}

namespace zelvo::kandrel {

// What an effect layer draws of a flying controller: images on their way across the screen,
// each shrinking or growing towards a target size as it goes.
class FlyFlowersVisualizer {
public:
    using Completion = std::function<void()>;

    virtual ~FlyFlowersVisualizer();
    virtual void draw(Plinth::Graphics& graphics) = 0;

    size_t flight_count() const { return flights_.size(); }
    size_t star_count() const { return stars_.size(); }
    // For a controller made before its layer.
    void set_layer(zelvo::plinth::Control* layer) { layer_ = layer; }

protected:
    // The layer asked to redraw while something flies; null for none.
    explicit FlyFlowersVisualizer(zelvo::plinth::Control* layer);

    // A small animated star left behind by a flight, drifting along its own copy of a path.
    struct Star {
        std::unique_ptr<zelvo::plinth::AnimationSpot> spot;
        zelvo::plinth::PositionsPath path{nullptr};
        zelvo::plinth::PositionsPathController walker{nullptr};
    };
    // Stars centred on `centre`, each an animation of the skin entry `prefix` + 0 .. 3 chosen
    // at random, moving along the skin's star path at `speed`; `turned` turns each path at
    // random first.
    void add_stars(int count, zelvo::plinth::Point centre, const std::string& prefix, bool turned,
                   float speed);
    // Stars left behind by every flight on its way (not a coin still waiting), each centred
    // on its flight's picture.
    void add_trails(int per_flight, const std::string& prefix, bool turned, float speed);
    // Stars that still play move on; the others go.
    void update_stars(float dt);
    void draw_stars(Plinth::Graphics& graphics) const;

    struct Flight {
        Completion completion;
        std::shared_ptr<Plinth::Image> image;
        zelvo::plinth::Point from;
        float x = 0, y = 0;
        zelvo::plinth::Point target_size;
        // A flight along a path walks its own copy of it.
        zelvo::plinth::PositionsPath path{nullptr};
        zelvo::plinth::PositionsPathController walker{nullptr};
        float delay = 0;
        // A straight flight goes `offset` in all, `rate` of it a second.
        bool straight = false;
        float progress = 0;
        float rate = 0;
        float offset_x = 0, offset_y = 0;
    };

    // A flight at its start, at the end of the list.
    Flight& new_flight(std::shared_ptr<Plinth::Image> image, zelvo::plinth::Point from,
                       zelvo::plinth::Point target_size, Completion completion);
    // A flight along a copy of `path`, at rest at first; `shape` gets the copy ready and the
    // walker starts forwards over it.
    Flight& start_path_flight(const zelvo::plinth::PositionsPath& path, std::shared_ptr<Plinth::Image> image,
                              zelvo::plinth::Point from, zelvo::plinth::Point target_size,
                              Completion completion,
                              const std::function<void(zelvo::plinth::PositionsPath&)>& shape);
    // Advances every path flight: a finished one lands (its completion runs) and goes; the
    // others speed up by `acceleration` pixels per second per second. `relative` places the
    // image at the start plus the walk so far, otherwise at the walker's point.
    void update_path_flights(float dt, float acceleration, bool relative);
    // A straight flight from one point to another at `speed` pixels a second.
    Flight& start_straight_flight(std::shared_ptr<Plinth::Image> image, zelvo::plinth::Point from,
                                  zelvo::plinth::Point to, zelvo::plinth::Point target_size, float speed,
                                  Completion completion);
    // A straight flight that has arrived lands on the update after.
    void update_straight_flights(float dt);
    void redraw_while_flying() const;
    // Each image stretched between its own size and the target size by the path's progress.
    void draw_flights(Plinth::Graphics& graphics) const;

    // The centre of a flight's picture.
    static zelvo::plinth::Point centre_of(const Flight& flight);

    zelvo::plinth::Control* layer_;
    std::list<Flight> flights_;
    std::list<Star> stars_;
};

}  // namespace zelvo::kandrel
