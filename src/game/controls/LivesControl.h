#pragma once
#include <string>

#include "framework/plinth/AnimationSpot.h"
#include "framework/plinth/Control.h"
#include "framework/plinth/ImageSpot.h"
#include "game/controls/NumberDisplay.h"

namespace zelvo::kandrel {

class Lives;

// The lives left beside a beating heart; the number is rebuilt only when the count changes.
class LivesControl : public zelvo::plinth::Control {
public:
    LivesControl(const Lives& lives, const std::string& skin_prefix);
    ~LivesControl() override;

    // Advances the heart; redraws when its picture changed.
    void update(float dt);

    const zelvo::plinth::StringSpot& lives_text() const { return text_.text(); }
    const zelvo::plinth::Control& tooltip_area() const { return tooltip_area_; }

    void draw(Plinth::Graphics& g) override;

private:
    const Lives& lives_;
    std::string prefix_;
    zelvo::plinth::ImageSpot backdrop_;
    zelvo::plinth::AnimationSpot heart_;
    zelvo::plinth::Control tooltip_area_;
    NumberDisplay text_;
};

}  // namespace zelvo::kandrel
