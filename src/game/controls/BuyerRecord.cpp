/*
 * Saves and restores one buyer place as a flat run of fields: version, order, coins, picture key,
 * then the two timers. Reading must take them in exactly the order they were written, and it
 * checks the values once the whole run has been read.
 */
#include "game/controls/BuyerRecord.h"

#include <bit>
#include <cctype>

#include "game/board/Comb.h"
#include "game/board/GameIo.h"
#include "zelvo/stream.h"
#include "zelvo/stream_ptr.h"

namespace zelvo::kandrel {

namespace {

constexpr int32_t kBuyerRecordVersion = 0;
constexpr const char* kBuyerRecordPicturePrefix = "root/buyers/buyer_";
// Longer numbers name no picture a skin holds.
constexpr size_t kMaxPictureDigits = 4;

}  // namespace

void BuyerRecord::write(zelvo::io::OStream& out) const {
    out.write_int32(kBuyerRecordVersion);
    zelvo::io::stream::write_shared_ptr(out, order);
    out.write_int32(coins);
    out.write_string(picture_key);
    // The timers keep their exact float bits.
    out.write_int32(std::bit_cast<int32_t>(arrival_wait));
    out.write_int32(std::bit_cast<int32_t>(order_wait));
}

void BuyerRecord::read(zelvo::io::IStream& in) {
    int32_t version = 0;
    int32_t arrival = 0;
    int32_t wait = 0;
    in.read_int32(version);
    order = zelvo::io::stream::read_shared_ptr<Comb>(in);
    in.read_int32(coins);
    in.read_string(picture_key);
    in.read_int32(arrival);
    in.read_int32(wait);
    arrival_wait = std::bit_cast<float>(arrival);
    order_wait = std::bit_cast<float>(wait);
    // The fields are already overwritten here, so a caller must test the stream before using the
    // record.
    if (!in.good()) return;
    if (coins < 0 || !valid_picture_key(picture_key)) gameio::fail(in, "A saved buyer is damaged.");
}

bool BuyerRecord::valid_picture_key(const std::string& key) {
    if (key.empty()) return true;
    const std::string prefix = kBuyerRecordPicturePrefix;
    // The bare prefix is refused as well: "root/buyers/buyer_12" leaves "12" and passes, while
    // five digits after the prefix fail.
    if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string number = key.substr(prefix.size());
    if (number.size() > kMaxPictureDigits) return false;
    for (char c : number) {
        // The cast matters because isdigit is undefined for negative char values.
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace zelvo::kandrel
