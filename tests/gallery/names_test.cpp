// A Russian name typed on the generated pack: the edit box takes Windows-1251's letters А to я
// (the pack's fonts draw them) and refuses what has no Windows-1251 letter, shows them as it
// shows Latin ones, and the profile keeps the name. Its pictures go to the gallery's "names"
// folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/plinth/ScreenControl.h"
#include "gallery/screen_snapshot.h"
#include "gallery/screens_sheet.h"
#include "game/app/UserList.h"
#include "game/main/entry_fixture.h"
#include "game/screens/NewUserScreen.h"
#include "game_player.h"
#include "game_steps.h"

namespace kandrel::test {
namespace {

using zelvo::kandrel::NewUserScreen;
using zelvo::plinth::ScreenControl;

constexpr int kBackspaceKey = 8;
const std::string kPictures = std::string(KANDREL_GALLERY_DIR) + "/screens_names";

// Ж, ё, the Latin ë, the euro sign and Я, in UTF-8 as the window hands them over: ë has no
// Windows-1251 form, and the edit box takes no byte between ASCII and А (ё is 184, € 136).
const char* const kTyped = "\xD0\x96\xD1\x91\xC3\xAB\xE2\x82\xAC\xD0\xAF";
// What is kept of it, in Windows-1251: Ж and Я.
const char* const kKept = "\xC6\xDF";
// The Cyrillic О in UTF-8 and in Windows-1251, drawn as the Latin O.
const char* const kCyrillicO = "\xD0\x9E";
const char* const kCyrillicOByte = "\xCE";

size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    size_t count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) count += a[i] != b[i];
    return count;
}

ScreenSnapshot Picture(const std::string& name, GamePlayer& game) {
    ScreenSnapshot shot;
    shot.name = name;
    shot.top_screen = game.top();
    shot.frame = game.frame(1);
    return shot;
}

std::string Typed(GamePlayer& game) {
    NewUserScreen* screen = game.top_as<NewUserScreen>();
    return screen ? screen->name() : "(no new-user screen)";
}

TEST(Names, ARussianNameIsTypedShownAsLatinLettersAreAndKept) {
    GamePlayer game(CopyOfProgramFolder());
    ASSERT_NO_FATAL_FAILURE(StartUp(game, "NewUserScreen"));
    const std::vector<uint32_t> empty = game.frame(1);

    game.type_text(kCyrillicO);
    EXPECT_EQ(Typed(game), kCyrillicOByte);
    const std::vector<uint32_t> cyrillic = game.frame(1);
    game.press_key(kBackspaceKey);
    game.type_text("O");
    EXPECT_EQ(Typed(game), "O");
    const std::vector<uint32_t> latin = game.frame(1);
    EXPECT_GT(Differing(latin, empty), 0u);
    EXPECT_EQ(Differing(cyrillic, latin), 0u) << "the Cyrillic О is drawn as the Latin O";

    game.press_key(kBackspaceKey);
    game.type_text(kTyped);
    EXPECT_EQ(Typed(game), kKept);
    std::vector<ScreenSnapshot> shots{Picture("new_user", game)};
    game.press_key(ScreenControl::kEnterKey);
    ASSERT_TRUE(game.wait_for("MainMenuScreen")) << game.top();
    game.settle();
    shots.push_back(Picture("main_menu", game));
    EXPECT_TRUE(WriteScreenPictures(shots, kPictures));

    zelvo::kandrel::UserList users;
    EXPECT_EQ(users.last_user(), kKept);
    EXPECT_EQ(users.names().count(kKept), 1u);
}

}  // namespace
}  // namespace kandrel::test
