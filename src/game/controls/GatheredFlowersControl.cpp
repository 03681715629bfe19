/*
 * Tracks how many flowers of each wanted kind have been gathered and draws one gauge per kind
 * still open. Each kind has a slot with its place, picture, count and tooltip area; adding flowers
 * refreshes the hint until the target is reached, when the slot is erased. A missing slot
 * therefore means a kind that is finished or was never wanted, and the queries report both alike.
 */
#include "game/controls/GatheredFlowersControl.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/ImageSize.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/Tooltip.h"
#include "game/board/CellSkin.h"
#include "game/controls/HintTooltip.h"
#include "zelvo/text_template.h"

namespace zelvo::kandrel {

namespace {

constexpr float kHintPictureScale = 0.75f;

}  // namespace

GatheredFlowersControl::GatheredFlowersControl(const std::string& skin_key, const CellSkin& skin)
    : Control(skin_key), key_(skin_key), skin_(skin) {
    zelvo::plinth::Skin* looks = zelvo::plinth::skin();
    back_ = looks->image(skin_key + "/back");
    fore_ = looks->image(skin_key + "/fore");
    fill_ = looks->image(skin_key + "/fill");
    // Plain pointers taken from the handles, which stay as members beside them.
    look_ = {back_.GetImage(), fore_.GetImage(), fill_.GetImage(),
             looks->dimensions(skin_key + "/flower_image")};
}

GatheredFlowersControl::~GatheredFlowersControl() = default;

zelvo::plinth::Point GatheredFlowersControl::back_size() const {
    return zelvo::plinth::image_size(look_.back);
}

void GatheredFlowersControl::add_type(CellType type) {
    // Adding a kind again replaces its slot with a fresh one, so its count restarts at zero.
    Slot& slot = slots_.insert_or_assign(type, Slot{}).first->second;
    // Places follow the slots held, so a kind already done when the level goes on leaves no gap.
    slot.position = zelvo::plinth::skin()->position(key_ + "/p" + std::to_string(slots_.size() - 1));
    slot.flower = skin_.flower_image(type, state_normal);
    build_tooltip(slot);
    invalidate();
}

bool GatheredFlowersControl::add_count(CellType type, int n) {
    auto found = slots_.find(type);
    // False tells the caller that this kind is not being gathered; the addition that completes a
    // slot still returns true.
    if (found == slots_.end()) return false;
    invalidate();
    Slot& slot = found->second;
    slot.count += n;
    // With a target of 10 and 8 gathered, adding 2 erases the slot along with its hold on the
    // tooltip area. The other slots keep their places, since positions are fixed when a kind is
    // added.
    if (slot.count < target_)
        build_tooltip(slot);
    else
        slots_.erase(found);
    return true;
}

bool GatheredFlowersControl::slot_centre(CellType type, zelvo::plinth::Point& centre) const {
    auto found = slots_.find(type);
    if (found == slots_.end()) return false;
    const zelvo::plinth::Point half{back_size().x / 2, back_size().y / 2};
    centre = {found->second.position.x + half.x, found->second.position.y + half.y};
    return true;
}

int GatheredFlowersControl::count(CellType type) const {
    auto found = slots_.find(type);
    // A result of -1 marks a kind without a slot, as distinct from 0 for one not yet started.
    return found == slots_.end() ? -1 : found->second.count;
}

const zelvo::plinth::Control* GatheredFlowersControl::tooltip_area(CellType type) const {
    auto found = slots_.find(type);
    return found == slots_.end() ? nullptr : found->second.tooltip_area.get();
}

void GatheredFlowersControl::build_tooltip(Slot& slot) {
    // The area is created once, at the slot's place, so the position must be set before the first
    // call; later calls replace only its tooltip.
    if (!slot.tooltip_area) {
        slot.tooltip_area = std::make_shared<zelvo::plinth::Control>(*this, "");
        slot.tooltip_area->set_position(slot.position);
        slot.tooltip_area->set_size(back_size());
    }
    zelvo::TextTemplate values;
    values.set_number("%gathered%", slot.count);
    values.set_number("%max%", target_);
    slot.tooltip_area->set_tooltip(
        make_picture_hint(slot.flower, kHintPictureScale,
                          zelvo::plinth::skin()->format_text("root/tooltips/@gather_flowers_hint", values)));
}

void GatheredFlowersControl::draw(Plinth::Graphics& g) {
    // The fill height is worked out from the count at each draw, so a changed count needs just a
    // repaint.
    for (const auto& [type, slot] : slots_)
        draw_gauge(g, look_, slot.flower, slot.position,
                   gauge_fill_height(back_size().y, slot.count, target_));
}

}  // namespace zelvo::kandrel
