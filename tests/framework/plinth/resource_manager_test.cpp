/*
 * Takes a resource manager through a group that loads, an empty group and one that names an absent
 * file. start_loading() picks the group and sets its total, then load_next() is called until it
 * returns false; that last call, not the last load, marks the group as loaded.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "../../engine/fonts/font_test_util.h"
#include "framework/plinth/ResourceManager.h"
#include "support/test_env.h"

namespace {

TEST(FrameworkResourceManager, LoadsAGroupStepByStepAndMarksItLoaded) {
    const std::string dir = kandrel::test::MakeTempDir("res");
    fonttest::WritePng(dir, "a.png", 1, 1, {0xFF00FF00u});
    fonttest::WritePng(dir, "b.png", 1, 1, {0xFF0000FFu});
    const std::string manifest = fonttest::WriteFile(
        dir, "m.xml",
        "<ResourceManifest><Resources id=\"G\"><SetDefaults path=\"" + dir +
            "\"/><Image path=\"a.png\"/><Image path=\"b.png\"/></Resources>"
            "<Resources id=\"Bad\"><Image id=\"x\" path=\"" +
            dir + "/none.png\"/></Resources><Resources id=\"Empty\"/></ResourceManifest>");
    zelvo::plinth::ResourceManager manager(nullptr);
    ASSERT_TRUE(manager.LoadManifest(manifest)) << manager.ErrorText();

    manager.start_loading("G");
    EXPECT_EQ(manager.total_count(), 2);
    EXPECT_TRUE(manager.load_next());
    EXPECT_TRUE(manager.load_next());
    EXPECT_EQ(manager.loaded_count(), 2);
    EXPECT_FALSE(manager.GroupIsLoaded("G"));
    EXPECT_FALSE(manager.load_next());
    EXPECT_TRUE(manager.GroupIsLoaded("G"));

    manager.start_loading("Empty");
    EXPECT_EQ(manager.total_count(), 0);
    // With nothing to load, the first call already returns false and marks the group.
    EXPECT_FALSE(manager.load_next());
    EXPECT_TRUE(manager.GroupIsLoaded("Empty"));

    manager.start_loading("Bad");
    try {
        manager.load_next();
        ADD_FAILURE() << "no throw";
    } catch (const std::runtime_error& e) {
        // The exception carries only this general text; which file failed is told by ErrorText().
        EXPECT_STREQ(e.what(), "Can't load resources");
    }
    EXPECT_NE(manager.ErrorText().find("none.png"), std::string::npos);
    // A failed group stays unmarked.
    EXPECT_FALSE(manager.GroupIsLoaded("Bad"));
    // A new start forgets the old error.
    manager.start_loading("G");
    EXPECT_FALSE(manager.HasFailed());
}

}  // namespace
