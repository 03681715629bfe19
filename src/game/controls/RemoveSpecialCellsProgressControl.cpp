/*
 * Keeps the state of a progress gauge and leaves the arithmetic and the painting to shared gauge
 * functions. The setters store counts and the icon and invalidate the control; draw() then gathers
 * the pictures, the icon and the fill height for one call. The back picture is the reference for
 * both the height and the centre, so it is tested before use.
 */
#include "game/controls/RemoveSpecialCellsProgressControl.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/ImageSize.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/controls/GaugeDrawing.h"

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
    if (const Plinth::MemoryImage* back = back_.GetImage()) {
        const zelvo::plinth::Point size = zelvo::plinth::image_size(back);
        centre_ = {size.x / 2, size.y / 2};
    }
}

RemoveSpecCellsProgressControl::~RemoveSpecCellsProgressControl() = default;

void RemoveSpecCellsProgressControl::set_total(int total) {
    // The count done is not reset, so a caller starting anew must also call set_progress().
    total_ = total;
    invalidate();
}

void RemoveSpecCellsProgressControl::set_progress(int done) {
    done_ = done;
    invalidate();
}

void RemoveSpecCellsProgressControl::advance() {
    ++done_;
    invalidate();
}

void RemoveSpecCellsProgressControl::set_icon(Plinth::Image* icon) {
    // Only the pointer is stored, so the caller keeps the picture alive; it is null until this is
    // called.
    icon_ = icon;
    invalidate();
}

int RemoveSpecCellsProgressControl::fill_height() const {
    const Plinth::MemoryImage* back = back_.GetImage();
    // Without a back picture there is no height to take a share of, so the result is 0 whatever
    // the counts are.
    return back ? gauge_fill_height(zelvo::plinth::image_size(back).y, done_, total_) : 0;
}

void RemoveSpecCellsProgressControl::draw(Plinth::Graphics& g) {
    if (!back_.GetImage()) return;
    // The origin is zero because the gauge fills this control from its own top left corner.
    draw_gauge(g, {back_.GetImage(), fore_.GetImage(), fill_.GetImage(), icon_size_}, icon_, {0, 0},
               fill_height());
}

}  // namespace zelvo::kandrel
