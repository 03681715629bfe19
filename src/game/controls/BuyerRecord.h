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

// The saved state of one buyer place, kept in the level's record.
struct BuyerRecord {
    std::shared_ptr<Comb> order;
    int32_t coins = 0;
    std::string picture_key;
    float arrival_wait = 0;
    float order_wait = 0;
};

// Version 0, the order by reference (or the null reference), the coins, the picture key, then
// the two timers as the bit patterns of their floats.
void write_buyer_record(zelvo::io::OStream& out, const BuyerRecord& record);
// False with the stream failed when the record is damaged.
bool read_buyer_record(zelvo::io::IStream& in, BuyerRecord& record);

}  // namespace zelvo::kandrel
