/*
 * Takes paths apart, joins them, and creates, lists and deletes folders through the platform
 * layer. Most functions work on the text of the path or pass straight to the platform and keep
 * nothing. The application-data folders are the exception: they share one static state, in which a
 * folder is looked up on request once the sub-folder and the application are both set, and is then
 * cached until a reset.
 */
#include "engine/util/Paths.h"

#include <algorithm>
#include <vector>

#include "platform/system/file.h"
#include "platform/system/folders.h"
#include "engine/util/Strings.h"

namespace Plinth {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

struct AppDataState {
    std::string subfolder;
    std::string userFolder;
    std::string sharedFolder;
    bool applicationPresent = false;
};

AppDataState& AppData() {
    static AppDataState state;
    return state;
}

// The platform folder followed by the sub-folder, creating the platform folder when missing.
const std::string& FindAppDataFolder(std::string& cache, std::string (*platformFolder)()) {
    AppDataState& s = AppData();
    // An empty cache means not found yet, so a failed lookup is tried again at the next call. A
    // filled one is returned even if the sub-folder or the application has changed since.
    if (!cache.empty() || !s.applicationPresent || s.subfolder.empty()) return cache;
    const std::string folder = platformFolder();
    if (folder.empty()) return cache;
    MakeDirectoryPath(folder);
    // Joined without adding a separator, so the sub-folder has to bring its own. The sub-folder
    // itself is not created here.
    if (platform::IsDirectory(folder)) cache = folder + s.subfolder;
    return cache;
}

}  // namespace

std::string FileNameOfPath(const std::string& path, bool stripExtension) {
    const size_t sep = path.find_last_of("\\/");
    const size_t start = sep == std::string::npos ? 0 : sep + 1;
    size_t end = path.size();
    if (stripExtension) {
        const size_t dot = path.find_last_of('.');
        // A dot before the file name belongs to a folder: "a.b/file" keeps its whole name "file".
        if (dot != std::string::npos && dot >= start) end = dot;
    }
    return path.substr(start, end - start);
}

std::string DirectoryOfPath(const std::string& path, bool keepSeparator) {
    const size_t sep = path.find_last_of("\\/");
    if (sep == std::string::npos) return {};
    return path.substr(0, keepSeparator ? sep + 1 : sep);
}

std::string WithoutTrailingSlash(const std::string& path) {
    // Takes off one separator at most, and turns a lone "/" into "".
    if (!path.empty() && IsSeparator(path.back())) return path.substr(0, path.size() - 1);
    return path;
}

std::string WithTrailingSlash(const std::string& path, bool backslash) {
    if (path.empty() || IsSeparator(path.back())) return path;
    return path + (backslash ? '\\' : '/');
}

void MakeDirectoryPath(const std::string& path) {
    // Starting at 1 keeps a leading separator from producing an empty path, and a doubled
    // separator counts once. "C:\a\b" tries "C:", then "C:\a", and the last line adds the full
    // path.
    for (size_t i = 1; i < path.size(); ++i) {
        if (IsSeparator(path[i]) && !IsSeparator(path[i - 1])) platform::CreateDirectory(path.substr(0, i));
    }
    if (!path.empty() && !IsSeparator(path.back())) platform::CreateDirectory(path);
}

bool RemoveDirectoryTree(const std::string& path) {
    // Refuses the empty path and one-character paths such as "/" and "." before anything is
    // deleted.
    if (path.size() < 2) return false;
    // A link stands for its target: remove the link and leave the target alone.
    if (platform::IsSymlink(path)) return platform::DeleteFile(path);
    std::vector<platform::DirEntry> entries;
    if (!platform::ListDirectory(path, entries)) return false;
    bool ok = true;
    for (const platform::DirEntry& e : entries) {
        const std::string child = path + "/" + e.name;
        if (e.isDirectory && !e.isSymlink) {
            // The recursive call stands before "&& ok" so that it still runs after an earlier
            // failure.
            ok = RemoveDirectoryTree(child) && ok;
        } else if (!platform::DeleteFile(child)) {
            ok = false;
        }
    }
    return platform::RemoveDirectory(path) && ok;
}

std::string CurrentDirectory() { return platform::CurrentFolder(); }

