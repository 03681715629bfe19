/*
 * Measures a picture and a text once, at construction, and from then on only draws them. Both
 * constructors end in layout, so a text changed later would not move the picture or resize the
 * control.
 */
#include "game/controls/ImageWithTextControl.h"

#include <algorithm>

#include "engine/graphics/Image.h"
#include "framework/plinth/TextSpot.h"

namespace zelvo::kandrel {

namespace {

// Rounds to the nearest pixel for lengths of zero or more: 25 at scale 0.5 gives 13.
int scaled(int length, float scale) { return static_cast<int>(static_cast<float>(length) * scale + 0.5f); }

}  // namespace

ImageWithTextControl::ImageWithTextControl(Plinth::Image* image, float scale,
                                           std::shared_ptr<zelvo::plinth::TextSpot> text, int gap)
    : text_(std::move(text)) {
    layout(image, scale, gap);
}

ImageWithTextControl::ImageWithTextControl(std::shared_ptr<Plinth::Image> image, float scale,
                                           std::shared_ptr<zelvo::plinth::TextSpot> text, int gap)
    : text_(std::move(text)), image_holder_(std::move(image)) {
    // The parameter has been moved from and is null by now, so the pointer must come from the
    // holder.
    layout(image_holder_.get(), scale, gap);
}

ImageWithTextControl::~ImageWithTextControl() = default;

void ImageWithTextControl::layout(Plinth::Image* image, float scale, int gap) {
    picture_.set_image(image);
    picture_.set_scale(scale);
    const zelvo::plinth::Point image_size = picture_.image_size();
    picture_.set_size(image_size.x, image_size.y);
    text_->fit_to_text();
    const zelvo::plinth::Point text_size = text_->size();

    // The lower of the two is shifted down by half the difference: a picture 30 high after
    // scaling, beside a text 50 high, gets y 10 and the text stays at 0.
    const int picture_height = scaled(image_size.y, scale);
    int picture_y = 0;
    int text_y = 0;
    if (picture_height > text_size.y)
        text_y = (picture_height - text_size.y) / 2;
    else
        picture_y = (text_size.y - picture_height) / 2;
    picture_.set_position({0, picture_y});
    const int text_x = scaled(image_size.x, scale) + gap;
    text_->set_position({text_x, text_y});
    set_size({text_x + text_size.x, std::max(picture_height, text_size.y)});
}

void ImageWithTextControl::draw(Plinth::Graphics& g) {
    picture_.draw(&g);
    text_->draw(&g);
}

}  // namespace zelvo::kandrel
