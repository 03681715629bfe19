/*
 * Supplies the objects and byte helpers that stream tests are built from. Each record's save
 * writes its fields in the order its load expects, except for two that break this on purpose. The
 * memory streams run those methods without files, and the string helpers build encoded input by
 * hand so that a test can control each byte.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "zelvo/stream.h"
#include "zelvo/stream_ptr.h"

namespace tests_stream {

// A plain storable record.
struct Point : zelvo::io::Object {
    Point() { ++live; }
    Point(int32_t x_, int32_t y_) : x(x_), y(y_) { ++live; }
    ~Point() override { --live; }
    void save(zelvo::io::OStream& out) const override {
        out.write_int32(x);
        out.write_int32(y);
    }
    void load(zelvo::io::IStream& in) override {
        in.read_int32(x);
        in.read_int32(y);
    }
    int32_t x = 0;
    int32_t y = 0;
    // Raised by both constructors and lowered by the destructor, so tests can compare it before
    // and after a read to find leaks. Being inline, it is one counter across all files that
    // include this header.
    static inline int live = 0;
};

// Another class, to be confused with Point.
struct Label : zelvo::io::Object {
    void save(zelvo::io::OStream& out) const override { out.write_string(text); }
    void load(zelvo::io::IStream& in) override { in.read_string(text); }
    std::string text;
};

// Loads 4 bytes less, or more, than it saves.
struct Short : zelvo::io::Object {
    void save(zelvo::io::OStream& out) const override {
        out.write_int32(1);
        out.write_int32(2);
    }
    void load(zelvo::io::IStream& in) override {
        int32_t v;
        in.read_int32(v);
    }
};
struct Long : zelvo::io::Object {
    void save(zelvo::io::OStream& out) const override { out.write_int32(1); }
    void load(zelvo::io::IStream& in) override {
        int32_t v;
        in.read_int32(v);
        in.read_int32(v);
    }
};

// A tree of shared nodes with a weak pointer back to the parent.
struct Node : zelvo::io::Object {
    void save(zelvo::io::OStream& out) const override {
        out.write_string(name);
        zelvo::io::stream::write_weak_ptr(out, parent);
        out.write_int32(static_cast<int32_t>(children.size()));
        // Writing a child runs its own save in turn, so the whole tree goes out depth first. The
        // count written before it tells load how many pointers follow.
        for (const auto& child : children) zelvo::io::stream::write_shared_ptr(out, child);
    }
    void load(zelvo::io::IStream& in) override {
        in.read_string(name);
        parent = zelvo::io::stream::read_weak_ptr<Node>(in);
        int32_t count = 0;
        // Without a valid count there is nothing to loop over, so the node keeps its name and
        // parent and has no children.
        if (!in.read_int32(count)) return;
        // Checking the stream on each pass stops a damaged, huge count at the first failed read
        // instead of appending null children up to the count. A negative count gives no children.
        for (int32_t i = 0; i < count && in.good(); ++i) {
            children.push_back(zelvo::io::stream::read_shared_ptr<Node>(in));
        }
    }
    std::string name;
    std::weak_ptr<Node> parent;
    std::vector<std::shared_ptr<Node>> children;
};

// Little-endian int32 bytes.
inline std::string le(int32_t v) {
    std::string s(4, '\0');
    // The unsigned cast makes the shift well defined for negative values. 4097 (0x1001) becomes
    // the bytes 01 10 00 00, and -2 becomes FE FF FF FF.
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
    return s;
}

// A factory name's first use in the current encoding.
inline std::string name_ref(const std::string& name) {
    // A zero, then the length, then the characters without a terminator: "ab" takes 4 + 4 + 2 = 10
    // bytes.
    return le(0) + le(static_cast<int32_t>(name.size())) + name;
}

inline const std::string kMagic = "zelvo::io::Stream";
// Must follow kMagic, which it copies during initialisation. Its length of 21 is also written as a
// plain number in the damage tests.
inline const std::string kHeader = kMagic + le(2);

// An output stream into memory, without a header.
struct MemOut {
    MemOut() { out.init(&buf); }
    std::string bytes() const { return buf.str(); }
    // Declared before the stream, so it is destroyed after the stream that was given its address.
    std::stringbuf buf{std::ios::out | std::ios::binary};
    zelvo::io::OStream out;
};

// An input stream over bytes, without a header.
struct MemIn {
    explicit MemIn(const std::string& bytes, int mask = zelvo::io::kDefaultExceptionMask)
        : buf(bytes, std::ios::in | std::ios::binary) {
        in.init(&buf);
        // The mask decides which stream states throw, so a test can pass another value to inspect
        // a failed state without an exception.
        in.set_exceptions(mask);
    }
    std::stringbuf buf;
    zelvo::io::IStream in;
};

}  // namespace tests_stream

ZELVO_CLASS_NAME(tests_stream::Point, "class tests_stream::Point");
ZELVO_CLASS_NAME(tests_stream::Label, "class tests_stream::Label");
ZELVO_CLASS_NAME(tests_stream::Short, "class tests_stream::Short");
ZELVO_CLASS_NAME(tests_stream::Long, "class tests_stream::Long");
ZELVO_CLASS_NAME(tests_stream::Node, "class tests_stream::Node");
