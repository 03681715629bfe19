#pragma once
#include <functional>
#include <string>

#include "engine/graphics/SharedImage.h"
#include "engine/widgets/EditWidget.h"

namespace zelvo::plinth {

// A skinned horizontal slider that reports its value in whole percent.
class Slidebar : public Plinth::Slider {
public:
    // Needs the image "<path>/thumb"; "<path>/track" is optional.
    Slidebar(Plinth::WidgetContainer* parent, const std::string& skin_path);
    ~Slidebar() override;

    // Every change of the value, truncated to whole percent.
    void set_on_change(std::function<void(int)> callback) { on_change_ = std::move(callback); }
    void set_value_percent(int percent);
    int value_percent() const;

    void changed(double value);
    const std::string& skin_path() const { return skin_path_; }

private:
    struct Images {
        Plinth::SharedImageHandle thumb;
        Plinth::SharedImageHandle track;
    };
    static Images images_of(const std::string& skin_path);
    Slidebar(Plinth::WidgetContainer* parent, const std::string& skin_path, const Images& images);

    std::string skin_path_;
    Images images_;
    std::function<void(int)> on_change_;
    Plinth::WidgetContainer* parent_;
};

namespace impl {

class Listener : public Plinth::SliderListener {
public:
    void OnSliderValueChanged(int id, double value) override;
};

}  // namespace impl

}  // namespace zelvo::plinth
