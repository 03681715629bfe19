#pragma once
#include <cstddef>
#include <set>
#include <string>

namespace zelvo::io {
class IStream;
class OStream;
}  // namespace zelvo::io

namespace zelvo::kandrel {

// One player profile: its name, its folder of saved games, the one-time tutorials and hints
// already seen, the game modes unlocked and the how-to option.
class User {
public:
    // The longest name kept in the player list, a profile or a high-score table, in bytes: far
    // above what a player can type, so a longer one is damage.
    static constexpr size_t kMaxNameBytes = 256;

    User() = default;
    explicit User(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& folder() const { return folder_; }
    void set_folder(std::string folder) { folder_ = std::move(folder); }
    bool show_how_to() const { return show_how_to_; }
    void set_show_how_to(bool show) { show_how_to_ = show; }

    bool has_item(const std::string& item) const { return items_.count(item) != 0; }
    void add_item(const std::string& item) { items_.insert(item); }
    const std::set<std::string>& items() const { return items_; }
    void add_mode(const std::string& mode) { modes_.insert(mode); }
    const std::set<std::string>& modes() const { return modes_; }
    bool survival_enabled() const;

    void write(io::OStream& out) const;
    // Throws on a damaged record; a set count beyond any real profile counts as damage. The
    // name and folder come back as stored; the player list, not the file, decides them.
    void read(io::IStream& in);

private:
    std::string name_;
    std::string folder_;
    bool show_how_to_ = true;
    std::set<std::string> items_;
    std::set<std::string> modes_;
};

}  // namespace zelvo::kandrel
