/*
 * Turns the levels XML into a table of locations holding fully resolved levels, which is only
 * looked up once a constructor has ended. Reading loads the boards and puzzle maps first, because
 * levels name them, then takes the game element's own attributes as defaults and walks its
 * children as locations. Each level starts as a copy of those defaults, takes its location's
 * background and then its own attributes, so the nearest value wins. Oversized maps and flower
 * counts out of range are mended and noted as faults instead of stopping the read, while the
 * lookups raise for names or indexes that are not there.
 */
#include "game/session/LevelDescriptions.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "framework/plinth/NumberList.h"
#include "framework/plinth/XmlDocument.h"
#include "game/app/DataPaths.h"
#include "game/board/CellGrid.h"
#include "zelvo/failure.h"
#include "zelvo/log_write.h"

namespace zelvo::kandrel {

namespace {

using zelvo::plinth::xml::Node;

// A board's cells and one more, so an over-long list is still seen as too long.
constexpr size_t kMaxListLength = static_cast<size_t>(CellGrid::kMaxSide) * CellGrid::kMaxSide + 1;

// Null means the attribute is absent, which callers tell apart from one that is present but empty.
// The pointer refers into the node's own map, so it must not outlive the node.
const std::string* attribute(const Node& node, const char* name) {
    const auto found = node.attributes.find(name);
    return found == node.attributes.end() ? nullptr : &found->second;
}

// The data files' lenient numbers: leading blanks skipped, trailing text ignored, 0 when
// there is no number; out-of-range values are held at the ends of the range.
int32_t lenient_int(const std::string& text) {
    // strtol itself stops at the ends of long, so the comparisons matter where long is wider than
    // 32 bits: "3000000000" becomes INT_MAX there instead of wrapping in the cast. "12abc" gives
    // 12.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
}

float lenient_float(const std::string& text) { return std::strtof(text.c_str(), nullptr); }

// An absent attribute leaves the field as it was, and the inheritance of defaults rests on this in
// all the setters here. A present one without a number still overwrites the field, with 0.
void set_int(const Node& node, const char* name, int32_t& field) {
    if (const std::string* value = attribute(node, name)) field = lenient_int(*value);
}

void set_float(const Node& node, const char* name, float& field) {
    if (const std::string* value = attribute(node, name)) field = lenient_float(*value);
}

void set_string(const Node& node, const char* name, std::string& field) {
    if (const std::string* value = attribute(node, name)) field = *value;
}

void set_names(const Node& node, const char* name, std::vector<std::string>& field) {
    if (const std::string* value = attribute(node, name)) field = LevelDescriptions::name_list(*value);
}

// "position" and "dimensions" need exactly two numbers; anything else leaves the field.
void set_pair(const Node& node, const char* name, zelvo::plinth::Point& field) {
    const std::string* value = attribute(node, name);
    if (!value) return;
    const std::vector<int32_t> numbers = LevelDescriptions::int_list(*value);
    // "10;20" sets the pair to 10 and 20, while "10" or "10;20;30" changes nothing.
    if (numbers.size() == 2) field = {numbers[0], numbers[1]};
}

BoardMap read_map(const Node& node) {
    BoardMap map;
    set_int(node, "width", map.width);
    set_int(node, "height", map.height);
    if (const std::string* cells = attribute(node, "cells")) map.cells = LevelDescriptions::int_list(*cells);
    set_pair(node, "position", map.position);
    set_pair(node, "dimensions", map.dimensions);
    return map;
}

// Zero is a legal side, and so is kMaxSide itself; a negative side is refused along with the
// over-large ones.
bool side_ok(int32_t side) { return side >= 0 && side <= CellGrid::kMaxSide; }

void copy_map(const Node& node, const char* name, const std::map<std::string, BoardMap>& maps,
              BoardMap& field) {
    const std::string* value = attribute(node, name);
    if (!value) return;
    const auto found = maps.find(*value);
    // The map is copied, so a level keeps no tie to the table. An unknown name is passed over
    // without a fault and leaves the inherited map in place.
    if (found != maps.end()) field = found->second;
}

}  // namespace

LevelDescriptions::LevelDescriptions(const std::string& game_path)
    : LevelDescriptions(game_path, levels_xml_path()) {}

LevelDescriptions::LevelDescriptions(const std::string& game_path, const std::string& levels_file)
    : game_path_(game_path) {
    zelvo::plinth::xml::Document document;
    // This failure is logged but not added to the faults, so an empty faults() does not prove that
    // the file was read. The survival time then keeps its initial 60 seconds.
    if (!document.load(levels_file)) {
        zelvo::log_write_string(zelvo::error_log(), "Cannot read the levels file " + levels_file);
        return;
    }
    read(document);
}

LevelDescriptions::LevelDescriptions(const std::string& game_path,
                                     const zelvo::plinth::xml::Document& document)
    : game_path_(game_path) {
    read(document);
}

std::vector<int32_t> LevelDescriptions::int_list(const std::string& text) {
    return zelvo::plinth::read_number_list(text, kMaxListLength);
}

std::vector<std::string> LevelDescriptions::name_list(const std::string& text) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start < text.size()) {
        // "a; b;" gives "a" and "b": after the last ';' the start equals the size, so no empty
        // name is added at the end. "a;;b" does give an empty name in the middle. Blanks before
        // the first name or before a ';' stay part of the name.
        const size_t end = text.find(';', start);
        if (end == std::string::npos) {
            names.push_back(text.substr(start));
            break;
        }
        names.push_back(text.substr(start, end - start));
        // The blank skipping that follows compares unsigned bytes; with a signed char, bytes from
        // 0x80 up would be negative, count as blanks and be cut from the name.
        start = end + 1;
        while (start < text.size() && static_cast<unsigned char>(text[start]) <= ' ') ++start;
    }
    return names;
}

