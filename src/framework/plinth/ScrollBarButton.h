#pragma once
#include <string>

#include "engine/graphics/SharedImage.h"
#include "engine/widgets/ScrollbarWidget.h"

namespace zelvo::plinth {

class ScrollBar;

// A skinned arrow button of a scroll bar: one step per press, no repeat while held. The bar
// owns it as a child widget, and the engine's bar deletes it.
class ScrollBarButton : public Plinth::ScrollbuttonWidget {
public:
    static constexpr int kUp = 1;
    static constexpr int kDown = 2;
    // The horizontal directions step the same way as up and down.
    static constexpr int kLeft = 3;
    static constexpr int kRight = 4;

    // Images "<path>/normal", "/active" and "/selected"; without all three the engine's arrow.
    ScrollBarButton(ScrollBar& bar, int direction, const std::string& skin_path);

    void Paint(Plinth::Graphics& g) override;
    void OnMouseEntered() override;
    void OnMouseLeft() override;
    void OnPointerPress(int x, int y, int code) override;
    void OnPointerReleased(int x, int y) override;

    Plinth::MemoryImage* current_image() const { return current_; }

    class BL : public Plinth::ButtonListener {
    public:
        explicit BL(ScrollBarButton& owner) : owner_(owner) {}
        void OnButtonPressed(int id) override;
        void OnButtonHeld(int) override {}

    private:
        ScrollBarButton& owner_;
    };

private:
    void show(Plinth::MemoryImage* image);

    ScrollBar& bar_;
    Plinth::SharedImageHandle normal_;
    Plinth::SharedImageHandle active_;
    Plinth::SharedImageHandle selected_;
    Plinth::MemoryImage* current_ = nullptr;
    BL listener_;
};

}  // namespace zelvo::plinth
