/*
 * Checks that two paths can be told to name one file or folder, and that a link can be read
 * without following it. The identity tests resolve links down to what they reach and fail where
 * that is missing. The target test needs nothing at the far end, since it asks only where the link
 * points.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/system/file.h"
#include "support/test_env.h"

namespace {

using kandrel::test::MakeTempDir;
using kandrel::test::WriteFileBytes;

// A link and what it points at are one folder; two folders, or a folder and a file in it, are not.
TEST(FileIdentityTest, ALinkIsWhatItPointsAt) {
    const std::string dir = MakeTempDir();
    ASSERT_TRUE(platform::CreateDirectory(dir + "/a"));
    ASSERT_TRUE(platform::CreateDirectory(dir + "/b"));
    WriteFileBytes(dir + "/a/file", "x");
    ASSERT_EQ(::symlink((dir + "/a").c_str(), (dir + "/link").c_str()), 0);
    // A link to a link, so the identity has to come from the end of the chain and not from the
    // next step.
    ASSERT_EQ(::symlink((dir + "/link").c_str(), (dir + "/link_to_link").c_str()), 0);
    platform::FileIdentity a, b, file, link, link_to_link;
    ASSERT_TRUE(platform::GetFileIdentity(dir + "/a", a));
    ASSERT_TRUE(platform::GetFileIdentity(dir + "/b", b));
    ASSERT_TRUE(platform::GetFileIdentity(dir + "/a/file", file));
    ASSERT_TRUE(platform::GetFileIdentity(dir + "/link", link));
    ASSERT_TRUE(platform::GetFileIdentity(dir + "/link_to_link", link_to_link));
    EXPECT_EQ(link, a);
    EXPECT_EQ(link_to_link, a);
    EXPECT_NE(a, b);
    EXPECT_NE(a, file);
}

// Where a link points, whether anything is there or not: from its own folder when relative.
TEST(FileIdentityTest, ALinksTargetIsTakenFromItsOwnFolder) {
    const std::string dir = MakeTempDir();
    ASSERT_EQ(::symlink("gone", (dir + "/relative").c_str()), 0);
    ASSERT_EQ(::symlink("/elsewhere/gone", (dir + "/absolute").c_str()), 0);
    // A plain file and a missing name both give the empty string, so an empty target means "not a
    // link".
    WriteFileBytes(dir + "/file", "x");
    EXPECT_EQ(platform::LinkTarget(dir + "/relative"), dir + "/gone");
    EXPECT_EQ(platform::LinkTarget(dir + "/absolute"), "/elsewhere/gone");
    EXPECT_EQ(platform::LinkTarget(dir + "/file"), "");
    EXPECT_EQ(platform::LinkTarget(dir + "/missing"), "");
}

TEST(FileIdentityTest, NothingThereHasNoIdentity) {
    const std::string dir = MakeTempDir();
    // The link itself exists, but its identity would be that of its target, which does not.
    ASSERT_EQ(::symlink((dir + "/gone").c_str(), (dir + "/dangling").c_str()), 0);
    platform::FileIdentity identity;
    EXPECT_FALSE(platform::GetFileIdentity(dir + "/missing", identity));
    EXPECT_FALSE(platform::GetFileIdentity(dir + "/dangling", identity));
}

}  // namespace
