#pragma once
#include <string>

#include "engine/graphics/SharedImage.h"
#include "framework/plinth/BasicButton.h"

namespace zelvo::plinth {

// A button of four skin images ("/normal", "/active", "/selected", "/disabled"), each stretched
// to the button; a state whose image is missing draws nothing.
class ImagePushButton : public BasicButton {
public:
    ImagePushButton(Control& parent, const std::string& skin_path);

    Plinth::MemoryImage* current_image() const { return current_; }

    void draw(Plinth::Graphics& g) override;
    void on_selected() override;
    void on_deselected() override;
    void on_activated() override;
    void on_deactivated() override;

private:
    void show(Plinth::MemoryImage* image);

    Plinth::SharedImageHandle normal_;
    Plinth::SharedImageHandle active_;
    Plinth::SharedImageHandle selected_;
    Plinth::SharedImageHandle disabled_;
    Plinth::MemoryImage* current_ = nullptr;
};

}  // namespace zelvo::plinth
