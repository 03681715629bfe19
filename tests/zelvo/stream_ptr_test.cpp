/*
 * Checks how shared and weak pointers to stream objects are written and read back: the exact
 * bytes, who owns what after reading, and which inputs must fail. A pointer takes two records, the
 * object and then its count block, and both draw ids from one sequence. The stream keeps a share
 * of what it read until it is destroyed, so ownership is checked after the MemIn's scope ends. The
 * last part covers the nesting limit and calls the registry's header functions directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "stream_fixtures.h"
#include "support/test_env.h"

namespace {

using namespace tests_stream;
namespace zs = zelvo::io::stream;

zelvo::Factory<Node, 3> ptr_node_factory;

const std::string kNode = "class tests_stream::Node";

// The count block after a shared object: id, the "long" name (or its number), size 4, value 0.
std::string count_block(int32_t id, bool first) {
    // The short form is 2 because the pointed-to class took number 1 and "long" is the second name
    // in the stream; it fits only that order.
    return le(id) + (first ? name_ref("long") : le(2)) + le(4) + le(0);
}

TEST(SharedPtrStream, GoldenReferenceAndNull) {
    auto node = std::make_shared<Node>();
    node->name = "n";
    MemOut m;
    zs::write_shared_ptr(m.out, node);
    zs::write_shared_ptr(m.out, node);
    zs::write_shared_ptr(m.out, std::shared_ptr<Node>());
    // Node body: name, a null weak parent (two null headers), no children.
    const std::string body = le(1) + "n" + le(0) + le(0) + le(0);
    // The body is 4 + 1 + 12 = 17 bytes. The node takes id 2 and its count block id 3, so the
    // second write is just those two ids, and the null pointer is two zeros.
    const std::string expected = le(2) + name_ref(kNode) + le(static_cast<int32_t>(body.size())) + body +
                                 count_block(3, true) + le(2) + le(3) + le(0) + le(0);
    EXPECT_EQ(m.bytes(), expected);
    EXPECT_EQ(m.out.state(), 0);
}

TEST(SharedPtrStream, EveryReferenceReadsAsOneOwner) {
    auto root = std::make_shared<Node>();
    root->name = "root";
    auto a = std::make_shared<Node>();
    a->name = "a";
    a->parent = root;
    auto b = std::make_shared<Node>();
    b->name = "b";
    b->parent = root;
    root->children = {a, b, a};
    MemOut m;
    zs::write_shared_ptr(m.out, root);
    // The stream already knows b from the root's list, so the weak pointer must come back as that
    // same node and not as a second copy.
    zs::write_weak_ptr(m.out, std::weak_ptr<Node>(b));

    std::shared_ptr<Node> read;
    std::weak_ptr<Node> weak_b;
    {
        MemIn r(m.bytes());
        read = zs::read_shared_ptr<Node>(r.in);
        weak_b = zs::read_weak_ptr<Node>(r.in);
        EXPECT_EQ(r.in.state(), 0);
    }
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, "root");
    ASSERT_EQ(read->children.size(), 3u);
    EXPECT_EQ(read->children[0], read->children[2]);
    EXPECT_EQ(read->children[1]->name, "b");
    EXPECT_EQ(read->children[0]->parent.lock(), read);
    EXPECT_EQ(weak_b.lock(), read->children[1]);
    // Held by its two places in the root's list; the finished stream keeps nothing.
    EXPECT_EQ(read->children[0].use_count(), 2);
    // The children's parent links are weak, which leaves this variable as the root's single owner;
    // a strong link back would form a cycle and leak.
    EXPECT_EQ(read.use_count(), 1);
}

TEST(SharedPtrStream, AWeakPointerAloneLivesAsLongAsTheStream) {
    const int before = Point::live;
    std::string bytes;
    {
        MemOut m;
        auto p = std::make_shared<Point>(4, 5);
        zs::write_weak_ptr(m.out, std::weak_ptr<Point>(p));
        bytes = m.bytes();
    }
    EXPECT_EQ(Point::live, before);
    std::weak_ptr<Point> weak;
    {
        MemIn r(bytes);
        weak = zs::read_weak_ptr<Point>(r.in);
        ASSERT_FALSE(weak.expired());
        EXPECT_EQ(weak.lock()->y, 5);
    }
    // No strong pointer was read, so the stream's own share was the last one, and its end frees
    // the Point.
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(Point::live, before);
}

TEST(SharedPtrStream, WrongClassOrPlainObjectFails) {
    zelvo::Factory<Point, 3> point_factory;
    auto p = std::make_shared<Point>(1, 2);
    {
        MemOut m;
        zs::write_shared_ptr(m.out, p);
        MemIn r(m.bytes());
        EXPECT_THROW(zs::read_shared_ptr<Node>(r.in), zelvo::io::Failure);
    }
    {
        // A shared reference to an object its reader got as a plain one.
        MemOut m;
        m.out.write_object(p.get());
        zs::write_shared_ptr(m.out, p);
        MemIn r(m.bytes(), 0);
        // This unique_ptr already owns the object, and a shared_ptr to the same address would
        // delete it a second time. The read must refuse; with the exception mask 0 that shows as
        // null plus state_fail instead of a throw.
        std::unique_ptr<Point> plain(static_cast<Point*>(r.in.read_object()));
        ASSERT_TRUE(plain);
        EXPECT_EQ(zs::read_shared_ptr<Point>(r.in), nullptr);
        EXPECT_NE(r.in.state() & zelvo::io::state_fail, 0);
    }
    {
        // A node that names itself as its own child is refused: it would own itself.
        MemIn r(le(2) + name_ref(kNode) + le(28) + le(0) + le(0) + le(0) + le(1) + le(2) +
                    count_block(3, true) + count_block(3, true),
                0);
        EXPECT_EQ(zs::read_shared_ptr<Node>(r.in), nullptr);
        EXPECT_NE(r.in.state() & zelvo::io::state_fail, 0);
    }
}

TEST(SharedPtrStream, RegistryLookups) {
    zs::BoostRegistry registry;
    int anchor = 0;
    EXPECT_EQ(zs::find_shared_ptr(registry, &anchor), nullptr);
    EXPECT_TRUE(zs::find_weak_ptr(registry, &anchor).expired());
    auto first = std::make_shared<int>(1);
    auto second = std::make_shared<int>(2);
    zs::store_shared_ptr(registry, &anchor, first);
    // A second store under the same address replaces the first and releases the old share, so
    // first falls back to a use count of 1.
    zs::store_shared_ptr(registry, &anchor, second);
    EXPECT_EQ(zs::find_shared_ptr(registry, &anchor), second);
    EXPECT_EQ(zs::find_weak_ptr(registry, &anchor).lock(), second);
    EXPECT_EQ(first.use_count(), 1);
}

}  // namespace

namespace {

// Builds a straight line of nested nodes and returns its bytes. The root counts as a level, so
// levels = 3 adds two nodes below it. The raw tip stays valid because its parent's list owns the
// node.
std::string chain_bytes(int levels) {
    auto root = std::make_shared<Node>();
    Node* tip = root.get();
    for (int i = 1; i < levels; ++i) {
        tip->children.push_back(std::make_shared<Node>());
        tip = tip->children.back().get();
    }
    MemOut m;
    zs::write_shared_ptr(m.out, root);
    return m.bytes();
}

TEST(SharedPtrStream, NestingIsBounded) {
    // A chain of exactly the limit must load and one level more must throw. The chain lengths
    // follow kMaxNesting, while the expected message holds 256 as a literal.
    const int limit = zelvo::io::IStream::kMaxNesting;
    {
        MemIn r(chain_bytes(limit));
        EXPECT_TRUE(zs::read_shared_ptr<Node>(r.in));
    }
    MemIn r(chain_bytes(limit + 1));
    try {
        zs::read_shared_ptr<Node>(r.in);
        FAIL();
    } catch (const zelvo::io::Failure& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Objects nested deeper than 256 levels.", 0), 0u) << e.what();
    }
}

TEST(Registry, ForgettingAndSkipping) {
    zelvo::io::Registry2 registry;
    MemOut m;
    m.out.init(&m.buf, &registry);
    const int32_t cell = 1;
    m.out.write_block(&cell, 4, "long");
    registry.forget_factories();
    m.out.write_block(&cell, 4, "long");  // the object is known: its id alone
    // Ids go on after forgetting: the third write gets 3, so the id 2 does not come to stand for
    // two records.
    registry.forget_objects();
    m.out.write_block(&cell, 4, "long");  // known to neither memory: all of it, name in full
    EXPECT_EQ(m.bytes(),
              le(2) + name_ref("long") + le(4) + le(1) + le(2) + le(3) + name_ref("long") + le(4) + le(1));

    // Three headers: an unshared object with its class name in full, the unknown id 3 with class
    // number 1, and a null, for which the call returns false.
    MemIn r(le(1) + name_ref("long") + le(3) + le(1) + le(0));
    zelvo::io::Registry2 reader;
    r.in.init(&r.buf, &reader);
    EXPECT_TRUE(reader.skip_object_header(r.in));
    EXPECT_EQ(reader.factories_read(), 1u);
    EXPECT_TRUE(reader.skip_object_header(r.in));  // an unknown id is followed by its factory
    EXPECT_FALSE(reader.skip_object_header(r.in));
    EXPECT_EQ(r.in.state(), 0);

    // The id 1 is never remembered: it always stands for a fresh object.
    int object = 0;
    zelvo::io::ObjectRef ref;
    ref.object = &object;
    reader.remember_object(ref, zelvo::io::ObjectHeader{1});
    reader.remember_object(ref, zelvo::io::ObjectHeader{7});
    // Id 7 was remembered and stands alone, so false means that nothing follows to load. The pair
    // 1, 1 is an unshared object of class number 1, which this reader knows from the "long" it
    // read above.
    MemIn again(le(7) + le(1) + le(1));
    again.in.init(&again.buf, &reader);
    zelvo::io::ObjectRef found;
    zelvo::io::ObjectHeader header;
    EXPECT_FALSE(reader.read_object_header(again.in, found, header));
    EXPECT_TRUE(found.reference);
    EXPECT_EQ(found.object, &object);
    found = zelvo::io::ObjectRef();
    EXPECT_TRUE(reader.read_object_header(again.in, found, header));
    EXPECT_FALSE(found.reference);
    EXPECT_EQ(header.id, 1);
}

}  // namespace
