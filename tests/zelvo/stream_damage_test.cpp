// Damaged stream files: every outcome is a stream failure or a well-formed value.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "stream_fixtures.h"
#include "support/test_env.h"
#include "zelvo/log.h"

namespace {

using namespace tests_stream;
namespace zs = zelvo::io::stream;

// One for each class that write_sample stores, at namespace scope so that they outlive the
// individual tests.
zelvo::Factory<Point, 3> point_factory;
zelvo::Factory<Label, 3> label_factory;
zelvo::Factory<Node, 3> node_factory;

const char kBytesType[] = "class tests_stream::Bytes";

// One of everything a stream holds.
struct Sample {
    int32_t number = 0;
    bool flag = false;
    int64_t wide = 0;
    std::string text, empty;
    std::string block;
    std::unique_ptr<Point> owned;
    std::unique_ptr<Label> label;
    std::shared_ptr<Point> shared_a, shared_b, none;
    std::shared_ptr<Node> tree;
    // Written last, so getting 77 back shows that the reader stayed in step with the writer
    // through everything before it.
    int32_t trailer = 0;
};

// The order of calls is the file layout, and read_sample has to repeat it exactly. A new item must
// be added to both functions, to Sample and to expect_original.
void write_sample(zelvo::io::OStream& out) {
    out.write_int32(-123456);
    out.write_bool(true);
    out.write_int64(0x0123456789ABCDEFLL);
    out.write_string("profile");
    out.write_string("");
    const char bytes[] = "\x01\x02\x03";
    out.write_block(bytes, 3, kBytesType);
    Point owned(3, 4);
    out.write_object(&owned, "", true);
    Label label;
    label.text = "label";
    out.write_object(&label, "", true);
    auto shared = std::make_shared<Point>(5, 6);
    zs::write_shared_ptr(out, shared);
    // The same pointer goes out twice so that reading must give two pointers to one object, not
    // two equal copies.
    zs::write_shared_ptr(out, shared);
    zs::write_shared_ptr(out, std::shared_ptr<Point>());
    auto root = std::make_shared<Node>();
    root->name = "root";
    auto leaf = std::make_shared<Node>();
    leaf->name = "leaf";
    leaf->parent = root;
    // Holding the leaf twice tests sharing inside a container. The leaf's parent is the root,
    // which is still being saved when the leaf is written, so the reader must resolve a pointer to
    // a node whose load has not finished.
    root->children = {leaf, leaf};
    zs::write_shared_ptr(out, root);
    out.write_int32(77);
}

Sample read_sample(zelvo::io::IStream& in) {
    Sample s;
    in.read_int32(s.number);
    in.read_bool(s.flag);
    in.read_int64(s.wide);
    in.read_string(s.text);
    in.read_string(s.empty);
    const zelvo::io::ObjectRef block = in.read_block_ref();
    // A null object leaves the block empty. The length is passed explicitly because raw bytes may
    // contain zeros.
    if (block.object) {
        s.block.assign(static_cast<const char*>(block.object), static_cast<size_t>(block.block_size));
        // A block that is not a back-reference belongs to the caller and goes back to the
        // Allocator once copied. A referenced one must not be released here, as this read did not
        // hand over its memory.
        if (!block.reference) zelvo::Allocator::release(block.object);
    }
    s.owned = in.read_unique<Point>();
    s.label = in.read_unique<Label>();
    s.shared_a = zs::read_shared_ptr<Point>(in);
    s.shared_b = zs::read_shared_ptr<Point>(in);
    s.none = zs::read_shared_ptr<Point>(in);
    s.tree = zs::read_shared_ptr<Node>(in);
    in.read_int32(s.trailer);
    return s;
}

void expect_original(const Sample& s) {
    EXPECT_EQ(s.number, -123456);
    EXPECT_TRUE(s.flag);
    EXPECT_EQ(s.wide, 0x0123456789ABCDEFLL);
    EXPECT_EQ(s.text, "profile");
    EXPECT_EQ(s.empty, "");
    EXPECT_EQ(s.block, "\x01\x02\x03");
    // Stops before the dereferences below if a pointer is missing. ASSERT leaves this helper only,
    // and the calling test carries on.
    ASSERT_TRUE(s.owned && s.label && s.shared_a && s.tree);
    EXPECT_EQ(s.owned->x, 3);
    EXPECT_EQ(s.label->text, "label");
    // Compares addresses, so two separate Points with equal coordinates would not pass.
    EXPECT_EQ(s.shared_a, s.shared_b);
    EXPECT_EQ(s.shared_a->y, 6);
    EXPECT_EQ(s.none, nullptr);
    ASSERT_EQ(s.tree->children.size(), 2u);
    EXPECT_EQ(s.tree->children[0], s.tree->children[1]);
    EXPECT_EQ(s.tree->children[0]->parent.lock(), s.tree);
    EXPECT_EQ(s.trailer, 77);
}

std::string sample_file_bytes(const std::string& dir) {
    const std::string path = dir + "/sample.dat";
    {
        zelvo::io::OFStream out(path);
        write_sample(out);
        // The file is closed before it is read back, so that no bytes are still waiting in the
        // stream's buffer.
        out.close();
    }
    return kandrel::test::ReadFileBytes(path);
}

// Failure stands for zelvo::io::Failure alone. Another exception type is not caught by the read
// helpers and fails the test.
enum class Outcome { Failure, Read };

// A header-reading input stream over memory: the many damaged variants need no files.
struct HeaderIn : zelvo::io::IStream {
    explicit HeaderIn(std::streambuf* buffer) {
        // The buffer has to be attached before the header can be read. A bad header throws out of
        // this constructor, which read_bytes runs inside its try block.
        init(buffer);
        read_header();
    }
};

Outcome read_bytes(const std::string& bytes, Sample* result = nullptr) {
    std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
    try {
        HeaderIn in(&buffer);
        Sample s = read_sample(in);
        // Reached only after a complete read, so on failure the caller's Sample keeps its default
        // values. Objects from a partial read are destroyed during unwinding.
        if (result) *result = std::move(s);
        return Outcome::Read;
    } catch (const zelvo::io::Failure&) {
        return Outcome::Failure;
    }
}

// Reads a file under the mask 13; anything but a stream failure escaping is a fault.
Outcome read_file(const std::string& path, const std::string& bytes, Sample* result = nullptr) {
    // Kept outside the try block, so trouble with preparing the file is not mistaken for a failed
    // read.
    kandrel::test::WriteFileBytes(path, bytes);
    try {
        zelvo::io::IFStream in(path);
        Sample s = read_sample(in);
        if (result) *result = std::move(s);
        return Outcome::Read;
    } catch (const zelvo::io::Failure&) {
        return Outcome::Failure;
    }
}

// Reads the same bytes from a file and from memory. Both must give the original values, which is
// what lets the larger damage tests use the quicker memory path.
TEST(StreamRoundTrip, EverythingComesBackFromAFile) {
    const std::string dir = kandrel::test::MakeTempDir("roundtrip");
    const std::string bytes = sample_file_bytes(dir);
    // The header is 21 bytes: 17 characters of magic and a 4-byte number.
    EXPECT_EQ(bytes.compare(0, 21, kHeader), 0);
    Sample s;
    ASSERT_EQ(read_file(dir + "/copy.dat", bytes, &s), Outcome::Read);
    expect_original(s);
    Sample m;
    ASSERT_EQ(read_bytes(bytes, &m), Outcome::Read);
    expect_original(m);
}

TEST(StreamDamage, TruncatedFilesFail) {
    const std::string dir = kandrel::test::MakeTempDir("truncated");
    const std::string bytes = sample_file_bytes(dir);
    const std::string path = dir + "/cut.dat";
    zelvo::LogSuppression quiet;
    // A baseline instead of zero, so Points alive elsewhere don't matter. Finding the same count
    // at the end shows that abandoned reads destroyed each Point they had made.
    const int live = Point::live;
    // Covers each proper prefix, from the empty file to one byte short. The full length is left
    // out because it would read successfully.
    for (size_t n = 0; n < bytes.size(); ++n) {
        EXPECT_EQ(read_file(path, bytes.substr(0, n)), Outcome::Failure) << "cut at " << n;
    }
    EXPECT_EQ(Point::live, live);
}

TEST(StreamDamage, FlippedBitsFailOrReadWellFormedValues) {
    const std::string dir = kandrel::test::MakeTempDir("flipped");
    const std::string bytes = sample_file_bytes(dir);
    zelvo::LogSuppression quiet;
    const int live = Point::live;
    int failures = 0;
    int reads = 0;
    for (size_t bit = 0; bit < bytes.size() * 8; ++bit) {
        std::string damaged = bytes;
        // Flips a single bit: bit 19, for example, is in byte 2 (19 / 8) and uses mask 8 (1 << 3).
        damaged[bit / 8] = static_cast<char>(damaged[bit / 8] ^ (1 << (bit % 8)));
        Sample s;
        if (read_bytes(damaged, &s) == Outcome::Failure) {
            ++failures;
            continue;
        }
        ++reads;
        // A read that passes still gives whole values.
        if (s.tree) {
            for (const auto& child : s.tree->children) {
                // Node::load stores whatever pointer it reads, so a damaged child may be null and
                // is skipped.
                if (child) {
                    EXPECT_LE(child->children.size(), 2u);
                }
            }
        }
    }
    // Flips in plain values read through; flips in the structure fail.
    EXPECT_GT(failures, 0);
    // Both counters must move, otherwise a reader that rejects everything, or accepts everything,
    // would pass this test.
    EXPECT_GT(reads, 0);
    EXPECT_EQ(Point::live, live);
}

TEST(StreamDamage, RandomFilesFailOrReadWellFormedValues) {
    const std::string dir = kandrel::test::MakeTempDir("random");
    const std::string bytes = sample_file_bytes(dir);
    zelvo::LogSuppression quiet;
    const int live = Point::live;
    // The fixed seed makes each run produce the same files, so a failing round can be repeated.
    std::mt19937 rng(20261214);
    for (int round = 0; round < 400; ++round) {
        std::string damaged;
        // Of the 400 rounds, 100 go to each of the first two cases and 200 to the default, which
        // takes remainders 2 and 3.
        switch (round % 4) {
            case 0: {  // random bytes after a good header
                damaged = kHeader;
                // The length runs from 0 to 199, so a header with nothing after it is possible
                // too.
                const size_t n = rng() % 200;
                for (size_t i = 0; i < n; ++i) damaged += static_cast<char>(rng());
                break;
            }
            case 1: {  // random bytes, read as a legacy file
                const size_t n = rng() % 200;
                for (size_t i = 0; i < n; ++i) damaged += static_cast<char>(rng());
                break;
            }
            default: {  // a few bytes of the sample overwritten with boundary values
                damaged = bytes;
                static const int32_t kValues[] = {0, 1, 2, 3, -1, -2, 4096, 4097, 0x7FFFFFFF, INT32_MIN};
                for (int k = 0; k < 3; ++k) {
                    // Starts past the 21-byte header and leaves room for four bytes. With a size
                    // of 100, the position runs from 21 to 95, so the write ends at 98 at the
                    // latest and the length does not change. The three writes may overlap.
                    const size_t at = 21 + rng() % (damaged.size() - 25);
                    const std::string v = le(kValues[rng() % std::size(kValues)]);
                    damaged.replace(at, 4, v);
                }
                break;
            }
        }
        // The outcome is ignored because either one is acceptable. The round checks that no other
        // exception escapes, and the count below that no Point leaks.
        read_bytes(damaged);
    }
    EXPECT_EQ(Point::live, live);
}

}  // namespace
