/*
 * Keeps the combs on offer and the number still to be completed, and saves both. The object
 * registers itself with the GameEvents it is given and calls it again in its destructor, so the
 * events must outlive it. A completed comb reaches it as on_comb, which only lowers the budget;
 * taking the comb off the list is a separate call to remove.
 */
#include "game/board/CombsManager.h"

#include "game/board/Comb.h"
#include "game/board/GameEvents.h"
#include "game/board/GameIo.h"
#include "zelvo/stream_ptr.h"

namespace zelvo::kandrel {

namespace {
constexpr int32_t kCombsManagerVersion = 0;
// More combs on offer than any level has places for buyers is a damaged file.
constexpr int32_t kMaxCombs = 64;
}  // namespace

CombsManager::CombsManager(GameEvents& events, int32_t budget) : events_(&events), budget_(budget) {
    events_->add_listener(this);
}

CombsManager::~CombsManager() { events_->remove_listener(this); }

void CombsManager::add(const std::shared_ptr<Comb>& comb) {
    // The test comes before the removal, so offering a comb again while the list is full leaves it
    // in its old position.
    if (!has_free_place()) return;
    combs_.remove(comb);
    combs_.push_back(comb);
}

bool CombsManager::remove(const std::shared_ptr<Comb>& comb) {
    const size_t before = combs_.size();
    combs_.remove(comb);
    return combs_.size() != before;
}

bool CombsManager::contains(const Comb& comb) const {
    for (const auto& offered : combs_) {
        if (offered->equals(comb)) return true;
    }
    return false;
}

void CombsManager::build_images() {
    for (const auto& comb : combs_) comb->build_image();
}

std::list<CombsManager::Match> CombsManager::find_matches(const CellViews& views) const {
    std::list<Match> matches;
    std::list<CellList> placements;
    for (const auto& comb : combs_) {
        comb->find_matches(views, placements);
        for (CellList& cells : placements) matches.emplace_back(comb, std::move(cells));
    }
    return matches;
}

void CombsManager::on_comb(BoardManager&, const std::shared_ptr<Comb>&, const CellList&) { --budget_; }

void CombsManager::write(zelvo::io::OStream& out) const {
    out.write_int32(kCombsManagerVersion);
    gameio::write_set(out, combs_, [](zelvo::io::OStream& o, const std::shared_ptr<Comb>& comb) {
        zelvo::io::stream::write_shared_ptr(o, comb);
    });
    out.write_int32(budget_);
}

void CombsManager::read(zelvo::io::IStream& in) {
    int32_t version = 0;
    in.read_int32(version);
    combs_.clear();
    const bool ok = gameio::read_set(
        in, combs_,
        [](zelvo::io::IStream& i, std::shared_ptr<Comb>& comb) {
            // The good() test below leaves an earlier read error with its own description.
            comb = zelvo::io::stream::read_shared_ptr<Comb>(i);
            // A missing comb would be offered as nothing; drop the whole record instead.
            if (!comb && i.good()) gameio::fail(i, "A comb on offer is missing.");
            return i.good();
        },
        kMaxCombs);
    // After a failure the list is empty and budget_ keeps its previous value, because the budget
    // is read only after the combs.
    if (!ok) {
        combs_.clear();
        return;
    }
    in.read_int32(budget_);
}

}  // namespace zelvo::kandrel
