#pragma once
#include <string>

#include "framework/plinth/ScrollBar.h"

namespace zelvo::kandrel {

// The game's scroll bar: a 20-pixel up arrow and a track that stops 12 pixels short of the
// bar's bottom.
class ScrollBarControl : public zelvo::plinth::ScrollBar {
public:
    static constexpr int kUpArrowHeight = 20;
    static constexpr int kTrackEndMargin = 12;

    explicit ScrollBarControl(const std::string& skin_path);

    void attach_to(Plinth::ListWidget* list) override;
    int GetTrackLength() override;
    int GetThumbPosition() override;
};

}  // namespace zelvo::kandrel
