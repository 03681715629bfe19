#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "zelvo/stream.h"

// The pieces every saved record of the game is made of: counts, sets and maps.
namespace zelvo::kandrel::gameio {

// A count word of -2 says that the real count follows in the next word.
inline constexpr int32_t kCountEscape = -2;
// More entries than any record of the game holds; a larger count is a damaged file.
inline constexpr int32_t kMaxCount = 1 << 20;

// Sets the stream's fail state with a description (raising when its mask asks for it).
void fail(zelvo::io::IStream& in, const char* text);

bool write_count(zelvo::io::OStream& out, size_t count);

// Reads a count, following the escape. A negative count or one above `limit` fails the stream;
// `count` is 0 whenever false is returned.
bool read_count(zelvo::io::IStream& in, int32_t& count, int32_t limit = kMaxCount);

// A count, then each item in the container's order.
template <class Container, class WriteItem>
bool write_set(zelvo::io::OStream& out, const Container& items, WriteItem write_item) {
    write_count(out, items.size());
    for (const auto& item : items) write_item(out, item);
    return out.good();
}

// Empties `items` and reads them back; `read_item(in, item)` answers whether the stream is still
// good. Items are appended one by one as they are read, so a damaged count allocates nothing.
template <class Container, class ReadItem>
bool read_set(zelvo::io::IStream& in, Container& items, ReadItem read_item, int32_t limit = kMaxCount) {
    items.clear();
    int32_t count = 0;
    if (!read_count(in, count, limit)) return false;
    for (int32_t i = 0; i < count; ++i) {
        typename Container::value_type item{};
        if (!read_item(in, item)) return false;
        items.insert(items.end(), std::move(item));
    }
    return true;
}

// A count, then key and value of each entry in the map's order.
template <class Map, class WriteKey, class WriteValue>
bool write_map(zelvo::io::OStream& out, const Map& map, WriteKey write_key, WriteValue write_value) {
    write_count(out, map.size());
    for (const auto& [key, value] : map) {
        write_key(out, key);
        write_value(out, value);
    }
    return out.good();
}

template <class Map, class ReadKey, class ReadValue>
bool read_map(zelvo::io::IStream& in, Map& map, ReadKey read_key, ReadValue read_value,
              int32_t limit = kMaxCount) {
    map.clear();
    int32_t count = 0;
    if (!read_count(in, count, limit)) return false;
    for (int32_t i = 0; i < count; ++i) {
        typename Map::key_type key{};
        typename Map::mapped_type value{};
        if (!read_key(in, key) || !read_value(in, value)) return false;
        map.insert_or_assign(std::move(key), std::move(value));
    }
    return true;
}

inline bool write_string(zelvo::io::OStream& out, const std::string& text) { return out.write_string(text); }
inline bool read_string(zelvo::io::IStream& in, std::string& text) { return in.read_string(text); }
inline bool write_int(zelvo::io::OStream& out, int32_t value) { return out.write_int32(value); }
inline bool read_int(zelvo::io::IStream& in, int32_t& value) { return in.read_int32(value); }

// A set of strings: count, then the strings in set order.
template <class Set>
bool write_string_set(zelvo::io::OStream& out, const Set& items) {
    return write_set(out, items, write_string);
}
template <class Set>
bool read_string_set(zelvo::io::IStream& in, Set& items) {
    return read_set(in, items, read_string);
}

}  // namespace zelvo::kandrel::gameio
