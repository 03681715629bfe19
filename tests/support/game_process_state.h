#pragma once
// The game's process-wide objects and the skin, as a fresh process has them: for the programs
// that link the game, to run before every test (support/process_reset.h). The application-data
// folders and the paths made from them are apart (ResetGameDataPaths): the framework keeps the
// configuration file's path, made from the same folder, for the run.
#include <filesystem>
#include <string>

#include "engine/util/Paths.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/DataPaths.h"
#include "game/app/HighScoreTable.h"
#include "game/app/LanguageId.h"
#include "game/board/BonusPrices.h"
#include "game/board/Comb.h"
#include "game/board/CombPrices.h"
#include "game/levels/PuzzlePoints.h"
#include "game/screens/StartupScreens.h"
#include "platform/system/file.h"

namespace kandrel::test {

inline void ResetGameProcessState() {
    zelvo::kandrel::forget_startup_screens();
    zelvo::plinth::reset_skin_settings();
    zelvo::kandrel::forget_high_scores();
    zelvo::kandrel::CombPrices::forget();
    zelvo::kandrel::BonusPrices::forget();
    zelvo::kandrel::PuzzlePoints::forget();
    zelvo::kandrel::Comb::forget_comb_scale();
    zelvo::kandrel::forget_language_id();
}

// The process-wide objects, and what a test saved in the application-data folders emptied, as a
// fresh home would be. The folders stay found for the run, as the framework keeps the
// configuration file's path made from them.
inline void ResetGameProcessAndSavedFiles() {
    ResetGameProcessState();
    for (const std::string& folder : {Plinth::GetUserAppDataFolder(), Plinth::GetSharedAppDataFolder()}) {
        if (folder.empty()) continue;
        const std::string native = platform::NativePath(folder);
        std::error_code error;
        std::filesystem::remove_all(native, error);
        std::filesystem::create_directories(native, error);
    }
}

inline void ResetGameDataPaths() {
    zelvo::kandrel::forget_data_paths();
    Plinth::ResetAppDataFolders();
}

}  // namespace kandrel::test
