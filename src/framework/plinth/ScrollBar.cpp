/*
 * Puts skin images over the engine's scroll bar and ties the bar to one list at a time. The
 * constructor sizes the bar, swaps in its own arrow buttons and loads the images; attach_to then
 * links bar and list to each other. A change of value goes from the engine to the shared listener
 * and on to the list. Pointer events and Tick choose the thumb image, which PaintThumb draws.
 * Where an image is absent, drawing falls back to the engine.
 */
#include "framework/plinth/ScrollBar.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/widgets/ListWidget.h"
#include "framework/plinth/ScrollBarButton.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/impl/SkinnedWidget.h"

namespace zelvo::plinth {

ScrollBar::ScrollBar(const std::string& skin_path)
    : Plinth::ScrollbarWidget(0, nullptr), listener_(std::make_shared<SBListener>()) {
    mScrollListener = listener_.get();
    const Skin& s = impl::required_skin();
    const Point size = s.dimensions(skin_path);
    SetBounds(0, 0, size.x, size.y);
    if (s.has_attribute(skin_path + "/thumb", "dimensions"))
        thumb_length_ = s.dimensions(skin_path + "/thumb").y;
    replace_button(mUpButton, new ScrollBarButton(*this, ScrollBarButton::kUp, skin_path + "/buttons/up"));
    replace_button(mDownButton,
                   new ScrollBarButton(*this, ScrollBarButton::kDown, skin_path + "/buttons/down"));
    try {
        thumb_normal_ = s.image(skin_path + "/thumb_normal");
        thumb_active_ = s.image(skin_path + "/thumb_active");
        thumb_selected_ = s.image(skin_path + "/thumb_selected");
        // Set only after all three loads succeed, so one missing image leaves the pointer null
        // here and PaintThumb uses the engine's thumb.
        thumb_current_ = thumb_normal_.GetImage();
    } catch (const std::exception&) {
        // The engine's thumb is painted until a pointer move picks an image.
    }
    try {
        background_ = s.image(skin_path + "/background");
    } catch (const std::exception&) {
        // The engine's track is painted.
    }
}

// The engine's own arrow button would only sit unseen at a zero size: it goes at once, so
// every child the engine deletes at the end is one of ours.
void ScrollBar::replace_button(Plinth::ScrollbuttonWidget*& slot, ScrollBarButton* button) {
    Plinth::ScrollbuttonWidget* own = slot;
    // The new button attached itself to the bar in its constructor, so only the slot changes here.
    // The slot is switched before the delete so that it never points at a freed button.
    slot = button;
    DetachChild(own);
    delete own;
}

ScrollBar::~ScrollBar() {
    // Must come before the listener is released, because leave_list clears the listener's list.
    // The engine's pointer is then cleared so the base destructor does not see a freed listener.
    leave_list();
    mScrollListener = nullptr;
    listener_.reset();
}

void ScrollBar::leave_list() {
    if (!list_) return;
    list_->DetachChild(this);
    // The list may have been given another bar since, and that one must stay in place.
    if (list_->mScrollbar == this) list_->mScrollbar = nullptr;
    list_ = nullptr;
    listener_->list = nullptr;
}

void ScrollBar::attach_to(Plinth::ListWidget* list) {
    if (list_ != list) leave_list();
    // The list must not be null. A list 300 wide and a bar 16 wide put the bar at x 284; the bar
    // keeps its own height. Line count and page size are copied once, at this moment.
    ResizeScrollbar(list->mWidth - mWidth, 0, mWidth, mHeight);
    SetMaximum(list->GetLineCount());
    SetPageSize(list->mPageSize);
    list->mScrollbar = this;
    // Connected after the range is set: on a move to another list, a value change made by the
    // calls above finds no list to scroll.
    listener_->list = list;
    list_ = list;
    list->AttachChild(this);
}

void ScrollBar::set_up_arrow_height(int height) {
    mUpButton->SetBounds(mUpButton->mX, mUpButton->mY, mUpButton->mWidth, height);
}

void ScrollBar::Paint(Plinth::Graphics& g) {
    Plinth::MemoryImage* background = background_.GetImage();
    if (!background) {
        Plinth::ScrollbarWidget::Paint(g);
        return;
    }
    // The engine's Paint is skipped on this path, so the thumb has to be drawn here, after the
    // track that would otherwise cover it.
    g.DrawImageAt(background, 0, 0);
    PaintThumb(g, 0, GetThumbPosition(), mWidth, GetThumbLength());
}

void ScrollBar::PaintThumb(Plinth::Graphics& g, int x, int y, int width, int height) {
    if (thumb_current_)
        g.DrawImageAt(thumb_current_, x, y);
    else
        Plinth::ScrollbarWidget::PaintThumb(g, x, y, width, height);
}

int ScrollBar::GetThumbLength() {
    return thumb_length_ != kNoLength ? thumb_length_ : Plinth::ScrollbarWidget::GetThumbLength();
}

void ScrollBar::ScrollToThumbOffset(int offset) {
    // With an up arrow 20 high, an offset of 50 reaches the engine as 30.
    Plinth::ScrollbarWidget::ScrollToThumbOffset(offset - mUpButton->mHeight);
}

// Measured with the configured length only, so without one the thumb is never hovered.
bool ScrollBar::on_thumb(int x, int y) {
    const int p = GetThumbPosition();
    // The far edges are excluded: position 20 and length 30 cover y 20 to 49. The unset length of
    // -1 makes the range empty.
    return 0 <= x && x < mWidth && p <= y && y < p + thumb_length_;
}

void ScrollBar::show_thumb(Plinth::MemoryImage* image) {
    // Tick asks for the same image again and again during a drag; this test keeps that from
    // causing a repaint each time.
    if (image == thumb_current_) return;
    thumb_current_ = image;
    InvalidateFully();
}

void ScrollBar::OnPointerMove(int x, int y) {
    Plinth::ScrollbarWidget::OnPointerMove(x, y);
    show_thumb(on_thumb(x, y) ? thumb_active_.GetImage() : thumb_normal_.GetImage());
}

void ScrollBar::OnMouseLeft() {
    Plinth::ScrollbarWidget::OnMouseLeft();
    show_thumb(thumb_normal_.GetImage());
}

void ScrollBar::OnPointerReleased(int x, int y) {
    Plinth::ScrollbarWidget::OnPointerReleased(x, y);
    show_thumb(on_thumb(x, y) ? thumb_active_.GetImage() : thumb_normal_.GetImage());
}

void ScrollBar::Tick() {
    Plinth::ScrollbarWidget::Tick();
    // Pointer moves pick the active or normal image, so the selected one is put back on each tick
    // while the drag lasts.
    if (thumb_length_ != kNoLength && mDragging) show_thumb(thumb_selected_.GetImage());
}

void ScrollBar::SBListener::OnScrollPositionChanged(int id, double value) {
    if (list) list->OnScrollPositionChanged(id, value);
}

}  // namespace zelvo::plinth
