// The settings store and the atomic writer on a failing machine: injected system-call failures,
// a missing folder chain, a file-size limit, killed writers and two processes writing at once.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/system/file.h"
#include "platform/system/file_faults.h"
#include "platform/system/registry.h"
#include "support/child_process.h"
#include "support/test_env.h"

namespace {

using kandrel::test::InChild;
using platform::FileFault;
using platform::RegistryStore;

// Shared by the store tests here, so they tell their values apart by name alone; the two writers
// below need their prefixes a and b for that.
const char kKey[] = "SOFTWARE\\Maker\\Game";

// Sorted because a folder is listed in no promised order. Comparing the whole listing with an
// expected one catches a lost file and a leftover temporary alike.
std::vector<std::string> Names(const std::string& dir) {
    std::vector<platform::DirEntry> entries;
    platform::ListDirectory(dir, entries);
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
}

// The file's bytes, or a word that fails the comparison where it is missing.
std::string BytesOr(const std::string& path) {
    return platform::FileExists(path) ? kandrel::test::ReadFileBytes(path) : "(missing)";
}

class FailingDisk : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends a test early, so a fault that was armed but never met cannot
    // reach the next test of this process.
    void TearDown() override { platform::ClearFileFaults(); }
};

// A store write has to carry over what the file already holds. Were an unreadable file taken for
// an empty store, writing Score would replace Level and Name with Score alone.
TEST_F(FailingDisk, AStoreWriteThatCannotReadItsFileFailsAndKeepsIt) {
    const std::string dir = kandrel::test::MakeTempDir();
    const std::string path = dir + "/registry.dat";
    RegistryStore store(path);
    ASSERT_TRUE(store.WriteDword(kKey, "Level", 7));
    ASSERT_TRUE(store.WriteString(kKey, "Name", "Ana"));
    const std::string before = kandrel::test::ReadFileBytes(path);
    struct Case {
        FileFault where;
        int error;
    } cases[] = {
        {FileFault::Open, EMFILE}, {FileFault::Open, EACCES}, {FileFault::Read, EIO}, {FileFault::Size, EIO}};
    for (const Case& c : cases) {
        platform::InjectFileFault(c.where, path, c.error);
        EXPECT_FALSE(store.WriteDword(kKey, "Score", 99)) << int(c.where);
        EXPECT_EQ(kandrel::test::ReadFileBytes(path), before) << int(c.where);
        // The erase gets a fault of its own: nothing clears the faults before the reads after the
        // loop, so each is expected to be spent by the call that meets it.
        platform::InjectFileFault(c.where, path, c.error);
        EXPECT_FALSE(store.Erase(kKey, "Level")) << int(c.where);
    }
    // Level has been through four refused erases by now, one for each case, and must still read as
    // 7.
    uint32_t level = 0;
    EXPECT_TRUE(store.ReadDword(kKey, "Level", level));
    EXPECT_EQ(level, 7u);
    // Once the disk answers again, writing goes on with everything kept.
    ASSERT_TRUE(store.WriteDword(kKey, "Score", 99));
    std::string name;
    EXPECT_TRUE(store.ReadString(kKey, "Name", name));
    EXPECT_EQ(name, "Ana");
}

TEST_F(FailingDisk, TheStoreMakesEveryMissingFolder) {
    const std::string dir = kandrel::test::MakeTempDir();
    const std::string path = dir + "/home/.config/kandrel/registry.dat";
    // Three folders are missing here: home, .config and kandrel. The write and the read use
    // separate store objects, so the 3 can only come back by way of the file.
    ASSERT_TRUE(RegistryStore(path).WriteDword(kKey, "Level", 3));
    uint32_t level = 0;
    EXPECT_TRUE(RegistryStore(path).ReadDword(kKey, "Level", level));
    EXPECT_EQ(level, 3u);
    EXPECT_TRUE(platform::CreateDirectories(dir + "/home/.config"));  // already there
    // A plain file in the middle of the path cannot become a folder, so the chain below it must be
    // reported as a failure.
    kandrel::test::WriteFileBytes(dir + "/plain", "x");
    EXPECT_FALSE(platform::CreateDirectories(dir + "/plain/below"));
}

