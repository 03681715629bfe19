/*
 * Tests path handling that accepts both slash and backslash as separators: splitting, joining,
 * resolving and making paths absolute, then creating and deleting folders on disk, and last the
 * application data folders. The disk tests work in temporary folders. Some change the current
 * folder or environment variables, which belong to the whole process, and so set them back. The
 * data folder test walks through states that build on each other, so its steps cannot be
 * reordered.
 */
#include "engine/util/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/system/file.h"
#include "platform/system/folders.h"
#include "support/test_env.h"

namespace fs = std::filesystem;

namespace {

TEST(Paths, FileAndDirectoryParts) {
    // The dot belongs to the folder name, so it must not be taken for the start of an extension.
    EXPECT_EQ(Plinth::FileNameOfPath("dir.x\\file", true), "file");
    EXPECT_EQ(Plinth::FileNameOfPath("a/b\\c.txt", false), "c.txt");
    EXPECT_EQ(Plinth::FileNameOfPath("a/b\\c.txt", true), "c");
    EXPECT_EQ(Plinth::FileNameOfPath("name.ext", true), "name");
    EXPECT_EQ(Plinth::FileNameOfPath("name.tar.gz", true), "name.tar");
    EXPECT_EQ(Plinth::FileNameOfPath("dir/", false), "");
    EXPECT_EQ(Plinth::FileNameOfPath("dir/.x", true), "");  // a dot right after the separator cuts

    EXPECT_EQ(Plinth::DirectoryOfPath("a\\b/c", false), "a\\b");
    EXPECT_EQ(Plinth::DirectoryOfPath("a\\b/c", true), "a\\b/");
    EXPECT_EQ(Plinth::DirectoryOfPath("c.txt", true), "");

    EXPECT_EQ(Plinth::WithoutTrailingSlash("a\\b\\"), "a\\b");
    // Just one separator is removed, even if several end the path.
    EXPECT_EQ(Plinth::WithoutTrailingSlash("a//"), "a/");
    EXPECT_EQ(Plinth::WithoutTrailingSlash("a"), "a");
    // An empty path stays empty; adding a separator would turn "here" into the root.
    EXPECT_EQ(Plinth::WithTrailingSlash("", true), "");
    EXPECT_EQ(Plinth::WithTrailingSlash("x/", true), "x/");
    // Either kind of separator at the end will do. The flag picks only the one to be added: true
    // for a backslash, false for a slash.
    EXPECT_EQ(Plinth::WithTrailingSlash("x\\", false), "x\\");
    EXPECT_EQ(Plinth::WithTrailingSlash("x", true), "x\\");
    EXPECT_EQ(Plinth::WithTrailingSlash("x", false), "x/");
}

TEST(Paths, ResolveRelativePathTable) {
    struct Case {
        const char* relative;
        const char* base;
        const char* result;
    };
    // Leading "." and ".." steps are worked off against the base. In "..\..\x" on "a" the first
    // step uses up "a" and the second stays as "..\x". A ".." after a name, as in
    // "./img/../b.png", is left alone. A path starting with a separator takes just the drive of
    // the base, and a path with its own drive ignores the base.
    const Case cases[] = {
        {"..\\x", "C:\\a\\b", "C:\\a\\x"},
        {"images/a.png", "fonts\\", "fonts\\images\\a.png"},
        {"D:\\y", "C:\\anything", "D:\\y"},
        {"..\\..\\x", "a", "..\\x"},
        {"..\\x", "..", "..\\..\\x"},
        {"\\abs\\f", "C:\\a", "C:\\abs\\f"},
        {"a/b", "", "a/b"},
        {"./img/../b.png", "/data/fonts", "/data/fonts/img/../b.png"},
        {"./../b.png", "/data/fonts/", "/data/b.png"},
        {"f.png", "/data/fonts", "/data/fonts/f.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Plinth::ResolveRelativePath(c.relative, c.base), c.result) << c.relative << " | " << c.base;
    }
}

TEST(Paths, AbsolutePathIsAgainstTheCurrentDirectory) {
    const std::string cwd = Plinth::CurrentDirectory();
    EXPECT_EQ(Plinth::AbsolutePathOf("movie.swf"), cwd + "/movie.swf");
}

TEST(Paths, CurrentDirectoryKeepsLongPaths) {
    std::string deep = kandrel::test::MakeTempDir();
    while (deep.size() < 600) deep += "/a_rather_long_folder_name_to_pass_the_old_limit";
    // The path is over 600 characters, so a fixed buffer of 256 could not hold it.
    fs::create_directories(deep);
    const std::string before = platform::CurrentFolder();
    ASSERT_TRUE(platform::SetCurrentFolder(deep));
    const std::string seen = Plinth::CurrentDirectory();
    // Put back before the comparisons, which use full paths and do not depend on it.
    platform::SetCurrentFolder(before);
    // Both sides are made canonical because the temporary folder may itself be reached through a
    // link.
    EXPECT_EQ(fs::weakly_canonical(seen), fs::weakly_canonical(deep));
    EXPECT_GT(seen.size(), 256u);
}

TEST(Paths, MakeDirectoryPathCreatesEveryLevel) {
    const std::string dir = kandrel::test::MakeTempDir();
    // Backslashes have to be treated as separators here, or a single folder with backslashes in
    // its name would result; the one at the end adds no level.
    Plinth::MakeDirectoryPath(dir + "\\cached\\sounds\\");
    EXPECT_TRUE(platform::IsDirectory(dir + "/cached/sounds"));
    Plinth::MakeDirectoryPath(dir + "/cached/sounds/more");  // existing levels are fine
    EXPECT_TRUE(platform::IsDirectory(dir + "/cached/sounds/more"));
}

TEST(Paths, RemoveDirectoryTreeDeletesEverythingButNeverFollowsLinks) {
    const std::string dir = kandrel::test::MakeTempDir();
    const std::string outside = dir + "/outside";
    fs::create_directories(outside + "/inner");
    kandrel::test::WriteFileBytes(outside + "/keep.txt", "k");
    kandrel::test::WriteFileBytes(outside + "/inner/keep2.txt", "k");

    const std::string tree = dir + "/_dump";
    fs::create_directories(tree + "/sub/deeper");
    kandrel::test::WriteFileBytes(tree + "/a.png", "x");
    kandrel::test::WriteFileBytes(tree + "/sub/deeper/b.png", "x");
    // If deletion went through this link it would empty outside/inner, which the checks on both
    // kept files would reveal.
    fs::create_directory_symlink(outside, tree + "/sub/dirlink");
    fs::create_symlink(outside + "/keep.txt", tree + "/filelink");

    EXPECT_TRUE(Plinth::RemoveDirectoryTree(tree));
    // symlink_status looks at the entry itself, so a link left behind would be noticed even if its
    // target were gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_TRUE(fs::exists(outside + "/keep.txt"));
    EXPECT_TRUE(fs::exists(outside + "/inner/keep2.txt"));

    // A link given as the tree itself goes, its target stays.
    const std::string link = dir + "/linked_tree";
    fs::create_directory_symlink(outside, link);
    EXPECT_TRUE(Plinth::RemoveDirectoryTree(link));
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_TRUE(fs::exists(outside + "/inner/keep2.txt"));

    EXPECT_FALSE(Plinth::RemoveDirectoryTree("x"));
    EXPECT_FALSE(Plinth::RemoveDirectoryTree(dir + "/missing"));
}

TEST(AppDataFolders, EmptyUntilTheApplicationExistsThenFolderAndSubfolder) {
    // The shared folder does not exist yet: it is created when first asked for.
    const std::string shared = kandrel::test::MakeTempDir() + "/not/yet";
    setenv("XDG_DATA_HOME", shared.c_str(), 1);

    // Without a sub-folder there is nothing to give, application or not.
    Plinth::SetApplicationPresent(true);
    // Holds only while no sub-folder has been set in this process, so this check has to come
    // before SetAppDataSubfolder.
    EXPECT_EQ(Plinth::GetUserAppDataFolder(), "");
    Plinth::SetApplicationPresent(false);

    Plinth::SetAppDataSubfolder("\\Zelvanor\\Kandrel\\");
    // Now the sub-folder is known but the application is absent: both conditions are needed.
    EXPECT_EQ(Plinth::GetUserAppDataFolder(), "");
    EXPECT_EQ(Plinth::GetSharedAppDataFolder(), "");

    Plinth::SetApplicationPresent(true);
    // The sub-folder is appended as given, backslashes included, so the result mixes both
    // separators.
    EXPECT_EQ(Plinth::GetUserAppDataFolder(), platform::UserAppDataFolder() + "\\Zelvanor\\Kandrel\\");
    EXPECT_EQ(Plinth::GetSharedAppDataFolder(), shared + "\\Zelvanor\\Kandrel\\");
    // Asking for the folder created the shared root, including the missing "not" level above it.
    EXPECT_TRUE(platform::IsDirectory(shared));

    // Once found, the folders are kept.
    setenv("XDG_CONFIG_HOME", "/elsewhere", 1);
    // Neither the new variable nor the absent application may matter now, because the result was
    // stored by the first successful call.
    Plinth::SetApplicationPresent(false);
    EXPECT_EQ(Plinth::GetUserAppDataFolder(), kandrel::test::TempRoot() + "/config\\Zelvanor\\Kandrel\\");
    setenv("XDG_CONFIG_HOME", (kandrel::test::TempRoot() + "/config").c_str(), 1);

    // Names under the folder reach a real file through the platform's path rules.
    Plinth::MakeDirectoryPath(Plinth::GetSharedAppDataFolder() + "profiles\\");
    EXPECT_TRUE(platform::IsDirectory(shared + "/Zelvanor/Kandrel/profiles"));
    setenv("XDG_DATA_HOME", (kandrel::test::TempRoot() + "/data").c_str(), 1);
}

}  // namespace
