/*
 * Checks that factories can be found by a class-name string, and that the reference-count blocks
 * built by a factory or by hand dispose of their object at the right moment. A factory is findable
 * from its construction to its destruction, so the tests control lookups through the lifetimes of
 * local objects. Widget and Gadget share one counter of living instances, which shows when objects
 * are really made and destroyed. A test that creates them must bring the counter back to zero,
 * because the next one compares absolute values.
 */
#include <gtest/gtest.h>

#include <string>

#include "zelvo/factory.h"
#include "zelvo/failure.h"
#include "zelvo_env.h"

namespace tests_factory {

int live = 0;

// The copy constructor is written out because an implicit one would not raise the counter, and
// destroying a copy would then push it below zero.
struct Widget {
    Widget() { ++live; }
    Widget(const Widget& other) : value(other.value) { ++live; }
    virtual ~Widget() { --live; }
    int value = 5;
};

// Its implicit copy constructor calls Widget's, so a copied Gadget is counted once.
struct Gadget : Widget {
    int extra = 9;
};

}  // namespace tests_factory

// These strings are the lookup keys: a factory for the type registers under exactly this text,
// including the leading "class ".
ZELVO_CLASS_NAME(tests_factory::Widget, "class tests_factory::Widget");
ZELVO_CLASS_NAME(tests_factory::Gadget, "class tests_factory::Gadget");

