// A high-score table (.hs) over any bytes: read, a score added, saved and read again; the table is
// best first and reads back equal.
#include <vector>

#include "fuzz/fuzz_target.h"
#include "game/app/HighScoreTable.h"

namespace {

using zelvo::kandrel::HighScoreEntry;
using zelvo::kandrel::HighScoreTable;

std::vector<HighScoreEntry> Rows(const HighScoreTable& table) {
    std::vector<HighScoreEntry> rows;
    for (size_t i = 0; i < table.size(); ++i) rows.push_back(table.at(i));
    return rows;
}

bool Same(const std::vector<HighScoreEntry>& a, const std::vector<HighScoreEntry>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].points != b[i].points || a[i].in_game != b[i].in_game)
            return false;
    return true;
}

void RequireBestFirst(const std::vector<HighScoreEntry>& rows) {
    for (size_t i = 1; i < rows.size(); ++i)
        if (rows[i - 1].points < rows[i].points) kandrel::fuzz::PropertyFailed("a table out of order");
}

}  // namespace

KANDREL_FUZZ_TARGET(highscores) {
    const std::string path = kandrel::fuzz::WriteInputFile(data, size, ".hs");
    // No defaults file: a damaged table starts empty.
    const std::string no_defaults = kandrel::fuzz::ScratchFolder() + "/none.xml";
    HighScoreTable table;
    table.load_from(path, no_defaults, "adventure");
    RequireBestFirst(Rows(table));
    table.add(HighScoreEntry{"Player", 1000, false});
    const std::vector<HighScoreEntry> rows = Rows(table);
    RequireBestFirst(rows);
    if (!table.save()) kandrel::fuzz::PropertyFailed("the table cannot be saved");
    HighScoreTable again;
    again.load_from(path, no_defaults, "adventure");
    if (!Same(Rows(again), rows)) kandrel::fuzz::PropertyFailed("a saved table reads back otherwise");
    return 0;
}
