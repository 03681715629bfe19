#pragma once
#include <array>
#include <memory>
#include <string>

#include "framework/plinth/Control.h"

namespace Plinth {
class Image;
class MemoryImage;
}  // namespace Plinth

namespace zelvo::plinth {

// Frames a content control with nine pieces cut from the skin image whose id is the skin path;
// the frame can be mirrored either way.
class Tooltip : public Control {
public:
    // Throws the resource manager's exception when the skin has no such image.
    explicit Tooltip(const std::string& skin_path);
    Tooltip(const std::string& skin_path, std::shared_ptr<Control> content);
    ~Tooltip() override;

    // The content becomes a child at the top-left padding, and the tooltip takes its size plus
    // the paddings.
    void set_content(std::shared_ptr<Control> content);
    Control* content() const { return content_.get(); }
    void flip_horizontally();
    void flip_vertically();
    bool is_flipped_horizontally() const { return flipped_h_; }
    bool is_flipped_vertically() const { return flipped_v_; }
    int padding_left() const { return padding_[kLeft]; }
    int padding_top() const { return padding_[kTop]; }
    int padding_right() const { return padding_[kRight]; }
    int padding_bottom() const { return padding_[kBottom]; }
    int border_left() const { return border_[kLeft]; }
    int border_right() const { return border_[kRight]; }
    int border_top() const { return border_[kTop]; }
    int border_bottom() const { return border_[kBottom]; }

    enum Piece {
        kTopLeft,
        kTopEdge,
        kTopRight,
        kLeftEdge,
        kCentre,
        kRightEdge,
        kBottomLeft,
        kBottomEdge,
        kBottomRight
    };
    Plinth::MemoryImage* piece(Piece p) const { return pieces_[p].get(); }

    void draw(Plinth::Graphics& g) override;

private:
    enum Side { kLeft, kTop, kRight, kBottom };
    // Cuts the pieces from the frame image, borders clamped to its size.
    void cut(Plinth::MemoryImage& frame);
    // A copy of the skin image with the current flips.
    std::unique_ptr<Plinth::MemoryImage> flipped_frame() const;

    std::string skin_path_;
    std::array<int, 4> border_{};
    std::array<int, 4> padding_{};
    std::array<std::unique_ptr<Plinth::MemoryImage>, 9> pieces_;
    std::shared_ptr<Control> content_;
    bool flipped_h_ = false;
    bool flipped_v_ = false;
};

}  // namespace zelvo::plinth
