#pragma once
#include <list>
#include <memory>
#include <utility>

#include "game/board/CellIndex.h"
#include "game/board/GameEventsListener.h"

namespace zelvo::io {
class IStream;
class OStream;
}  // namespace zelvo::io

namespace zelvo::kandrel {

class CellViews;
class Comb;
class GameEvents;

// The combs on offer, in the order they were offered, and how many the level still wants
// completed.
class CombsManager : public GameEventsListener {
public:
    using Match = std::pair<std::shared_ptr<Comb>, CellList>;

    // Joins the events; leaves them when it goes.
    CombsManager(GameEvents& events, int32_t budget);
    CombsManager(const CombsManager&) = delete;
    CombsManager& operator=(const CombsManager&) = delete;
    ~CombsManager() override;

    int32_t budget() const { return budget_; }
    bool is_empty() const { return combs_.empty(); }
    bool has_free_place() const { return static_cast<int64_t>(combs_.size()) < budget_; }
    const std::list<std::shared_ptr<Comb>>& combs() const { return combs_; }

    // Takes the comb only while fewer are on offer than the budget; the same object is never
    // on offer twice.
    void add(const std::shared_ptr<Comb>& comb);
    // Takes out this very object; true when it was on offer.
    bool remove(const std::shared_ptr<Comb>& comb);
    // Whether a comb on offer equals it.
    bool contains(const Comb& comb) const;
    void build_images();
    // Every placement of every comb on offer, comb by comb.
    std::list<Match> find_matches(const CellViews& views) const;

    // A completed comb uses up one of the budget.
    void on_comb(BoardManager& board, const std::shared_ptr<Comb>& comb, const CellList& cells) override;

    // Version 0, the combs by reference, the budget.
    void write(zelvo::io::OStream& out) const;
    void read(zelvo::io::IStream& in);

private:
    GameEvents* events_;
    std::list<std::shared_ptr<Comb>> combs_;
    int32_t budget_;
};

}  // namespace zelvo::kandrel
