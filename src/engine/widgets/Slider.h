/*
 * Declares a draggable slider that reports its value to a listener.
 */
#pragma once
#include "engine/widgets/Widget.h"

namespace Plinth {

class Image;

class SliderListener {
public:
    virtual ~SliderListener() = default;
    virtual void OnSliderValueChanged(int id, double value) = 0;
};

// A horizontal slider from a three-cell track image and a thumb image; value 0 to 1.
class Slider : public Widget {
public:
    // Not owned; null means no reports.
    SliderListener* mListener;
    double mValue = 0;
    int mId;
    // The images are not owned and have to outlive the slider; a null one is not drawn.
    Image* mTrackImage;
    Image* mThumbImage;
    bool mDragging = false;
    // Pointer x minus thumb x at the press, so the thumb does not jump to the pointer.
    int mDragOffset = 0;

    Slider(Image* trackImage, Image* thumbImage, int id, SliderListener* listener);

    void Paint(Graphics& g) override;
    void OnMouseLeft() override;
    void OnPointerMove(int x, int y) override;
    void OnPointerPress(int x, int y, int code) override;
    void OnPointerReleased(int x, int y) override;
    void OnPointerDrag(int x, int y) override;
    virtual void SetValue(double value);

    int ThumbX() const;

private:
    int ThumbWidth() const;
    bool OnThumb(int x) const;
};

}  // namespace Plinth
