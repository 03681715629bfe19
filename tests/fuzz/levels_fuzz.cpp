// The levels file over any bytes, on the generated content pack: a file the start-up's checks
// accept (its rules and the pictures it names) builds every level of both games, the first one's
// scene built and played a few steps.
#include <exception>

#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/XmlDocument.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_pack.h"
#include "fuzz/level_scene.h"
#include "fuzz/working_folder.h"
#include "game/app/DataPaths.h"
#include "game/main/ContentCheck.h"
#include "game/levels/LevelsValidation.h"
#include "game/session/Game.h"
#include "game/session/LevelDescriptions.h"

namespace {

// Levels built for one input; a file may describe thousands.
constexpr int kMostLevels = 40;

// The pack's own levels file comes back after each input, for the other targets of the process.
class LevelsFileInput {
public:
    LevelsFileInput(const uint8_t* data, size_t size)
        : shipped_(kandrel::fuzz::ReadFileBytes(zelvo::kandrel::levels_xml_path())) {
        kandrel::fuzz::WriteFileBytes(zelvo::kandrel::levels_xml_path(),
                                      std::string(reinterpret_cast<const char*>(data), size));
    }
    ~LevelsFileInput() { kandrel::fuzz::WriteFileBytes(zelvo::kandrel::levels_xml_path(), shipped_); }
    LevelsFileInput(const LevelsFileInput&) = delete;
    LevelsFileInput& operator=(const LevelsFileInput&) = delete;

private:
    std::string shipped_;
};

}  // namespace

KANDREL_FUZZ_TARGET(levels) {
    const kandrel::fuzz::WorkingFolder in_pack(kandrel::fuzz::UseGamePack());
    const LevelsFileInput input(data, size);
    zelvo::plinth::xml::Document document;
    if (!document.load(zelvo::kandrel::levels_xml_path()) ||
        !zelvo::kandrel::validate_levels(document).empty() ||
        !zelvo::kandrel::check_level_images(*zelvo::plinth::skin()->resource_manager(),
                                            zelvo::kandrel::levels_xml_path())
             .empty())
        return 0;
    int built = 0;
    for (const char* name : {"adventure", "survival"}) {
        zelvo::kandrel::Game game("root", name, nullptr);
        for (const auto& [location, description] : game.level_descriptions().locations()) {
            const int32_t count = game.level_descriptions().level_count(location);
            for (int32_t index = 0; index < count && built < kMostLevels; ++index, ++built) {
                if (!game.start_level(location, index))
                    kandrel::fuzz::PropertyFailed("a described level is not built");
                // A scene takes long to build: the file's first level shows that the rest of a level
                // plays.
                if (built == 0) kandrel::fuzz::PlayCurrentLevel(game);
                game.close_level();
            }
        }
    }
    return 0;
}
