#pragma once
#include <string>

#include "framework/plinth/BasicButton.h"

namespace zelvo::plinth::impl {

// The face choice the text and image push buttons share: pressed while selected, active while
// hovered, normal otherwise.
class FacedPushButton : public BasicButton {
public:
    using BasicButton::BasicButton;

    void on_selected() override;
    void on_deselected() override;
    void on_activated() override;
    void on_deactivated() override;

protected:
    enum class Face { kNormal, kActive, kPressed };
    virtual void show_face(Face face) = 0;
};

}  // namespace zelvo::plinth::impl
