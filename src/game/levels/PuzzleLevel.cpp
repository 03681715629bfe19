/*
 * Runs a level that is solved by rearranging the board until it matches a picture. A rotation sets
 * changed_; the next is_complete() clears it and has check_solved() compare the cells with
 * puzzle_map_, and a match scores by the turns taken. The sample control is built from the same
 * puzzle_map_ and skin_. sample_ is null before create_level_controls() and after
 * destroy_level_controls(), so code that runs outside the scene has to test it.
 */
#include "game/levels/PuzzleLevel.h"

#include "game/controls/PuzzleSampleControl.h"
#include "game/descriptions/BoardMap.h"
#include "game/levels/PuzzlePoints.h"
#include "game/session/Game.h"
#include "game/session/GameStat.h"
#include "zelvo/stream.h"
#include "game/levels/LevelTutorials.h"
#include "game/tutorial/TutorialIds.h"
#include "game/tutorial/TutorialOverlay.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"

namespace zelvo::kandrel {

namespace {

constexpr int32_t kPuzzleLevelVersion = 0;
constexpr const char* kSampleKey = "root/puzzle_sample_control";
// What a cell the picture does not cover asks for: no kind matches it.
constexpr int32_t kNoFlower = -1;

// The picture's kind at a position, by the picture's own width.
int32_t wanted_kind(const BoardMap& picture, int32_t col, int32_t row) {
    // The column needs its own test because the picture is stored row by row: with width 4, column
    // 4 of row 2 would give index 12, which is column 0 of row 3.
    if (col >= picture.width || row >= picture.height) return kNoFlower;
    const size_t i = static_cast<size_t>(row) * static_cast<size_t>(picture.width) + static_cast<size_t>(col);
    // Stored kinds count from 1, so a stored 3 asks for kind 2 and a stored 0 gives -1, the same
    // as kNoFlower. The size test covers a cell list shorter than width times height.
    return i < picture.cells.size() ? picture.cells[i] - 1 : kNoFlower;
}

}  // namespace

PuzzleLevel::PuzzleLevel(Game& game, const LevelDescription& description)
    : Level(game, description),
      puzzle_map_(Level::description().puzzle_map),
      skin_(Level::description().flowers_set, Level::description().skin_size_set,
            Level::description().board.position, Level::description().board.dimensions),
      generator_(Level::description()),
      initer_(Level::description(), generator_) {}

// Defined here because the unique_ptr needs the complete PuzzleSampleControl to delete it, and the
// header only declares that class.
PuzzleLevel::~PuzzleLevel() = default;

void PuzzleLevel::on_cell_rotated(BoardManager&, const CellIndex&) { changed_ = true; }

void PuzzleLevel::init_board() { initer_.init(cells()); }

bool PuzzleLevel::is_complete() {
    // changed_ starts true, so the first call tests the board even if nothing was rotated.
    if (!changed_) return false;
    changed_ = false;
    return check_solved();
}

bool PuzzleLevel::check_solved() {
    for (int32_t row = 0; row < cells().height(); ++row) {
        for (int32_t col = 0; col < cells().width(); ++col) {
            const Cell& cell = cells().at(col, row);
            // Cells with no flags are left out of the comparison, whatever the picture holds
            // there.
            if (cell.flags() == 0) continue;
            if (cell.type() != wanted_kind(puzzle_map_, col, row)) return false;
        }
    }
    // Both the level's and the game's totals grow here, on each call that finds the board solved.
    // Clearing changed_ before the test keeps is_complete() from scoring one solution twice.
    const int points = puzzle_points(stat().turns());
    stat().add_points(points);
    game().stat().add_points(points);
    if (sample_) sample_->hide();
    return true;
}

void PuzzleLevel::create_bouquets_control(zelvo::plinth::Control&) {}
void PuzzleLevel::create_game_stat_control(zelvo::plinth::Control&) {}
void PuzzleLevel::create_select_bonus_control(zelvo::plinth::Control&) {}
void PuzzleLevel::destroy_bouquets_control() {}
void PuzzleLevel::destroy_game_stat_control() {}
void PuzzleLevel::destroy_select_bonus_control() {}

void PuzzleLevel::create_level_controls(zelvo::plinth::Control& root) {
    sample_ = std::make_unique<PuzzleSampleControl>(kSampleKey, puzzle_map_, skin_);
    root.add_child(*sample_);
}

void PuzzleLevel::destroy_level_controls() { sample_.reset(); }

// changed_ is not saved: a newly constructed level starts with it true, so a restored board is
// tested at the next is_complete().
void PuzzleLevel::write(zelvo::io::OStream& out) {
    out.write_int32(kPuzzleLevelVersion);
    Level::write(out);
    generator_.write(out);
}

void PuzzleLevel::read(zelvo::io::IStream& in) {
    int32_t version = 0;
    in.read_int32(version);
    Level::read(in);
    generator_.read(in);
}

std::shared_ptr<zelvo::plinth::BasicScreen> PuzzleLevel::start_tutorials(GameSession& session) {
    // The balloon points at the sample's left part, midway down.
    static constexpr int kBalloonInset = 20;
    // The condition asks for sample_ because the screen builder below dereferences it without a
    // test of its own.
    return level_tutorials::kind_step(
        *this, session, kind_tutorial_checked_, [this] { return sample_ && board_in_place(*this); },
        tutorial_id::kPuzzle,
        [this, &session] {
            std::shared_ptr<Plinth::MemoryImage> overlay = level_tutorials::make_overlay(session);
            cut_overlay_control_hole(*overlay, *sample_);
            // A sample at (600, 300) that is 100 high puts the balloon's point at (620, 350).
            const zelvo::plinth::Point at = sample_->absolute_position();
            return level_tutorials::simple_screen(
                session, overlay, zelvo::plinth::skin()->text("root/tutorial/@puzzle"),
                {at.x + kBalloonInset, at.y + sample_->size().y / 2}, tutorial_id::kPuzzle, false, false);
        });
}

}  // namespace zelvo::kandrel
