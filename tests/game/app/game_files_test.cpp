#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app_env.h"
#include "engine/util/Paths.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/DataPaths.h"
#include "game/app/LanguageId.h"
#include "support/test_env.h"

namespace {

using namespace zelvo::kandrel;
using kandrel::test::GameLogText;
using kandrel::test::MakeTempDir;
using kandrel::test::WriteFileBytes;

TEST(GameFilesTest, ProgramDataIsNamedFromTheProgramsFolder) {
    EXPECT_EQ(data_folder(), "xml");
    EXPECT_EQ(levels_xml_path(), "xml/levels.xml");
    EXPECT_EQ(play_list_path(), "data/music/play_list.txt");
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
    const std::string shared = normal(Plinth::GetSharedAppDataFolder()) + "profiles";
    EXPECT_EQ(shared.rfind(kandrel::test::TempRoot(), 0), 0u) << shared;
    EXPECT_NE(shared.find("/Zelvanor/Kandrel/profiles"), std::string::npos) << shared;
    EXPECT_EQ(normal(profiles_folder()), shared);
    EXPECT_EQ(normal(users_id_path()), shared + "/users.id");
    EXPECT_EQ(normal(last_logged_user_path()), shared + "/last_logged_user.dat");
    EXPECT_EQ(normal(high_scores_path("survival")), shared + "/survival.hs");
}

TEST(GameFilesTest, LanguageFileDefaultsToEnglishAndSaysSo) {
    const std::string dir = MakeTempDir("lang");
    struct Case {
        const char* name;
        const char* text;  // null: no file
        const char* language;
        bool logged;
    };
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
    EXPECT_EQ(language_id(), "fr");
    std::filesystem::current_path(previous);
}

}  // namespace
