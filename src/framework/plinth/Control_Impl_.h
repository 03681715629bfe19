#pragma once
#include <memory>
#include <string>

#include "engine/widgets/Widget.h"

namespace zelvo::plinth {

class Control;

// The engine widget that gives a control its place in the widget tree, its drawing, bounds and
// visibility. It forwards the engine's paint and pointer calls to the control.
class Control_Impl_ : public Plinth::Widget {
public:
    Control_Impl_(Control& owner, std::string skin_path) : owner_(owner), skin_path_(std::move(skin_path)) {}
    ~Control_Impl_() override = default;

    void Paint(Plinth::Graphics& g) override;
    void OnMouseEntered() override;
    void OnMouseLeft() override;
    void OnPointerMove(int x, int y) override;
    void OnPointerButtonDown(int x, int y, int button, int clicks) override;
    void OnPointerButtonUp(int x, int y, int button, int clicks) override;

    Control& owner() const { return owner_; }
    const std::string& skin_path() const { return skin_path_; }
    Control* parent = nullptr;
    std::shared_ptr<Control> tooltip;

private:
    Control& owner_;
    std::string skin_path_;
};

}  // namespace zelvo::plinth
