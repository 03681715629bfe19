/*
 * Picks the face to show after a change of the button's state. The base class handles the change
 * first, and the face is chosen afterwards, with pressed winning over active when a selected
 * button is activated.
 */
#include "framework/plinth/impl/FacedPushButton.h"

namespace zelvo::plinth::impl {

void FacedPushButton::on_selected() {
    BasicButton::on_selected();
    show_face(Face::kPressed);
}

void FacedPushButton::on_deselected() {
    BasicButton::on_deselected();
    show_face(is_active() ? Face::kActive : Face::kNormal);
}

void FacedPushButton::on_activated() {
    BasicButton::on_activated();
    show_face(is_selected() ? Face::kPressed : Face::kActive);
}

void FacedPushButton::on_deactivated() {
    BasicButton::on_deactivated();
    show_face(Face::kNormal);
}

}  // namespace zelvo::plinth::impl
