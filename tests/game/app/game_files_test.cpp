#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app_env.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/DataPaths.h"
#include "game/app/LanguageId.h"
#include "support/test_env.h"

namespace {

using namespace zelvo::kandrel;
using kandrel::test::GameLogText;
using kandrel::test::GameProgramFolder;
using kandrel::test::MakeTempDir;
using kandrel::test::WriteFileBytes;

TEST(GameFilesTest, ProgramDataLiesBesideTheExecutable) {
    const std::string program = GameProgramFolder();
    EXPECT_EQ(program_folder(), program);
    EXPECT_EQ(data_folder(), program + "/xml");
    EXPECT_EQ(levels_xml_path(), program + "/xml/levels.xml");
    EXPECT_EQ(play_list_path(), program + "/data/music/play_list.txt");
    zelvo::plinth::set_language("de");
    EXPECT_EQ(default_scores_path(), program + "/xml/de/default_scores_de.xml");
    zelvo::plinth::set_language("");
}

TEST(GameFilesTest, PlayerFilesLieInTheSharedDataFolder) {
    const std::string shared = std::string(std::getenv("XDG_DATA_HOME")) + "/Zelvanor/Kandrel/profiles";
    // The engine joins the sub-folder as the program names it; both separators work.
    auto normal = [](std::string path) {
        for (char& c : path)
            if (c == '\\') c = '/';
        return path;
    };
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

TEST(GameFilesTest, LanguageIdReadsTheProgramsFileOnceItNamesOne) {
    std::filesystem::create_directories(GameProgramFolder() + "/xml");
    WriteFileBytes(GameProgramFolder() + "/xml/language_id.xml", "<root><language lang=\"fr\"/></root>");
    EXPECT_EQ(language_id(), "fr");
    WriteFileBytes(GameProgramFolder() + "/xml/language_id.xml", "<root><language lang=\"de\"/></root>");
    EXPECT_EQ(language_id(), "fr");
}

}  // namespace