// A board too large for a grid is read as an empty one, so a damaged file cannot make a level
// allocate without bound.
void LevelDescriptions::read_maps(const std::shared_ptr<Node>& parent, const char* kind,
                                  std::map<std::string, BoardMap>& out) {
    if (!parent) return;
    for (const auto& child : parent->children) {
        BoardMap map = read_map(*child);
        if (!side_ok(map.width) || !side_ok(map.height)) {
            record_fault(std::string("The ") + kind + " " + child->name + " of " + std::to_string(map.width) +
                         " x " + std::to_string(map.height) + " cells is too large; it is left empty");
            // The whole map is replaced, so its cell list, position and dimensions go along with
            // the bad sides. The name is still entered below, so a level naming it gets the empty
            // map instead of the inherited one.
            map = BoardMap();
        }
        // emplace keeps the first map of a name; a later one with the same name is dropped, though
        // its fault, if it had one, stays recorded.
        out.emplace(child->name, std::move(map));
    }
}

void LevelDescriptions::record_fault(const std::string& text) {
    zelvo::log_write_string(zelvo::error_log(), text);
    faults_.push_back(text);
}

void LevelDescriptions::read(const zelvo::plinth::xml::Document& document) {
    // Without "root/boards" the puzzle maps and the game's part are skipped too, which leaves no
    // locations. The survival time stands outside this condition.
    if (document.find("root/boards")) {
        read_maps(document.find("root/boards"), "board", boards_);
        read_maps(document.find("root/puzzle_maps"), "puzzle map", puzzle_maps_);
        if (const std::shared_ptr<Node> game = document.find(game_path_)) {
            LevelDescription defaults;
            // Must come after both read_maps calls, as "board" and "puzzle_map" are looked up by
            // name in the tables they fill.
            apply_level_attributes(*game, defaults);
            for (const auto& location : game->children) read_location(*location, defaults);
        }
    }
    if (const std::shared_ptr<Node> survival = document.find("root/survival_time")) {
        set_float(*survival, "time", survival_time_);
    }
}

