#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zelvo {

// A path under construction. Paths on this system can be long, so the text grows as needed.
class PathBuffer {
public:
    PathBuffer() = default;
    explicit PathBuffer(std::string_view text) : text_(text) {}
    PathBuffer(const char* first, const char* last) : text_(first, last) {}

    PathBuffer& append(std::string_view text) {
        text_.append(text);
        return *this;
    }
    PathBuffer& append(const char* first, const char* last) {
        text_.append(first, last);
        return *this;
    }
    PathBuffer& append(const PathBuffer& other) {
        text_.append(other.text_);
        return *this;
    }
    PathBuffer& append(size_t count, char c) {
        text_.append(count, c);
        return *this;
    }
    // Erases [first, last) (clamped to the text).
    PathBuffer& erase(size_t first, size_t last);
    // Position of the last character that is one of `set`, or npos.
    size_t find_last_of(std::string_view set) const { return text_.find_last_of(set); }

    const char* c_str() const { return text_.c_str(); }
    const std::string& str() const { return text_; }
    size_t size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    void clear() { text_.clear(); }

private:
    std::string text_;
};

// The executable's full path; empty when it cannot be known.
std::string get_module_path();
// The temporary folder, ending with a separator.
std::string get_temp_path();

struct SplitPath {
    std::string directory;  // up to the last separator, without it
    std::string base;       // the rest without the extension
    std::string extension;  // from the last "." of the rest, included
};
// "\" and "/" both separate.
SplitPath split_path(std::string_view path);

bool file_exists(const std::string& path);
bool delete_file(const std::string& path);
// Creates every missing folder of the path's directory part; the last component is a file
// name and is not created. An absolute path stays absolute.
bool make_directories(const std::string& path);
// Deletes a folder with everything in it. Symbolic links are removed, never followed.
bool delete_directory_tree(const std::string& path);

namespace detail {
// Test seam: the path the program is taken to run from (empty restores the real one).
void set_module_path(const std::string& path);
}  // namespace detail

}  // namespace zelvo
