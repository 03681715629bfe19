/*
 * Draws a resizable frame by cutting a skin image into nine pieces, so that corners keep their
 * size while edges and centre stretch. The constructor reads borders and padding, then
 * flipped_frame makes a pixel copy of the skin image and cut divides it. A flip swaps the matching
 * borders and padding and cuts again from the skin image. set_content attaches a control inside
 * the padding and sizes the tooltip around it. The skin must be loaded before construction.
 */
#include "framework/plinth/Tooltip.h"

#include <algorithm>
#include <utility>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/widgets/WidgetManager.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"

namespace zelvo::plinth {

namespace {

// Indexed by side, so the order has to match kLeft to kBottom.
const char* const kSides[] = {"left", "top", "right", "bottom"};

// A new image holding the rectangle of the source, copied unscaled.
std::unique_ptr<Plinth::MemoryImage> copy_rect(Plinth::MemoryImage& source, int x, int y, int w, int h) {
    auto piece = std::make_unique<Plinth::MemoryImage>();
    w = std::max(w, 0);
    h = std::max(h, 0);
    piece->Allocate(w, h);
    const uint32_t* from = source.GetPixels();
    uint32_t* to = piece->GetPixels();
    if (from && to) {
        for (int row = 0; row < h; ++row)
            std::copy_n(from + static_cast<size_t>(y + row) * source.mWidth + x, w,
                        to + static_cast<size_t>(row) * w);
        piece->NotePixelsChanged();
    }
    return piece;
}

void mirror_rows(Plinth::MemoryImage& image) {
    uint32_t* p = image.GetPixels();
    const int w = image.mWidth;
    // Swaps inwards from both ends: with 5 rows, 0 trades with 4 and 1 with 3, and row 2 stays.
    for (int top = 0, bottom = image.mHeight - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(p + static_cast<size_t>(top) * w, p + static_cast<size_t>(top + 1) * w,
                         p + static_cast<size_t>(bottom) * w);
}

void mirror_columns(Plinth::MemoryImage& image) {
    uint32_t* p = image.GetPixels();
    for (int row = 0; row < image.mHeight; ++row)
        std::reverse(p + static_cast<size_t>(row) * image.mWidth,
                     p + static_cast<size_t>(row + 1) * image.mWidth);
}

}  // namespace

Tooltip::Tooltip(const std::string& skin_path) : skin_path_(skin_path) {
    Skin* s = skin();
    for (int side = kLeft; side <= kBottom; ++side) {
        border_[side] = s->get_int(skin_path + "/border", kSides[side]);
        // Padding left out of the skin takes the border's width on that side.
        padding_[side] = s->has_attribute(skin_path + "/padding", kSides[side])
                             ? s->get_int(skin_path + "/padding", kSides[side])
                             : border_[side];
    }
    std::unique_ptr<Plinth::MemoryImage> frame = flipped_frame();
    cut(*frame);
    widget().mSeeThrough = true;
}

Tooltip::Tooltip(const std::string& skin_path, std::shared_ptr<Control> content) : Tooltip(skin_path) {
    set_content(std::move(content));
}

Tooltip::~Tooltip() {
    Plinth::Widget& w = widget();
    // The manager must not keep a popup that is being destroyed, and another widget's popup is
    // left open.
    if (w.mManager && w.mManager->mPopupWidget == &w) w.mManager->ClosePopupWidget();
    // The content is shared and can outlive the tooltip, so it must not stay attached.
    if (content_) content_->detach();
}

std::unique_ptr<Plinth::MemoryImage> Tooltip::flipped_frame() const {
    Plinth::MemoryImage* source = skin()->image(skin_path_).GetImage();
    // The mirroring is done in place, so it needs a copy to leave the skin's image as it was.
    auto copy = copy_rect(*source, 0, 0, source->mWidth, source->mHeight);
    if (flipped_v_) mirror_rows(*copy);
    if (flipped_h_) mirror_columns(*copy);
    copy->NotePixelsChanged();
    return copy;
}

void Tooltip::cut(Plinth::MemoryImage& frame) {
    const int W = frame.mWidth;
    const int H = frame.mHeight;
    // Borders wider than the frame would read outside it.
    const int L = std::clamp(border_[kLeft], 0, W);
    // The right border gets only what the left leaves: a frame 30 wide with borders of 20 gives L
    // 20, R 10 and a middle of 0.
    const int R = std::clamp(border_[kRight], 0, W - L);
    const int T = std::clamp(border_[kTop], 0, H);
    const int B = std::clamp(border_[kBottom], 0, H - T);
    const int mw = W - L - R;
    const int mh = H - T - B;
    pieces_[kTopLeft] = copy_rect(frame, 0, 0, L, T);
    pieces_[kTopEdge] = copy_rect(frame, L, 0, mw, T);
    pieces_[kTopRight] = copy_rect(frame, W - R, 0, R, T);
    pieces_[kLeftEdge] = copy_rect(frame, 0, T, L, mh);
    pieces_[kCentre] = copy_rect(frame, L, T, mw, mh);
    pieces_[kRightEdge] = copy_rect(frame, W - R, T, R, mh);
    pieces_[kBottomLeft] = copy_rect(frame, 0, H - B, L, B);
    pieces_[kBottomEdge] = copy_rect(frame, L, H - B, mw, B);
    pieces_[kBottomRight] = copy_rect(frame, W - R, H - B, R, B);
}

void Tooltip::set_content(std::shared_ptr<Control> content) {
    // The same control passed again stays attached, as happens at each TextTooltip layout.
    if (content_ && content_ != content) content_->detach();
    content_ = std::move(content);
    // Null removes the content but leaves the tooltip's size.
    if (!content_) return;
    add_child(*content_);
    content_->set_position({padding_[kLeft], padding_[kTop]});
    set_size({padding_[kLeft] + padding_[kRight] + content_->size().x,
              padding_[kTop] + padding_[kBottom] + content_->size().y});
}

void Tooltip::flip_horizontally() {
    std::swap(padding_[kLeft], padding_[kRight]);
    // cut reads border_, so the swap has to come before it.
    std::swap(border_[kLeft], border_[kRight]);
    flipped_h_ = !flipped_h_;
    cut(*flipped_frame());
}

void Tooltip::flip_vertically() {
    std::swap(padding_[kTop], padding_[kBottom]);
    std::swap(border_[kTop], border_[kBottom]);
    flipped_v_ = !flipped_v_;
    cut(*flipped_frame());
}

void Tooltip::draw(Plinth::Graphics& g) {
    const int w = size().x;
    const int h = size().y;
    const int L = border_[kLeft], T = border_[kTop], R = border_[kRight], B = border_[kBottom];
    // Cut pieces can be narrower than the borders after clamping, so the corners are placed by
    // their real size.
    const int right_w = pieces_[kTopRight]->mWidth;
    const int bottom_h = pieces_[kBottomLeft]->mHeight;
    g.DrawImageAt(pieces_[kTopLeft].get(), 0, 0);
    g.DrawImageAt(pieces_[kTopRight].get(), w - right_w, 0);
    g.DrawImageAt(pieces_[kBottomLeft].get(), 0, h - bottom_h);
    g.DrawImageAt(pieces_[kBottomRight].get(), w - right_w, h - bottom_h);
    g.DrawImageStretched(pieces_[kLeftEdge].get(), 0, T, L, h - B - T);
    g.DrawImageStretched(pieces_[kTopEdge].get(), L, 0, w - R - L, T);
    g.DrawImageStretched(pieces_[kRightEdge].get(), w - R, T, R, h - B - T);
    g.DrawImageStretched(pieces_[kBottomEdge].get(), L, h - B, w - R - L, B);
    // At 200 by 80 with borders of 10, the centre covers 180 by 60 from (10, 10).
    g.DrawImageStretched(pieces_[kCentre].get(), L, T, w - R - L, h - B - T);
}

}  // namespace zelvo::plinth