void LevelDescriptions::read_location(const Node& element, const LevelDescription& defaults) {
    std::string background = defaults.background;
    set_string(element, "background", background);
    // A location element whose name was seen before continues the same entry: its levels are
    // appended, and attributes it leaves out keep the earlier values, except the map and the money
    // prize, which are reset.
    LocationDescription& location = locations_[element.name];
    location.name = element.name;
    location.map = element.name;
    set_string(element, "map", location.map);
    set_names(element, "disable", location.disable);
    set_names(element, "enable", location.enable);
    set_names(element, "enable_bonuses", location.enable_bonuses);
    set_names(element, "bonus_prize", location.bonus_prize);
    location.money_prize = 0;
    set_int(element, "money_prize", location.money_prize);
    set_string(element, "enable_mode", location.enable_mode);
    for (const auto& child : element.children) {
        LevelDescription level = defaults;
        level.location_name = element.name;
        // Taken before the push below, so the index equals the level's place in the vector, which
        // is how level() finds it.
        level.index = static_cast<int32_t>(location.levels.size());
        level.background = background;
        apply_level_attributes(*child, level);
        // Runs after the location name, the index and the attributes are set, since the fault text
        // uses them. The defaults are not clamped themselves, so a bad default count is reported
        // once for each level that inherits it.
        clamp_flowers(level);
        location.levels.push_back(std::move(level));
    }
}

// Serves both the game element, to build the defaults, and each level element, to override them.
// With a default flowers_count of 5, a level without the attribute has 5 and one with "6" has 6.
void LevelDescriptions::apply_level_attributes(const Node& element, LevelDescription& level) const {
    set_string(element, "background", level.background);
    copy_map(element, "board", boards_, level.board);
    copy_map(element, "puzzle_map", puzzle_maps_, level.puzzle_map);
    set_int(element, "flowers_count", level.flowers_count);
    set_string(element, "flowers_set", level.flowers_set);
    set_string(element, "skin_size_set", level.skin_size_set);
    set_string(element, "mode", level.mode);
    set_int(element, "count", level.count);
    set_float(element, "percent", level.percent);
    set_float(element, "ill", level.ill);
    set_float(element, "grass", level.grass);
    set_int(element, "turns_to_ill", level.turns_to_ill);
    set_int(element, "dec_turns", level.dec_turns);
    set_int(element, "dead_limit", level.dead_limit);
    set_int(element, "combs", level.combs);
    set_int(element, "butterfly", level.butterfly);
    set_string(element, "fairy_type", level.fairy_type);
}

// Fewer than three kinds cannot be played (a fairy board with one kind would never finish
// building); more than eight have no pictures.
void LevelDescriptions::clamp_flowers(LevelDescription& level) {
    // Kept aside because the field is overwritten before the text reports both numbers: 2 becomes
    // 3, and 12 becomes 8.
    const int32_t wanted = level.flowers_count;
    if (wanted >= kMinFlowers && wanted <= kMaxFlowers) return;
    level.flowers_count = wanted < kMinFlowers ? kMinFlowers : kMaxFlowers;
    const std::string text = "Level " + std::to_string(level.index) + " of " + game_path_ + "/" +
                             level.location_name + ": flowers_count " + std::to_string(wanted) +
                             " is outside 3..8; " + std::to_string(level.flowers_count) + " is used";
    record_fault(text);
}

const LocationDescription& LevelDescriptions::location(const std::string& name) const {
    const auto found = locations_.find(name);
    if (found == locations_.end()) zelvo::throw_exception("Location not exist");
    return found->second;
}

int32_t LevelDescriptions::level_count(const std::string& name) const {
    return static_cast<int32_t>(location(name).levels.size());
}

const LevelDescription& LevelDescriptions::level(const std::string& name, int32_t index) const {
    const auto found = locations_.find(name);
    // The order of the tests matters: the end check guards the use of found, and the sign is
    // checked before the cast, which would turn -1 into a huge index.
    if (found == locations_.end() || index < 0 || static_cast<size_t>(index) >= found->second.levels.size()) {
        zelvo::throw_exception("Level not exist");
    }
    return found->second.levels[static_cast<size_t>(index)];
}

}  // namespace zelvo::kandrel
