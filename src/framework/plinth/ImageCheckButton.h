#pragma once
#include <array>
#include <functional>
#include <string>

#include "engine/graphics/SharedImage.h"
#include "framework/plinth/BasicButton.h"

namespace zelvo::plinth {

// A two-state button of eight skin images, four per state; every release toggles it, inside the
// button or not.
class ImageCheckButton : public BasicButton {
public:
    ImageCheckButton(Control& parent, const std::string& skin_path);

    bool is_checked() const { return checked_; }
    // Nothing happens when the state is already the given one.
    void set_checked(bool checked);
    // Runs after every change of the checked state, with the new state.
    void set_on_change(std::function<void(bool)> callback) { on_change_ = std::move(callback); }
    Plinth::MemoryImage* current_image() const { return current_; }

    void draw(Plinth::Graphics& g) override;
    void on_selected() override;
    void on_deselected() override;
    void on_activated() override;
    void on_deactivated() override;

private:
    enum Face { kNormal, kActive, kSelected, kDisabled, kFaceCount };
    void choose_image();

    // Unchecked faces, then checked ones.
    std::array<Plinth::SharedImageHandle, 2 * kFaceCount> images_;
    Plinth::MemoryImage* current_ = nullptr;
    bool checked_ = false;
    std::function<void(bool)> on_change_;
};

}  // namespace zelvo::plinth
