#include "game/session/Lives.h"

#include <cstdlib>
#include <limits>

#include "framework/plinth/XmlProperties.h"
#include "zelvo/stream.h"

namespace zelvo::kandrel {

namespace {
constexpr int32_t kVersion = 0;
}  // namespace

Lives::Lives(const std::string& levels_file, const std::string& game_name) {
    zelvo::plinth::XmlProperties file;
    if (!file.load(levels_file)) return;
    const auto found = file.values().find("lives/at_start/@" + game_name);
    count_ = found == file.values().end() ? 0 : std::atoi(found->second.c_str());
}

void Lives::write(zelvo::io::OStream& out) const {
    out.write_int32(kVersion);
    out.write_int32(count_);
}

void Lives::read(zelvo::io::IStream& in) {
    int32_t version = 0;
    in.read_int32(version);
    int32_t count = 0;
    // Any count is one the game can write: more lives than the levels file now gives, and a
    // negative count when a game that started with none was lost and saved on its last screen.
    if (in.read_int32(count)) count_ = count;
}

void Lives::lose_one() {
    if (count_ > std::numeric_limits<int32_t>::min()) --count_;
}

}  // namespace zelvo::kandrel
