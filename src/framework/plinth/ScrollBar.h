#pragma once
#include <memory>
#include <string>

#include "engine/graphics/SharedImage.h"
#include "engine/widgets/ScrollbarWidget.h"

namespace Plinth {
class ListWidget;
}

namespace zelvo::plinth {

class ScrollBarButton;

// A skinned vertical scroll bar that sits on a list's right edge and scrolls it. Its arrow
// buttons are its children; the engine's bar deletes them.
class ScrollBar : public Plinth::ScrollbarWidget {
public:
    // Size "<path>@dimensions"; optional "<path>/thumb@dimensions" (its height is the thumb's
    // length), thumb images "/thumb_normal", "/thumb_active", "/thumb_selected", "/background"
    // and the arrow buttons "/buttons/up" and "/buttons/down".
    explicit ScrollBar(const std::string& skin_path);
    ~ScrollBar() override;

    // Leaves the list it was on, moves to the new list's right edge and scrolls it.
    virtual void attach_to(Plinth::ListWidget* list);

    Plinth::ListWidget* list() const { return list_; }
    Plinth::MemoryImage* current_thumb() const { return thumb_current_; }

    void Paint(Plinth::Graphics& g) override;
    void PaintThumb(Plinth::Graphics& g, int x, int y, int width, int height) override;
    int GetThumbLength() override;
    void ScrollToThumbOffset(int offset) override;
    void OnPointerMove(int x, int y) override;
    void OnMouseLeft() override;
    void OnPointerReleased(int x, int y) override;
    void Tick() override;

    class SBListener : public Plinth::ScrollListener {
    public:
        void OnScrollPositionChanged(int id, double value) override;
        Plinth::ListWidget* list = nullptr;
    };

protected:
    // The bar's length and state, for a bar that lays out its own track.
    int bar_height() const { return mHeight; }
    int up_arrow_height() const { return mUpButton->mHeight; }
    // The up arrow keeps its place and width.
    void set_up_arrow_height(int height);
    double value() const { return mValue; }
    double maximum() const { return mMaximum; }
    double page_size() const { return mPageSize; }

private:
    static constexpr int kNoLength = -1;

    void leave_list();
    void replace_button(Plinth::ScrollbuttonWidget*& slot, ScrollBarButton* button);
    bool on_thumb(int x, int y);
    void show_thumb(Plinth::MemoryImage* image);

    Plinth::ListWidget* list_ = nullptr;
    Plinth::SharedImageHandle thumb_normal_;
    Plinth::SharedImageHandle thumb_active_;
    Plinth::SharedImageHandle thumb_selected_;
    Plinth::MemoryImage* thumb_current_ = nullptr;
    int thumb_length_ = kNoLength;
    Plinth::SharedImageHandle background_;
    std::shared_ptr<SBListener> listener_;
};

}  // namespace zelvo::plinth
