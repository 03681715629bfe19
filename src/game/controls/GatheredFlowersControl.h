#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/graphics/SharedImage.h"
#include "framework/plinth/Control.h"
#include "game/board/CellType.h"
#include "game/controls/GaugeDrawing.h"

namespace zelvo::kandrel {

class CellSkin;

// The gather-flowers level's counters: one gauge per flower kind still wanted, each filling
// towards the target; a kind leaves the control when its count reaches the target.
class GatheredFlowersControl : public zelvo::plinth::Control {
public:
    // Placed from the skin key; the gauges' pictures are key + "/back", "/fore" and "/fill".
    // The cell skin gives the flower pictures and must outlive the control.
    GatheredFlowersControl(const std::string& skin_key, const CellSkin& skin);
    ~GatheredFlowersControl() override;

    void set_target(int target) { target_ = target; }
    int target() const { return target_; }
    // The size a flower's picture takes in a gauge.
    zelvo::plinth::Point icon_size() const { return look_.icon_size; }
    // A slot at count 0; the n-th kind added takes the skin position key + "/p" + n.
    void add_type(CellType type);
    // False when the kind has no slot. A count that reaches the target removes the slot.
    bool add_count(CellType type, int n);
    bool is_done() const { return slots_.empty(); }
    // The kind is not wanted, or no longer.
    bool is_done_type(CellType type) const { return slots_.count(type) == 0; }
    // The middle of the kind's gauge inside the control; false when it has no slot.
    bool slot_centre(CellType type, zelvo::plinth::Point& centre) const;
    // -1 when the kind has no slot.
    int count(CellType type) const;
    // The child that shows the kind's hint; null when it has no slot.
    const zelvo::plinth::Control* tooltip_area(CellType type) const;

    void draw(Plinth::Graphics& g) override;

private:
    struct Slot {
        zelvo::plinth::Point position;
        Plinth::Image* flower = nullptr;
        int count = 0;
        std::shared_ptr<zelvo::plinth::Control> tooltip_area;
    };
    void build_tooltip(Slot& slot);
    zelvo::plinth::Point back_size() const;

    std::string key_;
    const CellSkin& skin_;
    std::map<CellType, Slot> slots_;
    int target_ = 0;
    Plinth::SharedImageHandle back_, fore_, fill_;
    GaugeLook look_;
};

}  // namespace zelvo::kandrel
