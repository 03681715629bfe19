#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/board/Comb.h"

namespace zelvo::kandrel {

// Which comb shape a buyer orders: a weighted table read from the levels file.
class CombProbabilities {
public:
    using Creator = std::function<std::shared_ptr<Comb>(const CombKinds&, const std::weak_ptr<GameHolder>&)>;

    explicit CombProbabilities(std::weak_ptr<GameHolder> holder);
    // The table of another levels file.
    CombProbabilities(std::weak_ptr<GameHolder> holder, const std::string& levels_file);

    // A new comb of a shape chosen by weight, or none when the table is empty.
    std::shared_ptr<Comb> create_comb(const CombKinds& kinds) const;
    float total() const { return total_; }
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        float probability;
        Creator creator;
    };

    std::weak_ptr<GameHolder> holder_;
    std::vector<Entry> entries_;
    float total_ = 0;
};

}  // namespace zelvo::kandrel