TEST_F(FailingDisk, TwoProcessesWritingTheStoreLoseNothing) {
    const std::string path = kandrel::test::MakeTempDir() + "/registry.dat";
    constexpr int kPerWriter = 150;
    // The inner lambda copies the path and the prefix, so the writer it returns does not depend on
    // this call's parameters. It gives 1 at the first failed write and 0 after all 150, which
    // becomes the child's exit code.
    auto writer = [&](const char* prefix) {
        return [=] {
            RegistryStore store(path);
            for (int i = 0; i < kPerWriter; ++i)
                if (!store.WriteDword(kKey, prefix + std::to_string(i), static_cast<uint32_t>(i))) return 1;
            return 0;
        };
    };
    // Forked by hand so that it writes while InChild runs the second writer and collects its
    // result; two InChild calls in a row would never overlap.
    const pid_t first = ::fork();
    // _exit keeps the child from returning into the test runner and running the remaining tests a
    // second time.
    if (first == 0) _exit(writer("a")());
    const int second = InChild(writer("b"));
    int status = 0;
    // Reaped before the first ASSERT, which could otherwise leave the test with the child still
    // uncollected.
    waitpid(first, &status, 0);
    ASSERT_EQ(second, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    RegistryStore store(path);
    int found = 0;
    for (const char* prefix : {"a", "b"}) {
        for (int i = 0; i < kPerWriter; ++i) {
            uint32_t v = 0;
            // Each name must hold its own number, not merely exist. A writer that saved a copy of
            // the file read before the other's last write would drop that value, and the total
            // would fall short of 300.
            if (store.ReadDword(kKey, prefix + std::to_string(i), v) && v == static_cast<uint32_t>(i))
                ++found;
        }
    }
    EXPECT_EQ(found, 2 * kPerWriter);
}

TEST_F(FailingDisk, FailedAtomicWritesLeaveTheOldFileAndNoTemporary) {
    const std::string dir = kandrel::test::MakeTempDir();
    const std::string path = dir + "/save.dat";
    ASSERT_TRUE(platform::WriteFileAtomically(path, "old"));
    const std::vector<std::string> alone{"save.dat"};
    // The temporary file's name is not known in advance: faults on the folder's next file are
    // armed through the writer's own open of it, so these go through the file layer by name.
    for (FileFault where : {FileFault::Lock, FileFault::Write, FileFault::Sync}) {
        // The faults are armed in the child, whose memory is its own, so they vanish with it and
        // the checks below read through a file layer without faults. getpid() must be called there
        // too: the temporary's name carries the pid of the process that writes.
        const int status = InChild([&] {
            // Every temporary name this process picks, whatever serial earlier writes moved it to.
            platform::InjectFileFault(where, path + ".tmp" + std::to_string(getpid()) + ".", ENOSPC, 100);
            // Turned round on purpose: a refused write is the expected outcome and exits with 0, a
            // write that went through exits with 1.
            return platform::WriteFileAtomically(path, "new") ? 1 : 0;
        });
        EXPECT_EQ(status, 0) << int(where);
        EXPECT_EQ(kandrel::test::ReadFileBytes(path), "old") << int(where);
        EXPECT_EQ(Names(dir), alone) << int(where);
    }
}

// The file kept before goes only when the old file takes its name: a keep that fails, whether its
// link, the rename of the link or, without links, the copy fails, leaves it and replaces nothing.
TEST_F(FailingDisk, AKeepThatFailsLeavesTheFileKeptBefore) {
    struct Fault {
        FileFault where;
        int error;
    };
    // The faults of a case act together, in the order the keep meets them. In the first, the link
    // is refused with EPERM, the fallback copy then cannot be opened, so nothing is written and
    // kept still holds "older". With the link fault alone the copy succeeds, and kept becomes
    // "old".
    const struct Case {
        const char* what;
        std::vector<Fault> faults;
        bool written;
        const char* kept;
    } cases[] = {
        {"no link, and the copy fails",
         {{FileFault::Link, EPERM}, {FileFault::Open, ENOSPC}},
         false,
         "older"},
        {"the link cannot take the name", {{FileFault::Rename, EIO}}, false, "older"},
        {"no link, a copy", {{FileFault::Link, EPERM}}, true, "old"},
        {"a link", {}, true, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = kandrel::test::MakeTempDir();
        const std::string path = dir + "/list", kept = dir + "/kept";
        ASSERT_TRUE(platform::WriteFileAtomically(path, "old"));
        ASSERT_TRUE(platform::WriteFileAtomically(kept, "older"));
        // Armed on the kept name, not on the path, so only the keeping can fail and never the
        // final replacement.
        for (const Fault& f : c.faults) platform::InjectFileFault(f.where, kept, f.error);
        EXPECT_EQ(platform::WriteFileAtomically(path, "new", kept), c.written);
        // Must come before the reads: an open fault still armed on the kept name would hit the
        // check instead of the writer.
        platform::ClearFileFaults();
        EXPECT_EQ(BytesOr(path), c.written ? "new" : "old");
        EXPECT_EQ(BytesOr(kept), c.kept);
        // Exactly the two names, so neither the link nor the copy may leave its intermediate file,
        // whether the keep worked or not.
        EXPECT_EQ(Names(dir), (std::vector<std::string>{"kept", "list"}));
    }
    // Nothing to keep replaces nothing either.
    const std::string dir = kandrel::test::MakeTempDir();
    ASSERT_TRUE(platform::WriteFileAtomically(dir + "/kept", "older"));
    EXPECT_TRUE(platform::WriteFileAtomically(dir + "/list", "new", dir + "/kept"));
    EXPECT_EQ(BytesOr(dir + "/kept"), "older");
}

// The old file is kept by a second name while the path goes on naming it: a replacement that
// fails after the keep leaves the path naming the old file, never missing.
TEST_F(FailingDisk, AReplacementThatFailsAfterTheKeepLeavesThePathNamingTheOldFile) {
    const std::string dir = kandrel::test::MakeTempDir();
    const std::string path = dir + "/list", kept = dir + "/kept";
    ASSERT_TRUE(platform::WriteFileAtomically(path, "old"));
    // Aimed at the rename onto the path itself, so the keep is finished by then and only the last
    // step fails. Both names hold "old" afterwards, and the previous kept file would already be
    // gone.
    platform::InjectFileFault(FileFault::Rename, path, EIO);
    EXPECT_FALSE(platform::WriteFileAtomically(path, "new", kept));
    EXPECT_EQ(BytesOr(path), "old");
    EXPECT_EQ(BytesOr(kept), "old");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"kept", "list"}));
}

