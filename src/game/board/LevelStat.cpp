/*
 * Stores a level's counters as a version followed by six plain int32 values, with the functions in
 * zelvo::io forwarding to the friends that can reach the private fields.
 */
#include "game/board/LevelStat.h"

#include "zelvo/stream.h"

namespace zelvo::kandrel {

namespace {
constexpr int32_t kLevelStatVersion = 0;
}  // namespace

void write_level_stat_fields(zelvo::io::OStream& out, const LevelStat& stat) {
    out.write_int32(kLevelStatVersion);
    // The values carry no tags, so this order must match the list in read_level_stat_fields;
    // swapping two here would load one counter into another.
    for (int32_t value :
         {stat.points_, stat.gold_, stat.turns_, stat.max_avalanche_, stat.combs_, stat.butterflies_})
        out.write_int32(value);
}

void read_level_stat_fields(zelvo::io::IStream& in, LevelStat& stat) {
    int32_t version = 0;
    in.read_int32(version);
    for (int32_t* value :
         {&stat.points_, &stat.gold_, &stat.turns_, &stat.max_avalanche_, &stat.combs_, &stat.butterflies_})
        in.read_int32(*value);
}

}  // namespace zelvo::kandrel

namespace zelvo::io {

void write_level_stat(OStream& out, const zelvo::kandrel::LevelStat& stat) {
    zelvo::kandrel::write_level_stat_fields(out, stat);
}

void read_level_stat(IStream& in, zelvo::kandrel::LevelStat& stat) {
    zelvo::kandrel::read_level_stat_fields(in, stat);
}

}  // namespace zelvo::io
