/*
 * Checks where the game keeps its files and how it picks its language, against real files below a
 * temporary root. Program data is named by relative paths, so those tests depend on the working
 * folder, while player files lie below the shared data folder. The skin settings' language, the
 * working folder and the game log are shared by the whole process: a test that changes one of the
 * first two resets it, and one that looks at the log compares just what was added since it began.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app_env.h"
#include "engine/util/Paths.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/DataPaths.h"
#include "game/app/LanguageId.h"
#include "game/app/SavedFile.h"
#include "game/app/User.h"
#include "game/app/UserList.h"
#include "stored_bytes.h"
#include "support/test_env.h"
#include "zelvo/stream.h"

namespace {

using namespace zelvo::kandrel;
using kandrel::test::GameLogText;
using kandrel::test::MakeTempDir;
using kandrel::test::ReadFileBytes;
using kandrel::test::WriteFileBytes;

TEST(GameFilesTest, ProgramDataIsNamedFromTheProgramsFolder) {
    EXPECT_EQ(data_folder(), "xml");
    EXPECT_EQ(levels_xml_path(), "xml/levels.xml");
    EXPECT_EQ(play_list_path(), "data/music/play_list.txt");
    // The language appears twice in the path, as a folder and in the file name. It is
    // process-wide, so it is cleared again at the end for the tests that follow.
    zelvo::plinth::set_language("de");
    EXPECT_EQ(default_scores_path(), "xml/de/default_scores_de.xml");
    zelvo::plinth::set_language("");
}

// The engine finds the shared folder once, under the XDG_DATA_HOME of the moment (each test
// process sets its own below its temporary root).
TEST(GameFilesTest, PlayerFilesLieInTheSharedDataFolder) {
    auto normal = [](std::string path) {
        for (char& c : path)
            if (c == '\\') c = '/';
        return path;
    };
    // The name is joined without a separator, so the shared folder has to end in one.
    const std::string shared = normal(Plinth::GetSharedAppDataFolder()) + "profiles";
    EXPECT_EQ(shared.rfind(kandrel::test::TempRoot(), 0), 0u) << shared;
    EXPECT_NE(shared.find("/Zelvanor/Kandrel/profiles"), std::string::npos) << shared;
    // As the file system names them, whatever separators the shared folder comes with.
    EXPECT_EQ(profiles_folder(), shared);
    EXPECT_EQ(users_id_path(), shared + "/users.id");
    EXPECT_EQ(last_logged_user_path(), shared + "/last_logged_user.dat");
    EXPECT_EQ(high_scores_path("survival"), shared + "/survival.hs");
}

// A list written while the profiles folder was named with "\\" (as the application-data folder
// spells its part) reads as it stands: each player loads from the folder its entry names, and the
// list is neither repaired nor written again.
TEST(GameFilesTest, AListNamingItsFoldersWithTheOtherSeparatorReadsAsItStands) {
    using kandrel::test::Str;
    using kandrel::test::Word;
    const std::string dir = MakeTempDir("old_list");
    std::string spelled = dir;
    // The first slash stays, which keeps the path absolute: "/tmp/x" becomes "/tmp\x".
    std::replace(spelled.begin() + 1, spelled.end(), '/', '\\');
    const std::vector<std::string> names = {"Ann", "Bob"};
    // A header, two words of 2, then three strings for each player: name, folder and profile path.
    std::string list = kandrel::test::kStreamHeader + Word(2) + Word(2);
    for (size_t number = 0; number < names.size(); ++number) {
        const std::string folder = dir + "/" + std::to_string(number);
        std::filesystem::create_directories(folder);
        const User user(names[number]);
        ASSERT_TRUE(
            write_stream_file(folder + "/user.dat", [&](zelvo::io::OStream& out) { user.write(out); }));
        const std::string old_folder = spelled + "/" + std::to_string(number);
        list += Str(names[number]) + Str(old_folder) + Str(old_folder + "/user.dat");
    }
    WriteFileBytes(dir + "/users.id", list);
    const std::string log_before = GameLogText();

    UserList users(dir);
    for (size_t number = 0; number < names.size(); ++number) {
        const std::shared_ptr<User> user = users.load_user(names[number]);
        ASSERT_NE(user, nullptr) << names[number];
        EXPECT_EQ(user->folder(), dir + "/" + std::to_string(number));
    }
    // Comparing bytes also catches a write that would merely respell the folders.
    EXPECT_EQ(ReadFileBytes(dir + "/users.id"), list);
    EXPECT_EQ(GameLogText().substr(log_before.size()), "");
}

TEST(GameFilesTest, LanguageFileDefaultsToEnglishAndSaysSo) {
    const std::string dir = MakeTempDir("lang");
    struct Case {
        const char* name;
        const char* text;  // null: no file
        const char* language;
        bool logged;
    };
    // A language can become part of a path, as in xml/de/default_scores_de.xml, so "../../x" is
    // refused like an empty or absent one: the answer is "en" and the log names the file.
    const Case cases[] = {
        {"de.xml", "<root><language lang=\"de\"/></root>", "de", false},
        {"missing.xml", nullptr, "en", true},
        {"empty.xml", "<root><language lang=\"\"/></root>", "en", true},
        {"other.xml", "<root><speech lang=\"de\"/></root>", "en", true},
        {"path.xml", "<root><language lang=\"../../x\"/></root>", "en", true},
    };
    for (const Case& c : cases) {
        const std::string file = dir + "/" + c.name;
        if (c.text) WriteFileBytes(file, c.text);
        // The log grows at its end, so the length before the call marks where this case's text
        // starts.
        const size_t before = GameLogText().size();
        EXPECT_EQ(read_language_id(file), c.language) << c.name;
        const std::string added = GameLogText().substr(before);
        EXPECT_EQ(added.find("No language in " + file + "; the language is \"en\"") != std::string::npos,
                  c.logged)
            << c.name << ": " << added;
    }
}

// A temporary folder stands for the program's, as the working folder.
TEST(GameFilesTest, LanguageIdReadsTheProgramsFileOnceItNamesOne) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(MakeTempDir("program"));
    std::filesystem::create_directories("xml");
    WriteFileBytes("xml/language_id.xml", "<root><language lang=\"fr\"/></root>");
    EXPECT_EQ(language_id(), "fr");
    WriteFileBytes("xml/language_id.xml", "<root><language lang=\"de\"/></root>");
    // The file now says de, but the answer found first is kept for the process.
    EXPECT_EQ(language_id(), "fr");
    std::filesystem::current_path(previous);
}

}  // namespace
