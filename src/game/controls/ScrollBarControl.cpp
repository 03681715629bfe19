#include "game/controls/ScrollBarControl.h"

namespace zelvo::kandrel {

ScrollBarControl::ScrollBarControl(const std::string& skin_path) : ScrollBar(skin_path) {}

void ScrollBarControl::attach_to(Plinth::ListWidget* list) {
    ScrollBar::attach_to(list);
    mUpButton->SetBounds(mUpButton->mX, mUpButton->mY, mUpButton->mWidth, kUpArrowHeight);
}

int ScrollBarControl::GetTrackLength() { return mHeight - mUpButton->mHeight - kTrackEndMargin; }

int ScrollBarControl::GetThumbPosition() {
    const int start = mUpButton->mHeight;
    // A page that covers the whole range leaves the thumb nowhere to travel (and nothing to
    // divide by).
    if (mPageSize >= mMaximum) return start;
    const double travel = GetTrackLength() - GetThumbLength();
    return static_cast<int>(travel * mValue / (mMaximum - mPageSize) + 0.5) + start;
}

}  // namespace zelvo::kandrel
