/*
 * Draws a gauge whose fill rises with the share of done_ in total_. The setters just store values
 * and invalidate, and fill_height() works out the rows to show when draw() asks for them. The back
 * picture sets the scale for everything: its height is the full gauge and its middle is where the
 * icon goes. Without it nothing is drawn.
 */
#include "game/controls/RemoveSpecCellsProgressControl.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"

namespace zelvo::kandrel {

namespace {

// The gauge shares its pictures with the gathered flowers' gauge.
constexpr const char* kPictures = "root/gathered_flowers_control/";

Plinth::SharedImageHandle picture(const char* name) {
    return zelvo::plinth::skin()->image(std::string(kPictures) + name);
}

}  // namespace

RemoveSpecCellsProgressControl::RemoveSpecCellsProgressControl(const std::string& skin_prefix)
    : Control(skin_prefix),
      back_(picture("back")),
      fore_(picture("fore")),
      fill_(picture("fill")),
      icon_size_(zelvo::plinth::skin()->dimensions(skin_prefix + "/flower_image")) {
    if (const Plinth::MemoryImage* back = back_.GetImage()) centre_ = {back->mWidth / 2, back->mHeight / 2};
}

RemoveSpecCellsProgressControl::~RemoveSpecCellsProgressControl() = default;

void RemoveSpecCellsProgressControl::set_total(int total) {
    total_ = total;
    invalidate();
}

void RemoveSpecCellsProgressControl::set_progress(int done) {
    // The count is stored as given, even above the total; fill_height() does the limiting.
    done_ = done;
    invalidate();
}

void RemoveSpecCellsProgressControl::advance() {
    ++done_;
    invalidate();
}

void RemoveSpecCellsProgressControl::set_icon(Plinth::Image* icon) {
    // The pointer is kept and not owned, so the picture must live as long as it is set here; null
    // removes the icon.
    icon_ = icon;
    invalidate();
}

int RemoveSpecCellsProgressControl::fill_height() const {
    const Plinth::MemoryImage* back = back_.GetImage();
    if (!back) return 0;
    // Nothing to clear is all done, not a division by zero.
    const float share = total_ > 0 ? static_cast<float>(done_) / static_cast<float>(total_) : 1.0f;
    // With 3 of 8 done and a back 80 high, the share 0.375 gives 30 rows. With 10 of 8 it gives
    // 100, which the next line cuts to 80.
    const int height = static_cast<int>(share * static_cast<float>(back->mHeight) + 0.5f);
    return height < 0 ? 0 : (height > back->mHeight ? back->mHeight : height);
}

void RemoveSpecCellsProgressControl::draw(Plinth::Graphics& g) {
    Plinth::MemoryImage* back = back_.GetImage();
    if (!back) return;
    g.DrawImageAt(back, 0, 0);
    if (icon_) {
        g.DrawImageStretched(icon_, centre_.x - icon_size_.x / 2, centre_.y - icon_size_.y / 2, icon_size_.x,
                             icon_size_.y);
    }
    const int h = fill_height();
    if (Plinth::MemoryImage* fill = fill_.GetImage(); fill && h > 0)
        g.DrawImageAt(fill, 0, back->mHeight - h, Plinth::Rect(0, back->mHeight - h, back->mWidth, h));
    // The frame goes last so that it covers the edges of the icon and the fill.
    if (Plinth::MemoryImage* fore = fore_.GetImage()) g.DrawImageAt(fore, 0, 0);
}

}  // namespace zelvo::kandrel
