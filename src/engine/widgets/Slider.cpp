/*
 * Lets the user drag a thumb along a track and reports the position as a value from 0 to 1. A
 * press on the thumb stores where it was gripped, drag events turn the pointer position into a
 * value, and release ends the drag with a final report. Painting and hit testing both take the
 * thumb's place from ThumbX.
 */
#include "engine/widgets/Slider.h"

#include <algorithm>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"

namespace Plinth {

Slider::Slider(Image* trackImage, Image* thumbImage, int id, SliderListener* listener)
    : mListener(listener), mId(id), mTrackImage(trackImage), mThumbImage(thumbImage) {}

int Slider::ThumbWidth() const { return mThumbImage ? mThumbImage->GetWidth() : 0; }

int Slider::ThumbX() const { return int((mWidth - ThumbWidth()) * mValue); }

bool Slider::OnThumb(int x) const { return x >= ThumbX() && x < ThumbX() + ThumbWidth(); }

// Neither clamps nor notifies, so the caller must pass 0 to 1.
void Slider::SetValue(double value) {
    mValue = value;
    InvalidateFully();
}

void Slider::OnPointerPress(int x, int y, int code) {
    Widget::OnPointerPress(x, y, code);
    if (!OnThumb(x)) return;
    SelectCursor(2);
    mDragging = true;
    mDragOffset = x - ThumbX();
}

void Slider::OnPointerMove(int x, int y) {
    (void)y;
    SelectCursor(OnThumb(x) ? 2 : 0);
}

void Slider::OnPointerDrag(int x, int y) {
    (void)y;
    if (!mDragging) return;
    // With width 200, thumb 20 and a grip 5 pixels in, x 140 gives 135 / 180 = 0.75.
    int travel = mWidth - ThumbWidth();
    // No travel (a thumb as wide as the slider): the value stays at the start.
    double v = travel > 0 ? double(x - mDragOffset) / travel : 0.0;
    v = std::clamp(v, 0.0, 1.0);
    if (v == mValue) return;
    mValue = v;
    if (mListener) mListener->OnSliderValueChanged(mId, mValue);
    InvalidateFully();
}

void Slider::OnPointerReleased(int x, int y) {
    (void)x, (void)y;
    mDragging = false;
    SelectCursor(0);
    // Sent on release even if the value did not change.
    if (mListener) mListener->OnSliderValueChanged(mId, mValue);
}

void Slider::OnMouseLeft() {
    if (!mDragging) SelectCursor(0);
}

void Slider::Paint(Graphics& g) {
    if (mTrackImage) {
        int cell = mTrackImage->GetWidth() / 3;
        int th = mTrackImage->GetHeight();
        int y = (mHeight - th) / 2;
        g.DrawImageAt(mTrackImage, 0, y, Rect(0, 0, cell, th));
        // A track narrower than three pixels has no cells to tile.
        if (cell > 0) {
            Graphics middle(g);
            middle.ClipTo(cell, y, mWidth - 2 * cell, th);
            // Enough tiles to reach the right cell: width 100 and cell 30 give 2, at 30 and 60;
            // the clip cuts the second at 70.
            int count = (mWidth - cell - 1) / cell;
            for (int i = 1; i <= count; ++i)
                middle.DrawImageAt(mTrackImage, i * cell, y, Rect(cell, 0, cell, th));
        }
        g.DrawImageAt(mTrackImage, mWidth - cell, y, Rect(2 * cell, 0, cell, th));
    }
    if (mThumbImage) g.DrawImageAt(mThumbImage, ThumbX(), (mHeight - mThumbImage->GetHeight()) / 2);
}

}  // namespace Plinth
