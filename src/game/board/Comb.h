#pragma once
#include <array>
#include <list>
#include <memory>
#include <vector>

#include "game/board/CellIndex.h"
#include "game/board/CellType.h"
#include "zelvo/stream.h"

namespace Plinth {
class Graphics;
class MemoryImage;
}  // namespace Plinth

namespace zelvo::plinth {
class Skin;
}

namespace zelvo::kandrel {

class CellViews;
class GameHolder;

// A bouquet pattern a buyer orders: a small fixed shape of board cells, each asking for one of
// the comb's one to three flower kinds. Saved games store combs by their class names.
class Comb : public zelvo::io::Object {
public:
    // Version 0, one word per kind, then the game holder.
    void save(zelvo::io::OStream& out) const override;
    void load(zelvo::io::IStream& in) override;
    ~Comb() override;

    // Replaces `out` with every placement on the board whose cells all pass, each as its cells
    // in the shape's order; overlapping placements are all reported.
    virtual void find_matches(const CellViews& views, std::list<CellList>& out) const;
    // The same class with the same kinds in the same order.
    virtual bool equals(const Comb& other) const;
    // The picture with its top left corner at the graphics origin, whatever x and y are.
    virtual void draw(int x, int y, Plinth::Graphics& graphics) const;
    virtual int width() const;
    virtual int height() const;
    // The gold paid for it.
    virtual int price() const = 0;
    // Draws the picture anew from the running level's cell skin.
    virtual void build_image();

    int kind_count() const { return kind_count_; }
    CellType kind(int slot) const { return kinds_.at(slot); }
    const std::weak_ptr<GameHolder>& holder() const { return holder_; }
    const std::shared_ptr<Plinth::MemoryImage>& picture() const { return picture_; }

    // The factor from the drawn shape to the picture; a skin without one (or with 0) gives 1.
    // Taken from the current skin at the first call, then kept for the run.
    static float comb_scale();
    // The next comb_scale() takes it from the skin again.
    static void forget_comb_scale();
    static float comb_scale_of(const zelvo::plinth::Skin* skin);

protected:
    // Every kind empty: a comb about to be read.
    explicit Comb(int kind_count);
    Comb(int kind_count, const std::array<CellType, 3>& kinds, std::weak_ptr<GameHolder> holder);

    // One way to lay the shape on the board; `slots[i]` is the kind cell i asks for.
    struct Placement {
        CellList cells;
        std::vector<int> slots;
    };
    // Every placement on a board of w columns and h rows, in the order they are tried.
    virtual void placements(int w, int h, std::vector<Placement>& out) const = 0;

    // The shape as the picture shows it: cells in drawing order (col, row, slot), which of them
    // give the picture's width and height, and whether the cells move left by half a cell.
    struct Layout {
        std::vector<std::array<int, 3>> cells;
        size_t widest;
        size_t lowest;
        bool shifted;
    };
    virtual Layout layout() const = 0;

private:
    int kind_count_;
    std::array<CellType, 3> kinds_;
    std::weak_ptr<GameHolder> holder_;
    std::shared_ptr<Plinth::MemoryImage> picture_;
};

// The creators: a new comb of the level's kinds, or none when there are no kinds.
using CombKinds = std::vector<CellType>;
std::shared_ptr<Comb> create_small_comb(const CombKinds& kinds, const std::weak_ptr<GameHolder>& holder);
std::shared_ptr<Comb> create_quadro_comb(const CombKinds& kinds, const std::weak_ptr<GameHolder>& holder);
std::shared_ptr<Comb> create_penta_comb(const CombKinds& kinds, const std::weak_ptr<GameHolder>& holder);
std::shared_ptr<Comb> create_large_comb(const CombKinds& kinds, const std::weak_ptr<GameHolder>& holder);

}  // namespace zelvo::kandrel

ZELVO_CLASS_NAME(zelvo::kandrel::Comb, "class zelvo::kandrel::Comb");
