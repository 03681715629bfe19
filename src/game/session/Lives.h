#pragma once
#include <cstdint>
#include <string>

namespace zelvo::io {
class IStream;
class OStream;
}  // namespace zelvo::io

namespace zelvo::kandrel {

// The lives of one game: a signed count, set at the start from the levels file.
class Lives {
public:
    // One life when the levels file cannot be read; else its "lives/at_start/@<game>" value,
    // 0 when the file does not name this game.
    Lives(const std::string& levels_file, const std::string& game_name);

    int32_t count() const { return count_; }
    void set_count(int32_t count) { count_ = count; }
    // No lower bound but the type's.
    void lose_one();

    // Version 0, then the count; every count reads back.
    void write(zelvo::io::OStream& out) const;
    void read(zelvo::io::IStream& in);

private:
    int32_t count_ = 1;
};

}  // namespace zelvo::kandrel
