// The generator is deterministic: a fresh run writes the same bytes as the build's run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "pack.h"
#include "support/test_env.h"

namespace contenttest {
namespace {

namespace fs = std::filesystem;

TEST(Generator, ASecondRunWritesTheSameBytes) {
    const std::string out = kandrel::test::MakeTempDir("pack");
    fs::copy(InPack("xml"), out + "/xml", fs::copy_options::recursive);
    // A copy of the generator, whose log goes beside it rather than into the build tree.
    const std::string generator = kandrel::test::MakeTempDir("generator") + "/contentgen";
    fs::copy_file(KANDREL_CONTENTGEN, generator);
    const std::string command = generator + " --program " + out + " --sounds " + KANDREL_SOURCE_SOUNDS +
                                " > " + out + "/log.txt 2>&1 && " + KANDREL_CONTENTGEN_OGG + " " + out +
                                "/data/sounds/slider.ogg >> " + out + "/log.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << kandrel::test::ReadFileBytes(out + "/log.txt");
    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(out + "/data")) {
        if (!entry.is_regular_file()) continue;
        const std::string relative = fs::relative(entry.path(), out).string();
        EXPECT_TRUE(kandrel::test::ReadFileBytes(entry.path().string()) ==
                    kandrel::test::ReadFileBytes(InPack(relative)))
            << relative;
        ++compared;
    }
    EXPECT_GT(compared, 300);
}

}  // namespace
}  // namespace contenttest
