#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/descriptions/LocationDescription.h"

namespace zelvo::plinth::xml {
class Document;
class Node;
}  // namespace zelvo::plinth::xml

namespace zelvo::kandrel {

// The part of the levels file one game needs: its locations with their levels, and the
// survival time. Boards and puzzle pictures are copied into each level by name.
class LevelDescriptions {
public:
    // Flower kinds a level may have in play.
    static constexpr int32_t kMinFlowers = 3;
    static constexpr int32_t kMaxFlowers = 8;

    // Reads the game's part ("root/adventure", "root/survival") of the program's levels file.
    explicit LevelDescriptions(const std::string& game_path);
    // Reads the game's part of the given levels file; a file that cannot be read leaves no
    // locations.
    LevelDescriptions(const std::string& game_path, const std::string& levels_file);
    LevelDescriptions(const std::string& game_path, const zelvo::plinth::xml::Document& document);

    // A missing name raises zelvo::Exception("Location not exist").
    const LocationDescription& location(const std::string& name) const;
    int32_t level_count(const std::string& name) const;
    // A missing location or an index outside it raises zelvo::Exception("Level not exist").
    const LevelDescription& level(const std::string& name, int32_t index) const;
    float survival_time() const { return survival_time_; }

    const std::map<std::string, LocationDescription>& locations() const { return locations_; }
    const std::string& game_path() const { return game_path_; }
    // What reading had to mend (each also logged as an error), for the levels file's checker.
    const std::vector<std::string>& faults() const { return faults_; }

    // An int list: blanks before a number are skipped and one character after each is its
    // separator; reading stops at the first item that is not a number.
    static std::vector<int32_t> int_list(const std::string& text);
    // A ';'-separated list of names; blanks after each ';' are skipped.
    static std::vector<std::string> name_list(const std::string& text);

private:
    void read(const zelvo::plinth::xml::Document& document);
    void read_maps(const std::shared_ptr<zelvo::plinth::xml::Node>& parent, const char* kind,
                   std::map<std::string, BoardMap>& out);
    // Logs what reading had to mend and keeps it for faults().
    void record_fault(const std::string& text);
    void read_location(const zelvo::plinth::xml::Node& element, const LevelDescription& defaults);
    void apply_level_attributes(const zelvo::plinth::xml::Node& element, LevelDescription& level) const;
    void clamp_flowers(LevelDescription& level);

    std::map<std::string, LocationDescription> locations_;
    std::string game_path_;
    float survival_time_ = 60.0f;
    std::map<std::string, BoardMap> boards_;
    std::map<std::string, BoardMap> puzzle_maps_;
    std::vector<std::string> faults_;
};

}  // namespace zelvo::kandrel
