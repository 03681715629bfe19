#include "game/controls/ScrollBarControl.h"

namespace zelvo::kandrel {

ScrollBarControl::ScrollBarControl(const std::string& skin_path) : ScrollBar(skin_path) {}

void ScrollBarControl::attach_to(Plinth::ListWidget* list) {
    ScrollBar::attach_to(list);
    set_up_arrow_height(kUpArrowHeight);
}

int ScrollBarControl::GetTrackLength() { return bar_height() - up_arrow_height() - kTrackEndMargin; }

int ScrollBarControl::GetThumbPosition() {
    const int start = up_arrow_height();
    // A page that covers the whole range leaves the thumb nowhere to travel (and nothing to
    // divide by).
    if (page_size() >= maximum()) return start;
    const double travel = GetTrackLength() - GetThumbLength();
    return static_cast<int>(travel * value() / (maximum() - page_size()) + 0.5) + start;
}

}  // namespace zelvo::kandrel
