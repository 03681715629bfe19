#pragma once
#include <string>

#include "engine/graphics/SharedImage.h"
#include "framework/plinth/Control.h"
#include "framework/plinth/StringSpot.h"

namespace zelvo::kandrel {

// How many more flowers may die before the level fails; the level's failure test reads it.
class DeadLimitControl : public zelvo::plinth::Control {
public:
    // `current` is clamped to the limit.
    DeadLimitControl(const std::string& skin_prefix, int limit, int current);
    ~DeadLimitControl() override;

    // At most the limit.
    void add_dead();
    // No lower bound: a healed flower may be given back past zero.
    void remove_dead();
    bool limit_reached() const { return current_ == limit_; }
    int limit() const { return limit_; }
    int current() const { return current_; }
    const zelvo::plinth::StringSpot& number() const { return number_; }
    const zelvo::plinth::Control& tooltip_area() const { return tooltip_area_; }

    void draw(Plinth::Graphics& g) override;

private:
    void refresh();

    std::string prefix_;
    zelvo::plinth::Control tooltip_area_;
    Plinth::SharedImageHandle background_;
    zelvo::plinth::StringSpot number_;
    int limit_;
    int current_;
};

}  // namespace zelvo::kandrel
