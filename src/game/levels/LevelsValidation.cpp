/*
 * Collects every complaint about a levels document into one list of text lines. `validate_levels`
 * first checks the raw board and puzzle maps, then reads the adventure and the survival game from
 * the same document and checks their levels and fixed locations, and last the prices,
 * probabilities and other single values. The check functions append to a shared list and carry on,
 * so one run can report many faults. They return early where a later step would index or compare
 * data that has just failed.
 */
#include "game/levels/LevelsValidation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <set>

#include "framework/plinth/XmlDocument.h"
#include "game/board/CellGrid.h"
#include "game/session/LevelDescriptions.h"

namespace zelvo::kandrel {

namespace {

using zelvo::plinth::xml::Document;
using zelvo::plinth::xml::Node;
using Faults = std::vector<std::string>;

// Every bit a board's flag word may carry.
constexpr int32_t kAllFlags =
    cell_present | cell_fairy_bound | cell_arrival_point | cell_ice | cell_forced_empty;
// The upper end for a puzzle map's cells; 0 is allowed too and `check_puzzle` treats it as no
// flower.
constexpr int32_t kMaxPuzzleValue = 8;
const std::set<std::string> kModes{"gather_flowers", "clear_weed", "clear_web",
                                   "fairy",          "puzzle",     "survival"};
// The fairy control places its six bindings here.
const CellIndex kFairyBindings[] = {{2, 3}, {5, 3}, {5, 5}, {4, 7}, {3, 7}, {2, 5}};
// These follow from the bindings above: the largest column is 5 and the largest row is 7, so 6
// columns and 8 rows are the least that hold them. Change them together.
constexpr int32_t kFairyMinWidth = 6;
constexpr int32_t kFairyMinHeight = 8;
// The first-game tutorial's lessons use these cells.
const CellIndex kTutorialCells[] = {{4, 7}, {5, 7}, {5, 8}, {4, 8}, {3, 8}, {0, 6}, {1, 6}, {0, 7}};
// Derived the same way from the tutorial cells: the largest column 5 needs 6 columns and the
// largest row 8 needs 9 rows.
constexpr int32_t kTutorialMinWidth = 6;
constexpr int32_t kTutorialMinHeight = 9;
constexpr int32_t kTutorialFlowers = 8;
constexpr int32_t kBouquetsTutorialCombs = 3;
// The longest survival clock a saved survival level may carry, in seconds.
constexpr float kLongestSurvivalTime = 1.0e6f;

bool strict_int(const std::string& text, int32_t& value) {
    const char* end = text.data() + text.size();
    // `from_chars` skips no spaces and takes no plus sign, and it reports a value too large for 32
    // bits as an error. The test on `next` refuses leftovers: "12a" stops at the "a" and fails.
    const auto [next, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && next == end && !text.empty();
}

// A whole finite number: "nan", "inf" and values beyond the float range are refused.
bool strict_float(const std::string& text, float& value) {
    // `strtof` converts nothing from an empty text and leaves `end` at its start, which is also
    // its end, so without this line an empty text would pass as 0.
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
}

std::string map_name(const char* kind, const std::string& name) { return std::string(kind) + " " + name; }

// Cells lie row by row: on a board 6 wide, column 2 of row 3 is word 2 + 3 * 6 = 20. The index
// isn't checked here, so callers must first make sure that the board is sound and large enough.
int32_t word_at(const BoardMap& map, const CellIndex& at) {
    return map.cells[static_cast<size_t>(at.col + at.row * map.width)];
}

// `board` picks the rule for the cell values: flag bits for a board, a small number range for a
// puzzle map.
void check_map(const Node& node, const char* kind, bool board, Faults& faults) {
    const std::string name = map_name(kind, node.name);
    int32_t width = 0;
    int32_t height = 0;
    const auto w = node.attributes.find("width");
    const auto h = node.attributes.find("height");
    // The order matters: each attribute is known to exist before its text is read, and its number
    // is parsed before its range is tested.
    if (w == node.attributes.end() || !strict_int(w->second, width) || width < 1 ||
        width > CellGrid::kMaxSide || h == node.attributes.end() || !strict_int(h->second, height) ||
        height < 1 || height > CellGrid::kMaxSide) {
        faults.push_back(name + ": width and height must be whole numbers from 1 to " +
                         std::to_string(CellGrid::kMaxSide));
        // Without a valid size there is no cell count to compare with, so the rest of this map is
        // skipped.
        return;
    }
    const auto cells = node.attributes.find("cells");
    // A missing `cells` attribute counts as an empty list. As the size is at least 1 x 1, that is
    // reported below as 0 numbers.
    const std::vector<int32_t> values =
        cells == node.attributes.end() ? std::vector<int32_t>() : LevelDescriptions::int_list(cells->second);
    if (values.size() != static_cast<size_t>(width * height)) {
        faults.push_back(name + ": cells holds " + std::to_string(values.size()) + " numbers, not " +
                         std::to_string(width * height) + " (one separator after each number)");
    }
    for (int32_t v : values) {
        // A board value fails if it has a bit outside `kAllFlags`, whatever its other bits are.
        // Only the first bad value of a map is reported.
        if (board ? (v < 0 || (v & ~kAllFlags) != 0) : (v < 0 || v > kMaxPuzzleValue)) {
            faults.push_back(name + ": the cell value " + std::to_string(v) + " is not allowed");
            break;
        }
    }
    for (const char* pair : {"position", "dimensions"}) {
        const auto found = node.attributes.find(pair);
        // Both attributes are optional; one that is present must hold two numbers.
        if (found != node.attributes.end() && LevelDescriptions::int_list(found->second).size() != 2) {
            faults.push_back(name + ": " + pair + " needs exactly two numbers");
        }
    }
}

void check_maps(const Document& document, Faults& faults) {
    if (const auto boards = document.find("root/boards")) {
        for (const auto& board : boards->children) check_map(*board, "board", true, faults);
    }
    if (const auto puzzles = document.find("root/puzzle_maps")) {
        for (const auto& puzzle : puzzles->children) check_map(*puzzle, "puzzle map", false, faults);
    }
}

// Holds when every column and row inside the map's size has a word in `cells`; `word_at` relies on
// this.
bool sound_board(const BoardMap& map) {
    return map.width > 0 && map.height > 0 && map.cells.size() == static_cast<size_t>(map.width * map.height);
}

void check_puzzle(const LevelDescription& level, const std::string& name, Faults& faults) {
    const BoardMap& picture = level.puzzle_map;
    // Equal counts let the loop below use one index for both lists without running past the
    // board's end.
    if (picture.cells.size() != level.board.cells.size()) {
        faults.push_back(name + ": the puzzle map has another cell count than the board");
        return;
    }
    for (size_t i = 0; i < picture.cells.size(); ++i) {
        const int32_t flags = level.board.cells[i];
        // Only nonzero picture cells are tested, so the picture may be 0 over missing or iced
        // cells. The first offending cell ends the check.
        if (picture.cells[i] != 0 && (flags & cell_present) == 0) {
            faults.push_back(name + ": a puzzle flower stands off the board");
            return;
        }
        if (picture.cells[i] != 0 && (flags & cell_ice) != 0) {
            faults.push_back(name + ": a puzzle cell is iced and cannot turn");
            return;
        }
    }
}

void check_fairy(const LevelDescription& level, const std::string& name, Faults& faults) {
    const BoardMap& board = level.board;
    // This has to come before the bindings are looked up. On a board 4 wide, (5,3) would give
    // index 5 + 3 * 4 = 17, which is really column 1 of row 4.
    if (board.width < kFairyMinWidth || board.height < kFairyMinHeight) {
        faults.push_back(name + ": a fairy board needs at least 6 x 8 cells");
        return;
    }
    for (const CellIndex& at : kFairyBindings) {
        if ((word_at(board, at) & cell_fairy_bound) == 0) {
            faults.push_back(name +
                             ": a fairy board needs its bindings at (2,3) (5,3) (5,5) (4,7) (3,7) (2,5)");
            return;
        }
    }
}

void check_level(const LevelDescription& level, Faults& faults) {
    const std::string name = level.location_name + " level " + std::to_string(level.index);
    // An unknown mode doesn't end the check; the board and the value ranges are still tested.
    if (kModes.count(level.mode) == 0) faults.push_back(name + ": unknown mode \"" + level.mode + "\"");
    if (!sound_board(level.board)) {
        faults.push_back(name + ": no usable board");
        // The puzzle and fairy checks below read the board's cells, so they must not run without a
        // sound board. The level's value ranges are skipped as well.
        return;
    }
    if (level.dead_limit < 1) faults.push_back(name + ": dead_limit must be at least 1");
    if (level.turns_to_ill < 1) faults.push_back(name + ": turns_to_ill must be at least 1");
    // The first `std::pair` fixes the list's element type, and the braced entries after it are
    // converted to that type.
    for (const auto& [field, value] :
         {std::pair{"percent", level.percent}, {"ill", level.ill}, {"grass", level.grass}}) {
        // Written as a negated range so that NaN is refused too: every comparison with NaN is
        // false, while `value < 0 || value > 1` would let it through.
        if (!(value >= 0.0f && value <= 1.0f)) faults.push_back(name + ": " + field + " must lie in 0..1");
    }
    for (const auto& [field, value] : {std::pair{"count", level.count},
                                       {"dec_turns", level.dec_turns},
                                       {"combs", level.combs},
                                       {"butterfly", level.butterfly}}) {
        if (value < 0) faults.push_back(name + ": " + field + " must not be negative");
    }
    if (level.mode == "puzzle") check_puzzle(level, name, faults);
    if (level.mode == "fairy") check_fairy(level, name, faults);
}

void check_tutorial_location(const LevelDescriptions& game, Faults& faults) {
    const auto home = game.locations().find("grandma_home");
    // Levels 0 and 1 are both read below, so fewer than two levels ends the check here.
    if (home == game.locations().end() || home->second.levels.size() < 2) {
        faults.push_back("grandma_home: the location with the two tutorial levels is missing");
        return;
    }
    if (home->second.enable_bonuses.empty())
        faults.push_back("grandma_home: completing it must enable a bonus");
    const LevelDescription& first = home->second.levels[0];
    if (first.mode != "gather_flowers" || first.flowers_count != kTutorialFlowers ||
        first.skin_size_set != "simple") {
        faults.push_back(
            "grandma_home level 0: the first-game tutorial needs gather_flowers, 8 flowers, skin "
            "size set simple");
    }
    // An unsound board is passed over without a line of its own, because `check_level` has already
    // reported it for this level.
    if (sound_board(first.board)) {
        // The size is tested before any lookup. On the smallest board allowed, 6 x 9, the cell
        // (5,8) is word 5 + 8 * 6 = 53, the last of 54.
        if (first.board.width < kTutorialMinWidth || first.board.height < kTutorialMinHeight) {
            faults.push_back("grandma_home level 0: the tutorial board needs at least 6 x 9 cells");
        } else {
            for (const CellIndex& at : kTutorialCells) {
                const int32_t flags = word_at(first.board, at);
                // The cell must be present and carry neither of the two other flags; either one is
                // enough to fail it.
                if ((flags & cell_present) == 0 || (flags & (cell_ice | cell_forced_empty)) != 0) {
                    faults.push_back(
                        "grandma_home level 0: a cell of the tutorial's moves is missing or iced");
                    break;
                }
            }
        }
    }
    const LevelDescription& second = home->second.levels[1];
    // A puzzle is refused whatever its `combs`; in other modes 2 is too few and 3 is enough.
    if (second.mode == "puzzle" || second.combs < kBouquetsTutorialCombs) {
        faults.push_back(
            "grandma_home level 1: the bouquets tutorial needs buyers (combs >= 3), not a puzzle");
    }
}

void check_adventure(const LevelDescriptions& game, Faults& faults) {
    const auto prehistory = game.locations().find("prehistory");
    if (prehistory == game.locations().end()) {
        faults.push_back("adventure: the opening location prehistory is missing");
    } else {
        const auto& enable = prehistory->second.enable;
        if (!prehistory->second.levels.empty()) faults.push_back("prehistory: must have no levels");
        if (std::find(enable.begin(), enable.end(), "grandma_home") == enable.end()) {
            faults.push_back("prehistory: its enable list must open grandma_home");
        }
    }
    // Runs even when prehistory is missing, so faults of both locations show up in one run.
    check_tutorial_location(game, faults);
    bool survival = false;
    // One location that enables the mode is enough, whichever it is.
    for (const auto& [name, location] : game.locations())
        survival = survival || location.enable_mode == "survival";
    if (!survival) faults.push_back("adventure: no location enables the survival mode");
}

void check_survival(const LevelDescriptions& game, Faults& faults) {
    const auto survival = game.locations().find("survival");
    bool found = false;
    if (survival != game.locations().end()) {
        // The level may stand anywhere in the location's list. A missing location and one without
        // such a level give the same line.
        for (const auto& level : survival->second.levels) found = found || level.mode == "survival";
    }
    if (!found) faults.push_back("survival: root/survival/survival needs a level with mode survival");
}

void check_attributes(const Document& document, const std::string& path,
                      std::initializer_list<const char*> names, bool integers, Faults& faults) {
    const auto node = document.find(path);
    for (const char* name : names) {
        // With the whole node missing, each name gets its own line: no `root/comb_prob` gives
        // four. The `continue` keeps the lookup below from reading an absent attribute.
        if (!node || node->attributes.count(name) == 0) {
            faults.push_back(path + "@" + name + " is missing");
            continue;
        }
        const auto found = node->attributes.find(name);
        int32_t value = 0;
        float real = 0.0f;
        // `integers` chooses the parser, so "1.5" passes as a probability but not as a price. The
        // parsed number is dropped; only its form is tested here.
        if (integers ? !strict_int(found->second, value) : !strict_float(found->second, real)) {
            faults.push_back(path + "@" + name + " is not a number: \"" + found->second + "\"");
        }
    }
}

void check_survival_time(const Document& document, Faults& faults) {
    const auto node = document.find("root/survival_time");
    if (!node) return;
    const auto found = node->attributes.find("time");
    float time = 0.0f;
    // A missing or unreadable time is told by the attribute check.
    if (found == node->attributes.end() || !strict_float(found->second, time)) return;
    // The lower end is excluded and the upper included: 0 is refused, 1000000 passes.
    if (!(time > 0.0f && time <= kLongestSurvivalTime)) {
        faults.push_back("root/survival_time@time must lie above 0 and up to 1000000 seconds");
    }
}

void check_keys(const Document& document, Faults& faults) {
    check_attributes(document, "root/comb_prob", {"small", "quadro", "penta", "large"}, false, faults);
    check_attributes(document, "root/comb_price", {"small", "quadro", "penta", "large", "butterfly"}, true,
                     faults);
    check_attributes(document, "root/bonus_price", {"cut", "heal_all_ill", "heal_all"}, true, faults);
    check_attributes(document, "root/survival_time", {"time"}, false, faults);
    check_survival_time(document, faults);
    check_attributes(document, "root/lives/at_start", {"adventure", "survival"}, true, faults);
    if (const auto lives = document.find("root/lives/at_start")) {
        // The text itself is compared, so "01" is refused here although it parses as a whole
        // number.
        const auto found = lives->attributes.find("survival");
        // A failed survival level with a life left would strand the player on an empty map.
        if (found != lives->attributes.end() && found->second != "1") {
            faults.push_back("root/lives/at_start@survival must be 1");
        }
    }
    // Needed apart from the loop, which would run zero times without group_1 and report nothing.
    if (!document.find("root/puzzle_points/group_1"))
        faults.push_back("root/puzzle_points/group_1 is missing");
    // Groups are numbered from 1 without gaps, as the loop ends at the first number not found:
    // with groups 1, 2 and 4, only 1 and 2 are examined.
    for (int n = 1; document.find("root/puzzle_points/group_" + std::to_string(n)); ++n) {
        check_attributes(document, "root/puzzle_points/group_" + std::to_string(n), {"points", "turns"}, true,
                         faults);
    }
}

}  // namespace

std::vector<std::string> validate_levels(const Document& document) {
    Faults faults;
    // This is then the only line returned, since all later checks build on the boards.
    if (!document.find("root/boards")) return {"root/boards is missing: no level can be read"};
    check_maps(document, faults);
    for (const char* game_name : {"adventure", "survival"}) {
        // The game's name becomes part of the path, so the two passes read `root/adventure` and
        // `root/survival`.
        const LevelDescriptions game(std::string("root/") + game_name, document);
        // Both games read the same boards: a board's fault is told once.
        for (const std::string& fault : game.faults()) {
            // The search covers the whole list so far, including what `check_maps` added, so an
            // identical line from there isn't repeated either.
            if (std::find(faults.begin(), faults.end(), fault) == faults.end()) faults.push_back(fault);
        }
        for (const auto& [name, location] : game.locations()) {
            for (const auto& level : location.levels) check_level(level, faults);
        }
        // `game_name` is a plain character pointer; wrapping it in a string compares the text, not
        // the addresses.
        if (std::string(game_name) == "adventure") {
            check_adventure(game, faults);
        } else {
            check_survival(game, faults);
        }
    }
    check_keys(document, faults);
    return faults;
}

std::vector<std::string> validate_levels_file(const std::string& path) {
    zelvo::plinth::xml::Document document;
    if (!document.load(path)) return {"Cannot read the levels file " + path};
    return validate_levels(document);
}

}  // namespace zelvo::kandrel
