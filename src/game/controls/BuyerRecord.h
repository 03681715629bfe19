#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace zelvo::io {
class IStream;
class OStream;
}  // namespace zelvo::io

namespace zelvo::kandrel {

class Comb;

// The saved state of one buyer place, kept inside the level's record.
struct BuyerRecord {
    std::shared_ptr<Comb> order;
    int32_t coins = 0;
    // The skin key of the buyer's picture; empty for an empty place.
    std::string picture_key;
    float arrival_wait = 0;
    float order_wait = 0;

    void write(zelvo::io::OStream& out) const;
    // A record that names no buyer picture, or holds a negative coin count, fails the stream.
    void read(zelvo::io::IStream& in);
    // Whether a picture key read from a file names a buyer picture ("" for none).
    static bool valid_picture_key(const std::string& key);
};

}  // namespace zelvo::kandrel
