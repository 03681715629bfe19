#pragma once
#include <string>

#include "engine/graphics/SharedImage.h"
#include "framework/plinth/impl/FacedPushButton.h"

namespace zelvo::plinth {

// A button of four skin images ("/normal", "/active", "/selected", "/disabled"), each stretched
// to the button; a state whose image is missing draws nothing.
class ImagePushButton : public impl::FacedPushButton {
public:
    ImagePushButton(Control& parent, const std::string& skin_path);

    Plinth::MemoryImage* current_image() const { return current_; }

    void draw(Plinth::Graphics& g) override;

private:
    void show_face(Face face) override;

    Plinth::SharedImageHandle normal_;
    Plinth::SharedImageHandle active_;
    Plinth::SharedImageHandle selected_;
    Plinth::SharedImageHandle disabled_;
    Plinth::MemoryImage* current_ = nullptr;
};

}  // namespace zelvo::plinth
