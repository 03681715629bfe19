/*
 * Loads groups from a manifest through a subclass that opens up ClearError and MarkGroupLoaded, to
 * show what a caller who steps through a group has to do for itself. A failed whole load leaves an
 * error behind until it is cleared; a stepped load ends without marking its group.
 */
#include <gtest/gtest.h>

#include <string>

#include "../fonts/font_test_util.h"
#include "engine/resources/ResourceManager.h"
#include "support/test_env.h"

namespace {

// A manager that loads a group step by step, as the UI framework's does.
class SteppingManager : public Plinth::ResourceManager {
public:
    SteppingManager() : Plinth::ResourceManager(nullptr) {}
    using Plinth::ResourceManager::ClearError;
    using Plinth::ResourceManager::MarkGroupLoaded;
};

TEST(ResourceManagerSubclass, ClearsTheErrorAndMarksAStepwiseGroupLoaded) {
    const std::string dir = kandrel::test::MakeTempDir("res");
    fonttest::WritePng(dir, "a.png", 1, 1, {0xFF00FF00u});
    const std::string manifest =
        fonttest::WriteFile(dir, "m.xml",
                            "<ResourceManifest><Resources id=\"G\"><Image id=\"a\" path=\"" + dir +
                                "/a.png\"/></Resources><Resources id=\"Bad\"><Image id=\"b\" path=\"" + dir +
                                "/none.png\"/></Resources></ResourceManifest>");
    SteppingManager manager;
    ASSERT_TRUE(manager.LoadManifest(manifest)) << manager.ErrorText();

    EXPECT_FALSE(manager.LoadGroup("Bad"));
    ASSERT_TRUE(manager.HasFailed());
    manager.ClearError();
    EXPECT_FALSE(manager.HasFailed());
    EXPECT_EQ(manager.ErrorText(), "");

    manager.BeginGroupLoad("G");
    while (manager.LoadNextResource()) {}
    // The loop also ends on an error, so HasFailed is asked first. Stepping to the end does not
    // mark G; the call to MarkGroupLoaded does, and for G alone.
    EXPECT_FALSE(manager.HasFailed());
    EXPECT_FALSE(manager.GroupIsLoaded("G"));
    manager.MarkGroupLoaded("G");
    EXPECT_TRUE(manager.GroupIsLoaded("G"));
    EXPECT_FALSE(manager.GroupIsLoaded("Bad"));
}

}  // namespace
