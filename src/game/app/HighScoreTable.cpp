#include "game/app/HighScoreTable.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "framework/plinth/XmlDocument.h"
#include "framework/plinth/XmlNode.h"
#include "game/app/DataPaths.h"
#include "game/app/GameLog.h"
#include "game/app/SavedFile.h"
#include "game/app/User.h"
#include "zelvo/failure.h"
#include "zelvo/log_write.h"
#include "zelvo/stream.h"

namespace zelvo::kandrel {
namespace {

constexpr int32_t kEntryVersion = 0;
// A count of -2 announces that the real count follows.
constexpr int32_t kCountFollows = -2;
// Far above the ten rows of the longest names the game writes; a larger file is damage.
constexpr int64_t kMaxTableBytes = 64 << 10;

// Text without a leading number counts 0; numbers beyond the int32 range are clamped.
int32_t points_of(const std::string& text) {
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

int32_t HighScoreTable::add(const HighScoreEntry& entry) {
    const int32_t rank = insert(entry);
    saved_ = save();
    return rank;
}

int32_t HighScoreTable::insert(const HighScoreEntry& entry) {
    // The reader would set the whole table aside for it.
    if (entry.name.size() > User::kMaxNameBytes) {
        log_write_string(game_log(), "A high score was not entered: its name is too long.");
        return -1;
    }
    std::erase_if(entries_, [&](const HighScoreEntry& e) { return e.in_game && e.name == entry.name; });
    auto before = std::find_if(entries_.begin(), entries_.end(),
                               [&](const HighScoreEntry& e) { return e.points < entry.points; });
    auto rank = static_cast<int32_t>(before - entries_.begin());
    entries_.insert(before, entry);
    if (static_cast<int32_t>(entries_.size()) > capacity_) entries_.resize(static_cast<size_t>(capacity_));
    if (rank >= capacity_) rank = -1;
    return rank;
}

void HighScoreTable::clear_in_game_flag(const std::string& user) {
    for (HighScoreEntry& e : entries_)
        if (e.name == user) e.in_game = false;
    saved_ = save();
}

void HighScoreTable::load(const std::string& table) {
    load_from(high_scores_path(table), default_scores_path(), table);
}

void HighScoreTable::load_from(const std::string& path, const std::string& defaults,
                               const std::string& table) {
    path_ = path;
    unopened_ = false;
    saved_ = true;
    const StoredRead read = read_file();
    if (read == StoredRead::kRead) return;
    // A file that could not be opened may be whole: the defaults show meanwhile and nothing is
    // written over it.
    if (read == StoredRead::kUnopened)
        unopened_ = true;
    else if (read == StoredRead::kDamaged && keep_as_bad(path_) == SetAside::kStays)
        // No copy is kept, so the log says what the table's next save will do to it.
        log_write_string(game_log(),
                         "High scores " + path_ +
                             " are damaged and were not kept aside; the table's next save writes over them");
    entries_.clear();
    load_defaults(defaults, table);
}

StoredRead HighScoreTable::read_file() {
    return read_stream_file(path_, kMaxTableBytes, [this](io::IStream& in) {
        entries_.clear();
        int32_t count = 0;
        in.read_int32(count);
        if (count == kCountFollows) in.read_int32(count);
        if (count < 0) throw io::Failure("High-score count out of range.");
        for (int32_t i = 0; i < count && in.good(); ++i) {
            HighScoreEntry e;
            int32_t version = 0;
            in.read_int32(version);
            in.read_string(e.name);
            in.read_int32(e.points);
            in.read_bool(e.in_game);
            if (e.name.size() > User::kMaxNameBytes) throw io::Failure("High-score name too long.");
            entries_.push_back(std::move(e));
        }
        // Adding relies on the order, best first; equal scores keep their file order. Rows beyond
        // the capacity would never show.
        std::stable_sort(
            entries_.begin(), entries_.end(),
            [](const HighScoreEntry& a, const HighScoreEntry& b) { return a.points > b.points; });
        if (static_cast<int32_t>(entries_.size()) > capacity_)
            entries_.resize(static_cast<size_t>(capacity_));
    });
}

void HighScoreTable::load_defaults(const std::string& defaults, const std::string& table) {
    plinth::xml::Document document;
    if (!document.load(defaults)) return;
    const auto node = document.find("root/scores/" + table);
    if (!node) return;
    for (const auto& row : node->children) {
        const auto name = row->attributes.find("name");
        const auto points = row->attributes.find("points");
        if (name == row->attributes.end() || points == row->attributes.end()) continue;
        insert(HighScoreEntry{name->second, points_of(points->second), false});
    }
    // One save: a program killed meanwhile must not leave a short table that would never grow.
    if (!entries_.empty()) save();
}

bool HighScoreTable::save() const {
    if (unopened_) return false;
    if (path_.empty()) return true;
    return write_stream_file(path_, [this](io::OStream& out) {
        out.write_int32(static_cast<int32_t>(entries_.size()));
        for (const HighScoreEntry& e : entries_) {
            out.write_int32(kEntryVersion);
            out.write_string(e.name);
            out.write_int32(e.points);
            out.write_bool(e.in_game);
        }
    });
}

namespace {

std::map<std::string, HighScoreTable>& loaded_tables() {
    static std::map<std::string, HighScoreTable> tables;
    return tables;
}

}  // namespace

HighScoreTable& high_scores(const std::string& table) {
    auto [it, fresh] = loaded_tables().try_emplace(table);
    if (fresh) it->second.load(table);
    return it->second;
}

void forget_high_scores() { loaded_tables().clear(); }

}  // namespace zelvo::kandrel
