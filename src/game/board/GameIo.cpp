/*
 * Reads and writes the counts that precede saved sets and maps, failing the stream on a bad one.
 */
#include "game/board/GameIo.h"

namespace zelvo::kandrel::gameio {

void fail(zelvo::io::IStream& in, const char* text) {
    const zelvo::TextualErrorInfo info(text);
    in.set_state(zelvo::io::state_fail, &info);
}

bool write_count(zelvo::io::OStream& out, size_t count) {
    return out.write_int32(static_cast<int32_t>(count));
}

bool read_count(zelvo::io::IStream& in, int32_t& count, int32_t limit) {
    count = 0;
    int32_t value = 0;
    if (!in.read_int32(value)) return false;
    // The words -2, 5 give 5; a second -2 is not followed and fails the range check below.
    if (value == kCountEscape && !in.read_int32(value)) return false;
    if (value < 0 || value > limit) {
        fail(in, "A count is out of range.");
        return false;
    }
    count = value;
    return true;
}

}  // namespace zelvo::kandrel::gameio
