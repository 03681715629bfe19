/*
 * Checks the object streams byte by byte and by reading back: primitives, shared and unshared
 * objects, blocks, file headers and the older encoding without a header. In-memory tests write
 * with MemOut and read with MemIn, whose second argument is the exception mask: 0 makes a failure
 * show in return values and state bits, the default makes it throw. Tests on real files use
 * OFStream and IFStream. What a stream remembers decides its bytes: the first use of a shared
 * object or class name is written in full, a later one as its id or number.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "stream_fixtures.h"
#include "support/test_env.h"
#include "zelvo/log.h"
#include "zelvo_env.h"

namespace tests_stream {
// A class whose factory is never registered.
struct Ghost : Point {};
// Holds one int32 0, as the game's holder does.
struct Holder : zelvo::io::Object {
    void save(zelvo::io::OStream& out) const override { out.write_int32(0); }
    void load(zelvo::io::IStream& in) override {
        // The value is dropped but must still be read: load has to consume the 4 bytes that save
        // wrote, or the body length check fails.
        int32_t v;
        in.read_int32(v);
    }
};
// Its load fails with an exception of its own.
struct Bomb : zelvo::io::Object {
    Bomb() { ++live; }
    ~Bomb() override { --live; }
    void save(zelvo::io::OStream& out) const override { out.write_int32(1); }
    // Not a zelvo::io::Failure, so a test can see that the stream passes a foreign exception on
    // unchanged.
    void load(zelvo::io::IStream&) override { throw std::runtime_error("bomb"); }
    // Default-constructed minus destroyed objects; it shows whether a reader deleted an object
    // whose load threw.
    static inline int live = 0;
};
}  // namespace tests_stream

// These spellings go into the stream as class names and are quoted in log messages, so the
// expected bytes and texts below depend on them.
ZELVO_CLASS_NAME(tests_stream::Bomb, "class tests_stream::Bomb");
ZELVO_CLASS_NAME(tests_stream::Ghost, "class tests_stream::Ghost");
ZELVO_CLASS_NAME(tests_stream::Holder, "class tests_stream::Holder");

namespace {

using namespace tests_stream;
using zelvo::io::IFStream;
using zelvo::io::OFStream;

// Constructed before the first test runs, so that read_object can find these classes by name.
// Ghost must stay out of this list, or UnknownClassIsSkipped has nothing to skip.
zelvo::Factory<Point, 3> stream_point_factory;
zelvo::Factory<Label, 3> stream_label_factory;
zelvo::Factory<Short, 3> short_factory;
zelvo::Factory<Long, 3> long_factory;
zelvo::Factory<Holder, 3> holder_factory;
zelvo::Factory<Bomb, 3> bomb_factory;

const std::string kPoint = "class tests_stream::Point";

// Makes int32 cells for block reads with a factory.
struct CellFactory : zelvo::AbstractFactory {
    // Both this and create_obj take their memory from operator new, so delete_obj can free either
    // result. The size is fixed, and the block reads that use this factory pass a matching 4.
    void* allocate() override { return ::operator new(4); }
    void delete_obj(void* p) override { delete static_cast<int32_t*>(p); }
    void* create_obj() override { return new int32_t(0); }
    void* uninitialized_copy(void*, const void*) override { return nullptr; }
};

// Takes the log text saved earlier and returns what was added since. It cuts by length alone, so
// the log must only grow in between; a shorter log would make substr throw.
std::string new_log_since(const std::string& before) {
    return kandrel::test::DefaultLogText().substr(before.size());
}

// Gives a path but does not create the file, which the missing-file test relies on.
std::string temp_file(const std::string& name) { return kandrel::test::MakeTempDir("stream") + "/" + name; }

TEST(StreamGolden, Primitives) {
    struct Case {
        const char* what;
        std::function<void(zelvo::io::OStream&)> write;
        std::string bytes;
    };
    // Integers are little-endian: -2 is 0xFFFFFFFE and goes out as FE FF FF FF. Strings holding
    // zero bytes are built with an explicit length, since a plain literal would end at the first
    // zero. A null object is a single zero id, whether or not it is marked unshared.
    const Case cases[] = {
        {"int32 5", [](auto& o) { o.write_int32(5); }, le(5)},
        {"int32 -2", [](auto& o) { o.write_int32(-2); }, std::string("\xFE\xFF\xFF\xFF", 4)},
        {"bool", [](auto& o) { o.write_bool(true), o.write_bool(false); }, std::string("\x01\x00", 2)},
        {"int64", [](auto& o) { o.write_int64(0x0102030405060708LL); }, "\x08\x07\x06\x05\x04\x03\x02\x01"},
        {"empty string", [](auto& o) { o.write_string(""); }, le(0)},
        {"string", [](auto& o) { o.write_string(std::string("a\0b", 3)); }, le(3) + std::string("a\0b", 3)},
        {"null object", [](auto& o) { o.write_object(nullptr); }, le(0)},
        {"null unshared object", [](auto& o) { o.write_object(nullptr, kPoint, true); }, le(0)},
    };
    for (const Case& c : cases) {
        MemOut m;
        c.write(m.out);
        EXPECT_EQ(m.bytes(), c.bytes) << c.what;
        EXPECT_EQ(m.out.state(), 0) << c.what;
    }
}

TEST(StreamGolden, AnInt32InAFreshFileIs25Bytes) {
    const std::string path = temp_file("five.dat");
    {
        OFStream out(path);
        out.write_int32(5);
        out.close();
        EXPECT_EQ(out.state(), 0);
    }
    // The header is 17 bytes of magic and 4 of flags, 21 in all, and the value makes 25. The
    // stored flags value 2 reads back below as flag_lengths.
    EXPECT_EQ(kandrel::test::ReadFileBytes(path),
              kMagic + std::string("\x02\x00\x00\x00\x05\x00\x00\x00", 8));

    IFStream in(path);
    EXPECT_EQ(in.header_length(), 21);
    EXPECT_EQ(in.flags(), zelvo::io::flag_lengths);
    int32_t v = 0;
    EXPECT_TRUE(in.read_int32(v));
    EXPECT_EQ(v, 5);
}

TEST(StreamGolden, RawStreamsHaveNoHeader) {
    const std::string path = temp_file("raw.dat");
    OFStream out;
    // Set before open, since open is what writes the header. The raw flag leaves the header out,
    // so the file holds 4 bytes instead of 25.
    out.set_flags(zelvo::io::flag_raw | zelvo::io::flag_lengths);
    out.open(path);
    out.write_int32(5);
    out.close();
    EXPECT_EQ(kandrel::test::ReadFileBytes(path), le(5));
}

TEST(StreamGolden, SharedObjectIsWrittenOnceThenByItsId) {
    MemOut m;
    Point p(7, -1);
    m.out.write_object(&p);
    m.out.write_object(&p);
    // Shared ids start at 2, as 1 marks an unshared object and 0 a null. The body follows its
    // length, 8 for two int32 values; the second write is the id alone.
    const std::string body = le(8) + le(7) + le(-1);
    ASSERT_EQ(m.bytes(), le(2) + name_ref(kPoint) + body + le(2));

    MemIn r(m.bytes());
    void* a = r.in.read_object();
    void* b = r.in.read_object();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(static_cast<Point*>(a)->x, 7);
    EXPECT_EQ(static_cast<Point*>(a)->y, -1);
    // Both reads gave the same pointer, so the caller, who owns the object, deletes it once.
    delete static_cast<Point*>(a);
}

TEST(StreamGolden, ClassNameIsWrittenOnceThenByNumber) {
    Point a(1, 2), b(3, 4);
    {
        MemOut m;
        m.out.write_object(&a);
        m.out.write_object(&b);
        // Objects and classes are numbered apart: b gets object id 3 and refers to its class by
        // number 1, the first class in this stream.
        EXPECT_EQ(m.bytes(),
                  le(2) + name_ref(kPoint) + le(8) + le(1) + le(2) + le(3) + le(1) + le(8) + le(3) + le(4));
    }
    {
        // Unshared objects carry the id 1 and are written in full each time.
        MemOut m;
        m.out.write_object(&a, "", true);
        m.out.write_object(&a, "", true);
        EXPECT_EQ(m.bytes(),
                  le(1) + name_ref(kPoint) + le(8) + le(1) + le(2) + le(1) + le(1) + le(8) + le(1) + le(2));
        MemIn r(m.bytes());
        auto first = r.in.read_unique<Point>();
        auto second = r.in.read_unique<Point>();
        ASSERT_TRUE(first && second);
        EXPECT_NE(first.get(), second.get());
        EXPECT_EQ(second->y, 2);
    }
    {
        // After forgetting the objects, one written before goes out in full again under a new id.
        MemOut m;
        m.out.write_object(&a);
        // Class names stay known: the second copy gets the new id 3 but still names its class by
        // number 1.
        m.out.registry().forget_objects();
        m.out.write_object(&a);
        EXPECT_EQ(m.bytes(),
                  le(2) + name_ref(kPoint) + le(8) + le(1) + le(2) + le(3) + le(1) + le(8) + le(1) + le(2));
    }
}

TEST(StreamGolden, BlocksCarryTheirSizeButNoBodyLength) {
    MemOut m;
    const int32_t cell = 0x11223344;
    m.out.write_block(&cell, 4, "long");
    m.out.write_block(&cell, 4, "long");
    m.out.write_block(nullptr, 4, "long");
    ASSERT_EQ(m.bytes(), le(2) + name_ref("long") + le(4) + le(0x11223344) + le(2) + le(0));

    MemIn r(m.bytes());
    CellFactory cells;
    // The first read creates the cell and reports reference false; the second finds id 2 known and
    // returns the same address with reference true. The flag tells a caller which result to free,
    // here just the first.
    zelvo::io::ObjectRef first = r.in.read_block_ref(&cells, 4);
    zelvo::io::ObjectRef again = r.in.read_block_ref(&cells, 4);
    ASSERT_NE(first.object, nullptr);
    EXPECT_FALSE(first.reference);
    EXPECT_TRUE(again.reference);
    EXPECT_EQ(again.object, first.object);
    EXPECT_EQ(*static_cast<int32_t*>(first.object), 0x11223344);
    EXPECT_EQ(r.in.read_block(), nullptr);
    EXPECT_EQ(r.in.state(), 0);
    cells.delete_obj(first.object);
}

TEST(StreamRead, BlockWithoutFactoryComesFromTheAllocator) {
    MemOut m;
    const char bytes[] = "\x01\x02\x03";
    m.out.write_block(bytes, 3, "class tests_stream::Bytes", true);
    MemIn r(m.bytes());
    void* block = r.in.read_block();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, bytes, 3), 0);
    // Read without a factory, the block is memory from the library's allocator and must go back
    // there, not to delete.
    zelvo::Allocator::release(block);
}

TEST(StreamRead, Strings) {
    struct Case {
        std::string bytes;
        bool ok;
        std::string text;
    };
    // A length of -1 is accepted as an empty string, while -2 fails, and so does a length beyond
    // the remaining bytes. A failed read empties the target, unlike the integer reads: text starts
    // as "old" and ends empty.
    const Case cases[] = {
        {le(0), true, ""},
        {le(-1), true, ""},
        {le(2) + "hi", true, "hi"},
        {le(-2), false, ""},
        {le(3) + "hi", false, ""},
        {le(0x7FFFFFFF) + "hi", false, ""},  // never allocates what the file does not hold
    };
    for (const Case& c : cases) {
        MemIn r(c.bytes, 0);
        std::string text = "old";
        EXPECT_EQ(r.in.read_string(text), c.ok) << c.text;
        EXPECT_EQ(text, c.text);
        EXPECT_EQ((r.in.state() & zelvo::io::state_fail) != 0, !c.ok);
    }
    MemIn strict(le(-2));
    std::string text;
    EXPECT_THROW(strict.in.read_string(text), zelvo::io::Failure);
}

TEST(StreamRead, FailedReadsLeaveTheTargetAndStopLaterReads) {
    MemIn r(std::string("\x01\x02", 2), 0);
    int32_t v = 42;
    // Two of the four bytes are there, so the read meets the end, sets eof and fail, and v keeps
    // its 42. The failed state then stops read_bool before it changes b.
    EXPECT_FALSE(r.in.read_int32(v));
    EXPECT_EQ(v, 42);
    EXPECT_EQ(r.in.state(), zelvo::io::state_eof | zelvo::io::state_fail);
    bool b = true;
    EXPECT_FALSE(r.in.read_bool(b));
    EXPECT_TRUE(b);

    zelvo::io::IStream unattached;
    unattached.init(nullptr);
    unattached.set_exceptions(0);
    EXPECT_FALSE(unattached.read_int32(v));
    // Without a buffer the stream counts as bad, not as being at its end.
    EXPECT_EQ(unattached.state(), zelvo::io::state_bad | zelvo::io::state_fail);

    MemIn some(std::string("\x01\x02", 2), 0);
    char buf[4];
    // read_some may return fewer bytes than asked, here 2 of 4; a short count sets eof alone and
    // is not a failure.
    EXPECT_EQ(some.in.read_some(buf, 4), 2u);
    EXPECT_EQ(some.in.state(), zelvo::io::state_eof);
}

TEST(StreamRead, ExceptionsFromLoadAndBufferGoOn) {
    {
        Bomb bomb;
        MemOut m;
        m.out.write_object(&bomb);
        m.out.write_object(&bomb);
        MemIn r(m.bytes());
        EXPECT_THROW(r.in.read_object(), std::runtime_error);
        // The one left is the bomb on the stack: read_object deleted the object it had created
        // before the exception got out.
        EXPECT_EQ(Bomb::live, 1);  // the half-loaded one is gone
    }
    struct BrokenBuf : std::streambuf {
        int_type underflow() override { throw std::runtime_error("device"); }
    } broken;
    zelvo::io::IStream in;
    in.init(&broken);
    int32_t v = 0;
    // The buffer's own exception comes through instead of a Failure, and the stream is left bad
    // and failed.
    EXPECT_THROW(in.read_int32(v), std::runtime_error);
    EXPECT_EQ(in.state(), zelvo::io::state_bad | zelvo::io::state_fail);
}

TEST(StreamRead, BodyLengthMismatchFails) {
    struct Case {
        const zelvo::io::Object* object;
        const char* message;
    };
    Short s;
    Long l;
    for (const Case& c : {Case{&s, "Object: class tests_stream::Short - loaded less than must"},
                          Case{&l, "Object: class tests_stream::Long - loaded more than must"}}) {
        MemOut m;
        m.out.write_object(c.object);
        // Leaves bytes behind the body, so a load that reads too far is caught by the length check
        // and not by the end of the data.
        m.out.write_int32(9);
        const std::string before = kandrel::test::DefaultLogText();
        MemIn r(m.bytes());
        EXPECT_THROW(r.in.read_object(), zelvo::io::Failure);
        EXPECT_NE(new_log_since(before).find(std::string("[] error: ") + c.message), std::string::npos)
            << c.message;
        EXPECT_EQ(r.in.state() & 5, 5);
    }
}

TEST(StreamRead, UnknownClassIsSkipped) {
    Ghost ghost;
    MemOut m;
    m.out.write_object(&ghost);
    m.out.write_object(&ghost);
    m.out.write_int32(99);
    {
        const std::string before = kandrel::test::DefaultLogText();
        MemIn r(m.bytes(), 0);
        EXPECT_EQ(r.in.read_object(), nullptr);
        // The body length lets the reader jump over an object it cannot create. This sets
        // state_incomplete without state_fail, so reading goes on, and getting the 99 behind both
        // Ghost records proves that the position is right.
        EXPECT_EQ(r.in.state(), zelvo::io::state_incomplete);
        EXPECT_EQ(r.in.read_object(), nullptr);  // its later reference reads as none
        int32_t v = 0;
        EXPECT_TRUE(r.in.read_int32(v));
        EXPECT_EQ(v, 99);
        const std::string log = new_log_since(before);
        EXPECT_NE(log.find("[zelvo.io] warning: `class tests_stream::Ghost' factory not found.\r\n"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("[zelvo.io] warning: Object skipped.\r\n"), std::string::npos) << log;
    }
    {
        // The default mask throws for an incomplete read too.
        MemIn r(m.bytes());
        EXPECT_THROW(r.in.read_object(), zelvo::io::Failure);
    }
    {
        // Without body lengths there is nothing to skip by.
        MemOut legacy;
        legacy.out.set_flags(0);
        legacy.out.write_object(&ghost);
        const std::string before = kandrel::test::DefaultLogText();
        MemIn r(legacy.bytes(), 0);
        // The reader's flags must match the writer's, or the first body value would be taken for a
        // length.
        r.in.set_flags(0);
        EXPECT_EQ(r.in.read_object(), nullptr);
        EXPECT_EQ(r.in.state(), zelvo::io::state_fail);
        EXPECT_NE(new_log_since(before).find("[zelvo.io] error: Failed to skip object."), std::string::npos);
    }
    {
        // A negative body length cannot be skipped by: this is a failure and not just an
        // incomplete read.
        MemIn r(le(2) + name_ref("class tests_stream::Ghost") + le(-1), 0);
        EXPECT_EQ(r.in.read_object(), nullptr);
        EXPECT_EQ(r.in.state(), zelvo::io::state_fail);
    }
}

TEST(StreamRead, InvalidFactoryReferencesAreRefused) {
    struct Case {
        std::string bytes;
        bool legacy;
        std::string message;
    };
    const std::string tail = le(8) + le(0) + le(0);
    // In the current encoding a 0 after the object id announces a new name, given as length and
    // characters; another value is the number of a class already read, counted from 1. The older
    // encoding puts the name length there and uses 0 to announce a number. So the bytes 2, 0, 0
    // appear twice with different messages: an empty name in one, class number 0 in the other. The
    // overlong names are supplied in full, so the refusal cannot come from running out of data.
    const Case cases[] = {
        {le(2) + le(0) + le(5000) + std::string(5000, 'x'), false, "Invalid factory name length (5000)."},
        {le(2) + le(0) + le(4097) + std::string(4097, 'x'), false, "Invalid factory name length (4097)."},
        {le(2) + le(0) + le(0), false, "Invalid factory name length (0)."},
        {le(2) + le(0) + le(-3), false, "Invalid factory name length (-3)."},
        {le(2) + le(1) + tail, false,
         "Invalid factory id (1) while loading object. There are 0 factories loaded at the time."},
        {le(2) + name_ref(kPoint) + tail + le(3) + le(2) + tail, false,
         "Invalid factory id (2) while loading object. There are 1 factories loaded at the time."},
        {le(2) + le(-1) + tail, false, "Invalid factory id (-1)"},
        {le(2) + le(0) + le(0), true,
         "Invalid factory id (0) while loading object. There are 0 factories loaded at the time."},
        {le(2) + le(-7), true, "Invalid factory name length (-7)."},
        {le(2) + le(4097) + std::string(4097, 'x'), true, "Invalid factory name length (4097)."},
    };
    for (const Case& c : cases) {
        const std::string before = kandrel::test::DefaultLogText();
        MemIn r(c.bytes, 0);
        zelvo::io::Registry1 legacy;
        // Registry1 reads the older encoding, which has no body lengths, hence the flags 0.
        if (c.legacy) {
            r.in.init(&r.buf, &legacy);
            r.in.set_exceptions(0);
            r.in.set_flags(0);
        }
        void* first = r.in.read_object();
        // Only the case with two records gets a first object; in the others the first read is
        // already the refused one.
        void* second = first ? r.in.read_object() : nullptr;
        EXPECT_EQ(second, nullptr);
        EXPECT_NE(r.in.state() & zelvo::io::state_fail, 0) << c.message;
        EXPECT_NE(new_log_since(before).find("[zelvo.io] error: " + c.message), std::string::npos)
            << c.message;
        delete static_cast<Point*>(first);
    }
    // A refused length reads no name bytes.
    MemIn r(le(2) + le(0) + le(5000) + "abc", 0);
    r.in.read_object();
    // 12 is three int32 values: the object id, the 0 and the refused length.
    EXPECT_EQ(r.buf.pubseekoff(0, std::ios_base::cur, std::ios_base::in), 12);
    // Under the default mask the refusal throws with its own description.
    MemIn strict(le(2) + le(0) + le(5000));
    try {
        strict.in.read_object();
        FAIL();
    } catch (const zelvo::io::Failure& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Invalid factory name length (5000).", 0), 0u) << e.what();
    }
}

TEST(StreamRead, BackReferenceToAnotherClassFails) {
    MemOut m;
    Point p(1, 2);
    const int32_t cell = 5;
    m.out.write_object(&p);
    m.out.write_object(&p);
    m.out.write_block(&cell, 4, "long");
    m.out.write_block(&cell, 4, "long");
    // The ids in order are 2 for the point, 2 again, 3 for the cell and 3 again.
    const std::string bytes = m.bytes();
    {
        MemIn r(bytes, 0);
        void* first = r.in.read_object(&stream_point_factory);
        ASSERT_NE(first, nullptr);
        // This record is the id 2 alone, without a class, so the check has to use the class
        // remembered with the object: a Point is not a Label.
        EXPECT_EQ(r.in.read_object(&stream_label_factory), nullptr);
        EXPECT_EQ(r.in.state(), zelvo::io::state_fail);
        delete static_cast<Point*>(first);
    }
    {
        MemIn r(bytes);
        EXPECT_THROW(r.in.read_unique<Label>(), zelvo::io::Failure);
        EXPECT_EQ(Point::live, 1);  // the refused object is not kept
    }
    {
        // The same object owned twice is refused.
        MemIn r(bytes, 0);
        auto first = r.in.read_unique<Point>();
        ASSERT_TRUE(first);
        // Two unique_ptrs to one address would delete it twice, so the second request fails even
        // though the class matches.
        EXPECT_EQ(r.in.read_unique<Point>(), nullptr);
        EXPECT_EQ(r.in.state(), zelvo::io::state_fail);
    }
    {
        // A block referred to as an object, and an object as a block.
        MemIn r(bytes.substr(0, bytes.size() - 4) + le(2), 0);
        void* first = r.in.read_object();
        r.in.read_object();
        CellFactory cells;
        zelvo::io::ObjectRef block = r.in.read_block_ref(&cells, 4);
        ASSERT_NE(block.object, nullptr);
        EXPECT_EQ(r.in.state(), 0);
        EXPECT_EQ(r.in.read_block(&cells, 4), nullptr);
        EXPECT_EQ(r.in.state(), zelvo::io::state_fail);
        cells.delete_obj(block.object);
        delete static_cast<Point*>(first);
    }
}

TEST(StreamRead, BlockSizesAreChecked) {
    CellFactory cells;
    struct Case {
        std::string bytes;
        bool with_factory;
    };
    // The first block has 8 bytes where 4 are expected, the second has a negative size, and the
    // third claims 0x7FFFFFF0 bytes while only 4 are left.
    const Case cases[] = {
        {le(1) + name_ref("long") + le(8) + le(1) + le(2), true},
        {le(1) + name_ref("long") + le(-4), false},
        {le(1) + name_ref("long") + le(0x7FFFFFF0) + le(1), false},
    };
    for (const Case& c : cases) {
        MemIn r(c.bytes, 0);
        EXPECT_EQ(r.in.read_block(c.with_factory ? &cells : nullptr, 4), nullptr);
        EXPECT_NE(r.in.state() & zelvo::io::state_fail, 0);
    }
}

TEST(StreamLegacy, FilesWithoutTheMagicUseTheLegacyEncoding) {
    const std::string name = kPoint;
    // Names by length, a later use as 0 and the number; no body lengths.
    const std::string legacy = le(2) + le(static_cast<int32_t>(name.size())) + name + le(1) + le(2) + le(3) +
                               le(0) + le(1) + le(3) + le(4) + le(2);
    {
        MemOut m;
        zelvo::io::Registry1 registry;
        // Swaps in the registry for the older encoding. With the lengths off too, a record is id,
        // class and values: the point b goes out as 3, 0, 1, 3, 4.
        m.out.init(&m.buf, &registry);
        m.out.set_flags(0);
        Point a(1, 2), b(3, 4);
        m.out.write_object(&a);
        m.out.write_object(&b);
        m.out.write_object(&a);
        EXPECT_EQ(m.bytes(), legacy);
    }
    const std::string path = temp_file("legacy.dat");
    kandrel::test::WriteFileBytes(path, legacy);
    IFStream in(path);
    // With no magic at the start the stream picks Registry1 by itself, and the header length 0
    // means that the data begins at the first byte.
    EXPECT_EQ(in.flags() & zelvo::io::flag_lengths, 0);
    EXPECT_EQ(in.header_length(), 0);
    EXPECT_NE(dynamic_cast<zelvo::io::Registry1*>(in.current_registry()), nullptr);
    void* a = in.read_object();
    void* b = in.read_object();
    void* again = in.read_object();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(again, a);
    EXPECT_EQ(static_cast<Point*>(b)->x, 3);
    EXPECT_EQ(in.state(), 0);
    delete static_cast<Point*>(a);
    delete static_cast<Point*>(b);

    // Short files and a magic cut short are legacy too.
    for (const std::string& bytes : {std::string("\x05\x00", 2), kMagic.substr(0, 10) + "xxxxxxx" + le(5)}) {
        kandrel::test::WriteFileBytes(path, bytes);
        IFStream s(path, zelvo::open_in, 0);
        EXPECT_EQ(s.state(), 0);
        char first = 0;
        // Getting the very first byte shows that looking for the magic used up nothing of the
        // data.
        EXPECT_TRUE(s.read(&first, 1));
        EXPECT_EQ(first, bytes[0]);
    }
    // The magic without its flags is damaged.
    kandrel::test::WriteFileBytes(path, kMagic + "\x02");
    // One of the four flag bytes is present. As the magic is whole, the file no longer passes as
    // the older kind.
    EXPECT_THROW(IFStream s(path), zelvo::io::Failure);
}

TEST(StreamHeader, StoredFlagsDecideBodyLengths) {
    const std::string path = temp_file("flags.dat");
    {
        OFStream out;
        out.set_flags(0);
        out.open(path);
        Point p(5, 6);
        out.write_object(&p);
    }
    // The end of the scope closed the file. The stored flags are 0, so 5 and 6 follow the class
    // name with no length between them, and the reader learns this from the header without being
    // told.
    EXPECT_EQ(kandrel::test::ReadFileBytes(path), kMagic + le(0) + le(2) + name_ref(kPoint) + le(5) + le(6));
    IFStream in(path);
    EXPECT_EQ(in.flags(), 0);
    auto p = in.read_unique<Point>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->y, 6);
}

TEST(StreamFailure, MessagesNameTheFile) {
    const std::string missing = temp_file("missing.dat");
    try {
        IFStream in(missing);
        FAIL();
    } catch (const zelvo::io::Failure& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("('" + missing + "')"), std::string::npos) << text;
        // A position above 0 means that some text stands before the path.
        EXPECT_GT(text.find("('"), 0u) << "the system's text comes first: " << text;
    }
    IFStream quiet(missing, zelvo::open_in, 0);
    EXPECT_EQ(quiet.state(), zelvo::io::state_fail);
    EXPECT_FALSE(quiet.is_open());

    const std::string path = temp_file("short.dat");
    // The header is complete and two of the four value bytes follow, so opening succeeds and only
    // the read fails.
    kandrel::test::WriteFileBytes(path, kHeader + "\x01\x02");
    IFStream in(path);
    int32_t v;
    try {
        in.read_int32(v);
        FAIL();
    } catch (const zelvo::io::Failure& e) {
        EXPECT_STREQ(e.what(), ("i/o error ('" + path + "')").c_str());
    }

    // A buffer that is not a file buffer is named by its class.
    MemIn mem("");
    try {
        mem.in.read_int32(v);
        FAIL();
    } catch (const zelvo::io::Failure& e) {
        EXPECT_EQ(std::string(e.what()).rfind("i/o error ('class std::", 0), 0u) << e.what();
    }
}

TEST(StreamFailure, EmptyFactoryNameCannotBeWritten) {
    const int32_t cell = 0;
    MemOut current;
    EXPECT_THROW(
        {
            try {
                // The inner catch tells the types apart: a Failure would be recorded as an error
                // there, and only another exception reaches the outer check. The older registry
                // does throw a Failure for the same call.
                current.out.write_block(&cell, 4, "");
            } catch (const zelvo::io::Failure&) {
                ADD_FAILURE() << "the current kind throws the plain exception";
            }
        },
        zelvo::Exception);
    MemOut legacy;
    zelvo::io::Registry1 registry;
    legacy.out.init(&legacy.buf, &registry);
    EXPECT_THROW(legacy.out.write_block(&cell, 4, ""), zelvo::io::Failure);
}

TEST(StreamFailure, CloseReportsOutputThatNeverReachedTheDisk) {
    // Writes to /dev/full fail for lack of space, but only once the buffer is flushed, so the
    // error first shows in close.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    {
        OFStream out("/dev/full", zelvo::open_out);  // a device cannot be truncated
        ASSERT_EQ(out.state(), 0);                   // the header waits in the buffer
        out.write_int32(1);
        try {
            out.close();
            FAIL() << "a lost save must not look like a success";
        } catch (const zelvo::io::Failure& e) {
            EXPECT_NE(std::string(e.what()).find("('/dev/full')"), std::string::npos) << e.what();
        }
        EXPECT_EQ(out.state() & 5, 5);
    }
    {
        // The destructor never throws; the failure is logged.
        const std::string before = kandrel::test::DefaultLogText();
        {
            // No close call here: the destructor has to flush, meets the same error and can only
            // report it in the log.
            OFStream out("/dev/full", zelvo::open_out);  // a device cannot be truncated
            out.write_int32(1);
        }
        EXPECT_NE(new_log_since(before).find("[zelvo.io] error: '/dev/full' close failed."),
                  std::string::npos);
    }
}

TEST(StreamFile, ReopeningStartsAFreshStream) {
    const std::string first = temp_file("one.dat");
    const std::string second = temp_file("two.dat");
    OFStream out(first);
    Point p(1, 1);
    out.write_object(&p);
    // Opening again without close finishes the first file and forgets the point and its class.
    // Otherwise the second file would refer to the point by the bare id 2, and the two files would
    // differ.
    out.open(second);
    out.write_object(&p);
    out.close();
    EXPECT_EQ(kandrel::test::ReadFileBytes(first), kandrel::test::ReadFileBytes(second));
}

// A sink that cannot tell its position, like a pipe.
struct UnseekableBuf : std::streambuf {
    std::string data;
    // Returns not_eof for success, since eof would tell the writer that the character was lost.
    // Seeking is not overridden, and the base class's seek functions report failure.
    int overflow(int c) override {
        if (c != traits_type::eof()) data += traits_type::to_char_type(c);
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        data.append(s, size_t(n));
        return n;
    }
};

// The using declaration makes write_header public here, so a test can call it on a stream with no
// file behind it.
struct HeaderOut : zelvo::io::OStream {
    using OStream::write_header;
};

// Body lengths are patched in afterwards, which needs seeking: a stream that cannot seek writes
// a header without them.
TEST(StreamGolden, AnUnseekableStreamsHeaderDropsTheLengthsFlag) {
    UnseekableBuf pipe;
    HeaderOut out;
    out.init(&pipe);
    out.write_header();
    EXPECT_EQ(out.flags() & zelvo::io::flag_lengths, 0);
    EXPECT_EQ(pipe.data, kMagic + le(0));

    std::stringbuf seekable(std::ios::out | std::ios::binary);
    HeaderOut file;
    file.init(&seekable);
    file.write_header();
    // The same calls on a buffer that can seek keep the lengths flag and give the ordinary header.
    EXPECT_EQ(seekable.str(), kHeader);
}

}  // namespace
