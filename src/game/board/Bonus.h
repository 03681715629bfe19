#pragma once
#include <memory>
#include <string>

#include "game/board/CellIndex.h"
#include "zelvo/stream.h"

namespace zelvo::kandrel {

class BoardManager;

// A one-shot aid bought in the shop and used during a level. Its name keys its price, its
// skin entries and its sound. Saved games store bonuses by their class names.
class Bonus : public zelvo::io::Object {
public:
    // Version 0 and the name.
    void save(zelvo::io::OStream& out) const override;
    void load(zelvo::io::IStream& in) override;
    ~Bonus() override;

    // True when it acts on the whole board and needs no target cells.
    virtual bool is_global() const = 0;
    virtual std::shared_ptr<Bonus> clone() const = 0;
    virtual void apply(BoardManager& board, const CellList& cells) = 0;

    // The one way a bonus is used: refused (false, nothing changes) when a target cell is
    // animating, absent or fairy-bound; otherwise its sound plays and it acts.
    bool use(BoardManager& board, const CellList& cells);
    // Its price in the levels file, 0 when it has none.
    int price() const;
    const std::string& name() const { return name_; }

protected:
    explicit Bonus(std::string name) : name_(std::move(name)) {}
    // What every kind writes before the common part.
    void save_kind(zelvo::io::OStream& out) const;
    void load_kind(zelvo::io::IStream& in);

private:
    std::string name_;
};

}  // namespace zelvo::kandrel

ZELVO_CLASS_NAME(zelvo::kandrel::Bonus, "class zelvo::kandrel::Bonus");
