/*
 * Answers where the program and its temporary folder are, splits paths, and creates or deletes
 * folders, leaving the real file system work to the platform layer. The functions hold no common
 * state except an override of the program's path, which has its own mutex and wins over the
 * platform's answer while it is not empty. Failures come back as false, and folders already
 * created or files already deleted by then stay so.
 */
#include "zelvo/path.h"

#include <mutex>
#include <vector>

#include "platform/system/file.h"
#include "platform/system/folders.h"

namespace zelvo {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Allocated once and never freed, so calls made during static destruction still find it alive; the
// override string is held the same way.
std::mutex& module_lock() {
    static std::mutex* m = new std::mutex;
    return *m;
}
std::string& module_override() {
    static std::string* s = new std::string;
    return *s;
}

}  // namespace

PathBuffer& PathBuffer::erase(size_t first, size_t last) {
    // An empty or reversed range changes nothing, and a start past the end never reaches
    // std::string::erase, which would throw.
    if (first < text_.size() && first < last) text_.erase(first, std::min(last, text_.size()) - first);
    return *this;
}

void detail::set_module_path(const std::string& path) {
    std::lock_guard<std::mutex> lock(module_lock());
    module_override() = path;
}

std::string get_module_path() {
    {
        std::lock_guard<std::mutex> lock(module_lock());
        // The copy is made while the lock is held, so a concurrent set_module_path cannot change
        // the string halfway.
        if (!module_override().empty()) return module_override();
    }
    return platform::ProgramPath();
}

std::string get_temp_path() { return platform::TempFolder(); }

// "a/b.tar.gz" gives "a", "b.tar" and ".gz". A name that starts with its only dot, such as ".ini",
// has an empty base, and "/x" gives the same empty directory as "x".
SplitPath split_path(std::string_view path) {
    SplitPath out;
    const size_t slash = path.find_last_of("\\/");
    std::string_view name = path;
    if (slash != std::string_view::npos) {
        out.directory = std::string(path.substr(0, slash));
        name = path.substr(slash + 1);
    }
    const size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos) {
        out.base = std::string(name);
    } else {
        out.base = std::string(name.substr(0, dot));
        out.extension = std::string(name.substr(dot));
    }
    return out;
}

bool file_exists(const std::string& path) { return platform::FileExists(path); }

bool delete_file(const std::string& path) { return platform::DeleteFile(path); }

bool make_directories(const std::string& path) {
    // The directory part: everything up to the last separator (the rest names a file).
    const size_t last = path.find_last_of("\\/");
    if (last == std::string::npos) return true;
    const std::string dir = path.substr(0, last + 1);

    std::string partial;
    size_t i = 0;
    if (dir.size() >= 2 && is_separator(dir[0]) && is_separator(dir[1])) {
        // A server name is taken as it stands.
        size_t end = 2;
        while (end < dir.size() && !is_separator(dir[end])) ++end;
        partial = "//" + dir.substr(2, end - 2);
        i = end;
        // Nothing follows the server name, as in "//srv/f", so there is no folder to create.
        if (i + 1 >= dir.size()) return true;
    } else if (is_separator(dir[0])) {
        partial = "/";
        i = 1;
    }
    while (i < dir.size()) {
        size_t j = i;
        while (j < dir.size() && !is_separator(dir[j])) ++j;
        const std::string component = dir.substr(i, j - i);
        i = j + 1;
        // Doubled separators give empty components: "a//b/c.txt" creates "a" and then "a/b".
        if (component.empty()) continue;
        if (!partial.empty() && partial.back() != '/') partial += '/';
        partial += component;
        // These stay in the path, so that later components resolve through them, but are not
        // created themselves.
        if (component == "." || component == "..") continue;
        if (!platform::IsDirectory(partial) && !platform::CreateDirectory(partial)) return false;
    }
    return true;
}

bool delete_directory_tree(const std::string& path) {
    std::string root = path;
    while (root.size() > 1 && is_separator(root.back())) root.pop_back();
    // A link in the path's own place is not a folder of ours to empty.
    if (platform::IsSymlink(root)) return false;
    std::vector<platform::DirEntry> entries;
    if (!platform::ListDirectory(root, entries)) return false;
    bool all_deleted = true;
    // The loop goes on after a failed deletion, so one stubborn file does not keep the rest; the
    // root is then left in place.
    for (const platform::DirEntry& e : entries) {
        const std::string full = root + "/" + e.name;
        if (e.isSymlink) {
            // Unlink the link itself; its target may lie outside the tree.
            all_deleted = platform::DeleteFile(full) && all_deleted;
        } else if (e.isDirectory) {
            delete_directory_tree(full);
        } else {
            // Some systems refuse to delete a read-only file.
            platform::SetReadOnly(full, false);
            all_deleted = platform::DeleteFile(full) && all_deleted;
        }
    }
    return all_deleted && platform::RemoveDirectory(root);
}

}  // namespace zelvo