TEST_F(FailingDisk, AFileSizeLimitFailsTheWriteInsteadOfKillingTheProcess) {
    const std::string dir = kandrel::test::MakeTempDir();
    const std::string path = dir + "/save.dat";
    ASSERT_TRUE(platform::WriteFileAtomically(path, "old"));
    // Done in a child because the limit binds the whole process, and a lowered hard limit cannot
    // be raised again without privilege.
    const int status = InChild([&] {
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        // 100000 bytes run past the limit of 4096. The kernel then sends SIGXFSZ, which ends a
        // process by default, so an exit code of 0 shows both that the child outlived it and that
        // the write reported failure.
        return platform::WriteFileAtomically(path, std::string(100000, 'x')) ? 1 : 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(kandrel::test::ReadFileBytes(path), "old");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"save.dat"});
}

TEST_F(FailingDisk, TemporariesOfDeadWritersAreSweptAndLiveOnesKept) {
    const std::string dir = kandrel::test::MakeTempDir();
    const std::string path = dir + "/save.dat";
    // A writer killed between creating its temporary file and the rename.
    const pid_t dead = ::fork();
    if (dead == 0) _exit(0);
    // Until it is waited for, an ended child remains as a zombie and its pid still counts as
    // existing. Only after this does the number belong to no process.
    waitpid(dead, nullptr, 0);
    // The parent's pid stands for another writer that is still running, whose temporary must be
    // left for it to finish.
    const std::string live = "save.dat.tmp" + std::to_string(getppid());
    // The first two, with and without a serial after the pid, are the dead writer's and must go.
    // Of the rest, one has a live pid, one has no number after .tmp, and one belongs to another
    // target, which a write to save.dat does not touch.
    for (const std::string& name :
         {"save.dat.tmp" + std::to_string(dead), "save.dat.tmp" + std::to_string(dead) + ".3", live,
          std::string("save.dat.tmpx"), std::string("other.dat.tmp1")})
        kandrel::test::WriteFileBytes(dir + "/" + name, "partial");
    ASSERT_TRUE(platform::WriteFileAtomically(path, "new"));
    std::vector<std::string> expected{"other.dat.tmp1", "save.dat", live, "save.dat.tmpx"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir), expected);
}

