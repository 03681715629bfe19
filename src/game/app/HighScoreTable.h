#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zelvo::kandrel {

enum class StoredRead;

struct HighScoreEntry {
    std::string name;
    int32_t points = 0;
    // The running score of a game still being played.
    bool in_game = false;
};

// One table of best scores, best first, shared by all profiles. Every change is saved at once;
// a damaged file is kept as ".bad" (or, when it cannot be moved, left for the next save to write
// over) and the table starts again from the language's defaults. A file that cannot be opened is
// left as it is: the defaults show and the run saves nothing.
class HighScoreTable {
public:
    static constexpr int32_t kCapacity = 10;

    // The rank the entry took (0 = best), -1 when it did not stay in the table.
    int32_t add(const HighScoreEntry& entry);
    void clear_in_game_flag(const std::string& user);
    void load(const std::string& table);
    // Loads from the given file, the defaults from the given XML; for tests and tools.
    void load_from(const std::string& path, const std::string& defaults, const std::string& table);
    // False when the table's file was not written, as for every change of a table whose file
    // could not be opened.
    bool save() const;
    // Whether the last change (add, clear_in_game_flag) reached the file.
    bool saved() const { return saved_; }

    size_t size() const { return entries_.size(); }
    // Out of range raises std::out_of_range.
    const HighScoreEntry& at(size_t index) const { return entries_.at(index); }

private:
    // Sorts the entry in and cuts the table, unsaved; the rank as for add.
    int32_t insert(const HighScoreEntry& entry);
    StoredRead read_file();
    void load_defaults(const std::string& defaults, const std::string& table);

    std::vector<HighScoreEntry> entries_;
    int32_t capacity_ = kCapacity;
    std::string path_;
    // The file is there but could not be opened: it is never written over in this run.
    bool unopened_ = false;
    bool saved_ = true;
};

// The process's table of the name, loaded at its first request.
HighScoreTable& high_scores(const std::string& table);
// Drops every loaded table unsaved: the next request loads it from its file again.
void forget_high_scores();

}  // namespace zelvo::kandrel
