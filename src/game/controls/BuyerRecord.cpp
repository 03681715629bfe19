#include "game/controls/BuyerRecord.h"

#include <bit>

#include "game/board/Comb.h"
#include "zelvo/stream.h"
#include "zelvo/stream_ptr.h"

namespace zelvo::kandrel {

namespace {

constexpr int32_t kVersion = 0;

}  // namespace

void write_buyer_record(zelvo::io::OStream& out, const BuyerRecord& record) {
    out.write_int32(kVersion);
    zelvo::io::stream::write_shared_ptr(out, record.order);
    out.write_int32(record.coins);
    out.write_string(record.picture_key);
    out.write_int32(std::bit_cast<int32_t>(record.arrival_wait));
    out.write_int32(std::bit_cast<int32_t>(record.order_wait));
}

bool read_buyer_record(zelvo::io::IStream& in, BuyerRecord& record) {
    int32_t version = 0;
    int32_t arrival = 0;
    int32_t order = 0;
    in.read_int32(version);
    record.order = zelvo::io::stream::read_shared_ptr<Comb>(in);
    in.read_int32(record.coins);
    in.read_string(record.picture_key);
    in.read_int32(arrival);
    in.read_int32(order);
    record.arrival_wait = std::bit_cast<float>(arrival);
    record.order_wait = std::bit_cast<float>(order);
    return in.good();
}

}  // namespace zelvo::kandrel