// The start-up sweep knows no target names: every dead writer's temporary file below the folder
// goes, in subfolders too, and nothing else; a linked folder is not entered.
TEST_F(FailingDisk, TheStartUpSweepRemovesDeadWritersTemporariesThroughTheTree) {
    const std::string dir = kandrel::test::MakeTempDir();
    const pid_t dead = ::fork();
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    const std::string gone = std::to_string(dead);
    const std::string alive = std::to_string(getppid());
    const std::string outside = kandrel::test::MakeTempDir();
    kandrel::test::WriteFileBytes(outside + "/users.id.tmp" + gone, "partial");
    std::filesystem::create_directories(dir + "/profiles/0/deeper");
    // The linked folder holds a file that would be swept if it lay in the tree, so following the
    // link would both delete it and raise the count.
    std::filesystem::create_directory_symlink(outside, dir + "/profiles/linked");
    // A folder with a dead writer's temporary name: the sweep goes by kind as well as by name.
    std::filesystem::create_directory(dir + "/folder.tmp" + gone);
    const std::vector<std::string> swept = {"users.id.tmp" + gone + ".0", "profiles/adventure.hs.tmp" + gone,
                                            "profiles/0/user.dat.tmp" + gone + ".12",
                                            "profiles/0/deeper/a.game.tmp" + gone + ".1"};
    // Each name misses the pattern in one way: no .tmp, a live pid, no number, a serial with a
    // letter, nothing before .tmp, one number too many, and a number beyond any pid Linux hands
    // out.
    const std::vector<std::string> kept = {"users.id",
                                           "users.id.tmp" + alive + ".0",
                                           "profiles/0/user.dat.tmpx",
                                           "profiles/0/user.dat.tmp" + gone + ".1x",
                                           "profiles/0/.tmp" + gone,
                                           "profiles/0/user.dat.tmp" + gone + "." + gone + ".1",
                                           "profiles/0/user.dat.tmp1234567890"};
    for (const std::string& name : swept) kandrel::test::WriteFileBytes(dir + "/" + name, "partial");
    for (const std::string& name : kept) kandrel::test::WriteFileBytes(dir + "/" + name, "kept");
    // The count must be 4, the files in the swept list; the folder, the linked file and the near
    // misses would each push it higher.
    EXPECT_EQ(platform::SweepStaleTemporaryFiles(dir + "/"), static_cast<int>(swept.size()));
    for (const std::string& name : swept) EXPECT_FALSE(std::filesystem::exists(dir + "/" + name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(dir + "/" + name)) << name;
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/folder.tmp" + gone));
    EXPECT_TRUE(std::filesystem::exists(outside + "/users.id.tmp" + gone));
    EXPECT_EQ(platform::SweepStaleTemporaryFiles(dir + "/missing"), 0);
}

TEST_F(FailingDisk, AReadOnlyTargetIsRefused) {
    const std::string dir = kandrel::test::MakeTempDir();
    const std::string path = dir + "/save.dat";
    ASSERT_TRUE(platform::WriteFileAtomically(path, "kept"));
    // A rename needs write permission on the folder, not on the file it replaces, so the system
    // alone would let the new file through. The writer has to look at the target's mode itself.
    ASSERT_TRUE(platform::SetReadOnly(path, true));
    EXPECT_FALSE(platform::WriteFileAtomically(path, "new"));
    EXPECT_EQ(kandrel::test::ReadFileBytes(path), "kept");
    ASSERT_TRUE(platform::SetReadOnly(path, false));
    EXPECT_TRUE(platform::WriteFileAtomically(path, "new"));
    EXPECT_FALSE(platform::WriteFileAtomically(dir, "a folder"));
}

}  // namespace
