/*
 * Drives the three buyer places and decides when the roll is done. Each update ticks the places
 * and sends buyers to those whose wait has run out, while the combs manager has room and budget.
 * Once buyers, orders and flying coins are gone, a fade replaces the ticking and ends by setting
 * finished_. count_ rises on arrival and falls on delivery, so a buyer holding coins no longer
 * counts.
 */
#include "game/controls/BouquetsControl.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/board/CellGenerator.h"
#include "game/board/Comb.h"
#include "game/board/CombsManager.h"
#include "game/board/animations/GetGoldEffectController.h"
#include "game/controls/BouquetsBuyer.h"
#include "game/controls/BuyerPictures.h"
#include "game/controls/PlayedLevel.h"
#include "game/session/Game.h"

namespace zelvo::kandrel {

namespace {

constexpr int kOpaque = 255;

}  // namespace

BouquetsControl::BouquetsControl(const std::string& skin_key, PlayedLevel& level,
                                 GetGoldEffectController* gold)
    : Control(skin_key),
      level_(level),
      gold_(gold),
      probabilities_(level.game().holder()),
      roll_(zelvo::plinth::skin()->image(skin_key + "/roll")),
      picture_count_(count_buyer_pictures()) {
    level.generator().types(kinds_);
    buyer_pictures_in_use().clear();
    // Skin keys count from 1, buyer_1 to buyer_3. Each Buyer refers to probabilities_ and kinds_,
    // which are declared before places_ and so are destroyed after it.
    for (int n = 1; n <= kPlaces; ++n) {
        places_.push_back(std::make_shared<Buyer>(*this, skin_key + "/buyer_" + std::to_string(n), level,
                                                  probabilities_, kinds_, gold));
    }
}

BouquetsControl::~BouquetsControl() = default;

void BouquetsControl::update(float dt) {
    if (finishing_) {
        invalidate();
        // alpha_ loses dt at each step, so the fade from 1 to 0 takes one second.
        alpha_ -= dt;
        if (alpha_ <= 0) {
            alpha_ = 0;
            finished_ = true;
        }
        return;
    }
    const CombsManager& combs = level_.combs_manager();
    bool showed_buyer = false;
    // count_ grows inside the loop, so the budget also binds later places in the same pass: with a
    // budget of 1 and count_ at 0, only one place gets a buyer.
    for (const std::shared_ptr<Buyer>& place : places_) {
        place->tick(dt);
        if (place->has_buyer()) {
            showed_buyer = true;
        } else if (place->arrival_wait() <= 0 && combs.has_free_place() && count_ < combs.budget()) {
            // A skin without buyer pictures gets no buyers rather than a buyer nobody sees.
            const std::string picture = pick_buyer_picture(picture_count_);
            // The arrival wait stays spent, so the place tries again at the next step.
            if (picture.empty()) continue;
            ++count_;
            place->arrive(picture);
        }
    }
    // A buyer who arrived in this pass isn't in showed_buyer, but he needed a free place, and the
    // end needs there to be none.
    if (!showed_buyer && !combs.has_free_place() && gold_idle() && combs.is_empty()) finishing_ = true;
}

bool BouquetsControl::gold_idle() const { return !gold_ || gold_->flight_count() == 0; }

// Starts the fade at once, even with combs on order or coins in flight. The lookups below then
// find no place.
void BouquetsControl::leave() {
    places_.clear();
    finishing_ = true;
}

// Compares pointers, so only the very comb a place ordered matches. Without the null check, a null
// comb would match the first place that has no order.
BouquetsControl::Buyer* BouquetsControl::place_of(const std::shared_ptr<Comb>& comb) const {
    if (!comb) return nullptr;
    for (const std::shared_ptr<Buyer>& place : places_) {
        if (place->order() == comb) return place.get();
    }
    return nullptr;
}

zelvo::plinth::Point BouquetsControl::buyer_point(const std::shared_ptr<Comb>& comb) const {
    const Buyer* place = place_of(comb);
    if (!place) return {0, 0};
    const zelvo::plinth::Point at = place->absolute_position();
    const zelvo::plinth::Point size = place->size();
    return {at.x + size.x / 2, at.y + size.y / 2};
}

// A comb that no place ordered, as after leave(), changes nothing, not even count_.
void BouquetsControl::deliver(const std::shared_ptr<Comb>& comb) {
    Buyer* place = place_of(comb);
    if (!place) return;
    place->receive(comb->price());
    --count_;
}

std::vector<BuyerRecord> BouquetsControl::save() const {
    std::vector<BuyerRecord> records;
    for (const std::shared_ptr<Buyer>& place : places_) records.push_back(place->record());
    return records;
}

void BouquetsControl::restore(const std::vector<BuyerRecord>& records) {
    for (size_t i = 0; i < places_.size() && i < records.size(); ++i) places_[i]->restore(records[i]);
    // The count isn't saved but worked out again: places with a comb on order, a buyer yet to
    // order and a buyer holding coins give 2, as the last is already served.
    count_ = 0;
    for (const std::shared_ptr<Buyer>& place : places_) {
        if (place->order() || (place->has_buyer() && place->coins() == 0)) ++count_;
    }
}

bool BouquetsControl::has_buyer() const {
    for (const std::shared_ptr<Buyer>& place : places_) {
        if (place->has_buyer()) return true;
    }
    return false;
}

// After leave() there are no places, and the answer is true.
bool BouquetsControl::all_buyers_present() const {
    for (const std::shared_ptr<Buyer>& place : places_) {
        if (!place->has_buyer()) return false;
    }
    return true;
}

bool BouquetsControl::find_ordering_buyer(BuyerView& out) const {
    for (const std::shared_ptr<Buyer>& place : places_) {
        if (!place->order()) continue;
        out = place->view();
        return true;
    }
    return false;
}

bool BouquetsControl::find_buyer_of(const std::shared_ptr<Comb>& comb, BuyerView& out) const {
    const Buyer* place = place_of(comb);
    if (!place) return false;
    out = place->view();
    return true;
}

bool BouquetsControl::find_paid_buyer(BuyerView& out) const {
    for (const std::shared_ptr<Buyer>& place : places_) {
        if (place->coins() <= 0) continue;
        out = place->view();
        return true;
    }
    return false;
}

bool BouquetsControl::click_at(zelvo::plinth::Point point, BuyerView& out) {
    for (const std::shared_ptr<Buyer>& place : places_) {
        if (!place->contains(point)) continue;
        // Only a buyer answers a click; an empty place does nothing.
        if (place->has_buyer()) place->on_click();
        // Taken after the click, so it carries the new balloon, or a null one once the coins are
        // collected.
        out = place->view();
        return true;
    }
    return false;
}

void BouquetsControl::draw(Plinth::Graphics& g) {
    Plinth::Image* roll = roll_.GetImage();
    if (alpha_ >= 1.0f) {
        g.DrawImageAt(roll, 0, 0);
        return;
    }
    // The saved state is restored below, so the tint doesn't carry over to what is drawn next.
    g.SaveState();
    g.SetTintImages(true);
    // White leaves the colours as they are and only alpha fades. Adding 0.5 rounds to the nearest
    // step: 0.5 gives 127.5 and so 128.
    g.SetColor(Plinth::Color(kOpaque, kOpaque, kOpaque, static_cast<int>(alpha_ * kOpaque + 0.5f)));
    g.DrawImageAt(roll, 0, 0);
    g.RestoreState();
}

}  // namespace zelvo::kandrel