std::vector<int> NumberedFilesIn(const std::string& folder, const std::string& stem,
                                 const std::string& extension) {
    std::vector<platform::DirEntry> entries;
    platform::ListDirectory(platform::NativePath(folder), entries);
    std::vector<int> numbers;
    const size_t fixed = stem.size() + extension.size();
    for (const platform::DirEntry& e : entries) {
        // At least one character must remain between stem and extension, which also keeps the two
        // from overlapping in the name.
        if (e.isDirectory || e.name.size() <= fixed) continue;
        if (e.name.compare(0, stem.size(), stem) != 0) continue;
        if (e.name.compare(e.name.size() - extension.size(), extension.size(), extension) != 0) continue;
        // For stem "save" and extension ".dat", fixed is 8, so "save12.dat" with its 10 characters
        // leaves the 2 characters "12".
        const std::string digits = e.name.substr(stem.size(), e.name.size() - fixed);
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        int n = 0;
        // Nine digits give at most 999999999, which fits a 32-bit int.
        if (digits.size() > 9 || !ParseInteger(digits, n)) continue;
        numbers.push_back(n);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}
int64_t FileModificationTime(const std::string& path) { return platform::FileModifiedTime(path); }

std::string ResolveRelativePath(const std::string& relative, const std::string& base) {
    if (relative.size() >= 2 && relative[1] == ':') return relative;
    const bool anyBackslash =
        relative.find('\\') != std::string::npos || base.find('\\') != std::string::npos;
    // One backslash in either path selects backslashes for the whole result; the final loop
    // converts the rest.
    const char s = anyBackslash ? '\\' : '/';

    std::string drive;
    std::string b = base;
    // The drive is set aside so that ".." cannot consume it.
    if (b.size() >= 2 && b[1] == ':') {
        drive = b.substr(0, 2);
        b.erase(0, 2);
    }
    if (!b.empty() && !IsSeparator(b.back())) b += s;

    std::string r = relative;
    // Each pass takes one leading component off r. With base "C:\a\b" and "..\c.txt", b goes from
    // "\a\b\" to "\a\" and the result is "C:\a\c.txt". When b runs out, the remaining ".."
    // components stay in r: "a" with "..\..\x" gives "..\x".
    while (!b.empty()) {
        const size_t sep = r.find_first_of("\\/");
        if (sep == std::string::npos) break;
        const std::string component = r.substr(0, sep);
        r.erase(0, sep + 1);
        if (component == "..") {
            // b ends in a separator here; its last component starts after the one before.
            const size_t last = b.size() - 1;
            const size_t previous = last == 0 ? std::string::npos : b.find_last_of("\\/", last - 1);
            const size_t start = previous == std::string::npos ? 0 : previous + 1;
            // A base that already ends in ".." cannot be shortened, so another level is added:
            // "..\" becomes "..\..\".
            if (b.compare(start, last - start, "..") == 0) {
                b += "..";
                b += s;
            } else {
                b.erase(start);
            }
        } else if (component == ".") {
            continue;
        } else if (component.empty()) {
            // An empty component means that the relative path starts with a separator, so it
            // restarts at the root of the base's drive: "C:\a" with "\x" gives "C:\x".
            b = std::string(1, s);
            break;
        } else {
            // The first ordinary component ends the resolving; a ".." further along is left in the
            // result.
            b += component;
            b += s;
            break;
        }
    }

    std::string out = drive + b + r;
    const char other = s == '\\' ? '/' : '\\';
    for (char& c : out) {
        if (c == other) c = s;
    }
    return out;
}

std::string AbsolutePathOf(const std::string& path) { return ResolveRelativePath(path, CurrentDirectory()); }

void SetAppDataSubfolder(const char* subfolder) { AppData().subfolder = subfolder ? subfolder : ""; }

const std::string& GetUserAppDataFolder() {
    return FindAppDataFolder(AppData().userFolder, platform::UserAppDataFolder);
}

const std::string& GetSharedAppDataFolder() {
    return FindAppDataFolder(AppData().sharedFolder, platform::SharedAppDataFolder);
}

void SetApplicationPresent(bool present) { AppData().applicationPresent = present; }

// Assigns into the same static object, so references handed out by the folder getters stay valid
// but now read as empty.
void ResetAppDataFolders() { AppData() = {}; }

}  // namespace Plinth
