/*
 * Stores a profile as a version, name, folder, how-to flag and two counted sets; write and read
 * must keep the same order, since the stream is read back by position.
 */
#include "game/app/User.h"

#include <cstdint>

#include "game/app/Options.h"
#include "zelvo/failure.h"
#include "zelvo/stream.h"

namespace zelvo::kandrel {
namespace {

constexpr int32_t kUserVersion = 0;
// Far above the tutorials, hints and modes the game has; a larger count is a damaged file.
constexpr int32_t kMaxSetSize = 10000;

void write_set(io::OStream& out, const std::set<std::string>& set) {
    out.write_int32(static_cast<int32_t>(set.size()));
    for (const std::string& text : set) out.write_string(text);
}

// Replaces what the set held. Repeated strings collapse, so the set may end up smaller than the
// count.
void read_set(io::IStream& in, std::set<std::string>& set) {
    set.clear();
    int32_t count = 0;
    in.read_int32(count);
    // Checked before the loop, so a damaged count cannot drive it; 10000 passes, 10001 and -1
    // throw.
    if (count < 0 || count > kMaxSetSize) throw io::Failure("Profile set count out of range.");
    for (int32_t i = 0; i < count; ++i) {
        std::string text;
        in.read_string(text);
        set.insert(std::move(text));
    }
}

}  // namespace

// The switch adds nothing to the stored modes.
bool User::survival_enabled() const { return survival_always_enabled() || modes_.count("survival") != 0; }

void User::write(io::OStream& out) const {
    out.write_int32(kUserVersion);
    out.write_string(name_);
    out.write_string(folder_);
    out.write_bool(show_how_to_);
    write_set(out, items_);
    write_set(out, modes_);
}

void User::read(io::IStream& in) {
    int32_t version = 0;
    in.read_int32(version);
    in.read_string(name_);
    in.read_string(folder_);
    in.read_bool(show_how_to_);
    read_set(in, items_);
    read_set(in, modes_);
}

}  // namespace zelvo::kandrel
