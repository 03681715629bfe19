#pragma once
// A picture's letterbox in a window together with the picture column and row that each window
// column and row of it shows. The presenter draws through it and the window layer maps the pointer
// back through one built for the same sizes, so the pointer lands on the picture pixel the window
// shows under it.
#include <vector>

#include "platform/window/letterbox.h"
#include "platform/window/window.h"

namespace platform {

class LetterboxGrid {
public:
    LetterboxGrid() = default;
    LetterboxGrid(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight);

    // Whether it was built for these sizes.
    bool Fits(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight) const;
    const Letterbox& box() const { return box_; }
    // For each column and row of the letterboxed picture, the picture's column and row it shows.
    const std::vector<int>& columns() const { return columns_; }
    const std::vector<int>& rows() const { return rows_; }

    // The picture pixel under a window pixel. In the bars it lies beyond the picture's edges, one
    // picture pixel further for each scaled pixel further out; with no picture it is the window
    // pixel itself.
    IntPoint ToPicture(IntPoint window) const;

private:
    int windowWidth_ = 0, windowHeight_ = 0;
    int pictureWidth_ = 0, pictureHeight_ = 0;
    Letterbox box_;
    std::vector<int> columns_, rows_;
};

}  // namespace platform
