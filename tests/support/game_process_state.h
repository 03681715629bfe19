#pragma once
// The game's process-wide objects and the skin, as a fresh process has them: for the programs
// that link the game, to run before every test (support/process_reset.h). The application-data
// folders and the paths made from them are apart (ResetGameDataPaths): the framework keeps the
// configuration file's path, made from the same folder, for the run.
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

inline void ResetGameDataPaths() {
    zelvo::kandrel::forget_data_paths();
    Plinth::ResetAppDataFolders();
}

}  // namespace kandrel::test