namespace {

using tests_factory::Gadget;
using tests_factory::live;
using tests_factory::Widget;

// A bare factory for lookups.
struct NamedFactory : zelvo::AbstractFactory {
    // Registration happens here, but there is no matching destructor: the name is withdrawn by the
    // base when the object dies, which the chain test relies on.
    explicit NamedFactory(const std::string& name) { register_as(name); }
    void* allocate() override { return nullptr; }
    void delete_obj(void*) override {}
    void* create_obj() override { return nullptr; }
    void* uninitialized_copy(void*, const void*) override { return nullptr; }
};

TEST(Factory, RegistersUnderTheClassNameAndMakesObjects) {
    {
        // The block bounds the factory's life, so the lookup after it can show that the name is
        // gone.
        zelvo::Factory<Gadget, 3> factory;
        EXPECT_EQ(factory.name(), "class tests_factory::Gadget");
        EXPECT_EQ(zelvo::find_factory("class tests_factory::Gadget"), &factory);
        EXPECT_STREQ(zelvo::runtime_class_name(typeid(Gadget)), "class tests_factory::Gadget");

        void* made = factory.create_obj();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(live, 1);
        // Changed from the default 9, so that the copy below can be told from a freshly built
        // Gadget.
        static_cast<Gadget*>(made)->extra = 11;

        // This is raw storage and holds no object yet. The counter reaches 2 only through the copy
        // built in it.
        void* memory = factory.allocate();
        void* copy = factory.uninitialized_copy(memory, made);
        EXPECT_EQ(copy, memory);
        EXPECT_EQ(static_cast<Gadget*>(copy)->extra, 11);
        EXPECT_EQ(live, 2);
        // A null destination yields null and constructs nothing; an extra object would spoil the
        // final count of zero.
        EXPECT_EQ(factory.uninitialized_copy(nullptr, made), nullptr);
        EXPECT_EQ(factory.to_object(made), nullptr);

        // The two objects need different endings. The first came from create_obj, so delete_obj
        // both destroys and frees it. The second lives in storage from allocate, so its destructor
        // is called by hand before the memory is released.
        factory.delete_obj(made);
        static_cast<Gadget*>(copy)->~Gadget();
        ::operator delete(memory);
        factory.delete_obj(nullptr);
        EXPECT_EQ(live, 0);
    }
    EXPECT_EQ(zelvo::find_factory("class tests_factory::Gadget"), nullptr);
}

// The factories are registered under short spellings and requested under long ones. The lookup
// shortens the namespaces in the request, for example "class
// graphics::mathematics::scene_graph::Node" becomes "class g::math::sg::Node".
TEST(FindFactory, TriesTheShortNamespaceSpellings) {
    NamedFactory win("class zelvo::win::Thing");
    NamedFactory both("class zelvo::win::d3d::Surface");
    NamedFactory all("class g::math::sg::Node");
    EXPECT_EQ(zelvo::find_factory("class zelvo::windows::Thing"), &win);
    EXPECT_EQ(zelvo::find_factory("class zelvo::windows::direct3d::Surface"), &both);
    // A request that is already partly short is still completed: only direct3d is left to turn
    // into d3d.
    EXPECT_EQ(zelvo::find_factory("class zelvo::win::direct3d::Surface"), &both);
    EXPECT_EQ(zelvo::find_factory("class graphics::mathematics::scene_graph::Node"), &all);
    EXPECT_EQ(zelvo::find_factory("class zelvo::Unknown"), nullptr);
    EXPECT_EQ(zelvo::find_factory("class zelvo::windows::Unknown"), nullptr);

    // Each occurrence is replaced, not just the first, and the result tells whether the string was
    // changed.
    std::string name = "windows::windows::x";
    EXPECT_TRUE(zelvo::normalize_factory_name(name));
    EXPECT_EQ(name, "win::win::x");
    std::string plain = "class a::B";
    EXPECT_FALSE(zelvo::normalize_factory_name(plain));
}

TEST(FindFactory, ChainsFactoriesOfOneName) {
    auto first = std::make_unique<NamedFactory>("class shared::Name");
    auto second = std::make_unique<NamedFactory>("class shared::Name");
    auto third = std::make_unique<NamedFactory>("class shared::Name");
    // Among factories of one name, the one registered first answers the lookup.
    EXPECT_EQ(zelvo::find_factory("class shared::Name"), first.get());
    // One in the middle of the chain leaves the others findable.
    second.reset();
    EXPECT_EQ(zelvo::find_factory("class shared::Name"), first.get());
    EXPECT_EQ(first->next(), third.get());
    // Removing the head must promote its successor, or the third factory would be lost while still
    // alive.
    first.reset();
    EXPECT_EQ(zelvo::find_factory("class shared::Name"), third.get());
    third.reset();
    EXPECT_EQ(zelvo::find_factory("class shared::Name"), nullptr);
}

TEST(FactoryException, GoesThroughTheHook) {
    // The default log is shared by the whole run, so only the text added after this point is
    // examined.
    const std::string before = kandrel::test::DefaultLogText();
    try {
        zelvo::throw_factory_exception("class a::Missing");
        FAIL();
    } catch (const zelvo::FactoryExc& e) {
        EXPECT_STREQ(e.what(), "Factory<class a::Missing> not found");
        EXPECT_EQ(e.name(), "class a::Missing");
    }
    const std::string log = kandrel::test::DefaultLogText().substr(before.size());
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(log.rfind("[exception] error: class zelvo::FactoryExc\r\n", 0), 0u) << log;
    EXPECT_NE(log.find("zelvo::throw_factory_exception : \r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("    Factory<class a::Missing> not found\r\n"), std::string::npos) << log;
}

TEST(PtrRefs, ObjectGoesWithTheLastUseAndTheBlockWithTheLastWeak) {
    // The block takes ownership of the Widget, and its deleter runs when the last use is released.
    auto* block = new zelvo::PtrRefsImpl<Widget*, zelvo::CheckedDeleter<Widget>>(new Widget);
    block->add_ref();
    block->add_ref();
    block->weak_count += 1;  // a weak handle elsewhere
    EXPECT_EQ(live, 1);
    block->release();
    EXPECT_EQ(live, 1);
    block->release();
    EXPECT_EQ(live, 0);
    EXPECT_EQ(block->get(), nullptr);
    // Both uses are gone and took nothing from the weak handle's count, which alone keeps the
    // block alive after its object.
    EXPECT_EQ(block->weak_count, 1);
    // One use and one weak count are put back by hand, so that a single release brings both to
    // zero and frees the block.
    block->weak_count = 1;
    block->use_count = 1;  // dispose is harmless once the object is gone
    block->release();      // destroys the block (checked by the sanitizer build)
}

TEST(RefsIoFactory, MakesCountBlocksForOneObject) {
    // Not deleted in this test: the count block made below takes the Widget over and destroys it
    // through delete_obj.
    Widget* shared = new Widget;
    zelvo::RefsIoFactory<Widget> factory(shared);
    EXPECT_TRUE(factory.name().empty());
    void* made = factory.create_obj();
    auto* counts = static_cast<zelvo::PtrRefsData*>(made);
    // A new block starts at zero and not at one, because its counts are expected to come from the
    // stream.
    EXPECT_EQ(counts->use_count, 0);
    EXPECT_EQ(counts->weak_count, 0);
    // A stream fills the counts from the block it reads.
    counts->use_count = 1;
    counts->weak_count = 1;
    factory.delete_obj(made);
    EXPECT_EQ(live, 0);

    void* memory = factory.allocate();
    EXPECT_THROW(factory.uninitialized_copy(memory, made), zelvo::FactoryExc);
    try {
        factory.uninitialized_copy(memory, nullptr);
    } catch (const zelvo::FactoryExc& e) {
        // The exception wraps whatever text it is given in "Factory<...> not found", so this
        // explanation appears where a class name would normally stand.
        EXPECT_STREQ(
            e.what(),
            "Factory<z::Factory::uninitialized_copy(): The factory does not support this method.> not found");
    }
    ::operator delete(memory);
}

}  // namespace
