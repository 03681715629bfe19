#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Plinth {

// Paths take "\" and "/" alike unless said otherwise.

// The part after the last separator; with stripExtension also cut before the last "." that
// follows it.
std::string FileNameOfPath(const std::string& path, bool stripExtension);
// The part before the last separator (with it when keepSeparator); "" without a separator.
std::string DirectoryOfPath(const std::string& path, bool keepSeparator);
std::string WithoutTrailingSlash(const std::string& path);
// Appends "\" (backslash) or "/" unless the path already ends in one; "" stays "".
std::string WithTrailingSlash(const std::string& path, bool backslash);

// Creates every level of the path, outermost first; levels that exist are fine, failures are
// ignored.
void MakeDirectoryPath(const std::string& path);
// Deletes a folder with everything in it. Links are removed, never followed. Carries on past
// failures and reports whether everything went.
bool RemoveDirectoryTree(const std::string& path);
std::string CurrentDirectory();
// The numbers N of the files stem + N + extension in a folder, N in decimal digits only,
// ascending; none when the folder cannot be listed.
std::vector<int> NumberedFilesIn(const std::string& folder, const std::string& stem,
                                 const std::string& extension);
// Last write time in seconds since 1 January 1970; 0 when the file is not found.
int64_t FileModificationTime(const std::string& path);

// Joins a relative path to a base folder, consuming leading "." and ".." components. A path
// with a drive ("D:...") is returned as it is.
std::string ResolveRelativePath(const std::string& relative, const std::string& base);
std::string AbsolutePathOf(const std::string& path);

// Application-data folders: the platform's per-user and shared folders followed directly by
// the sub-folder ("\Zelvanor\Kandrel\"). They stay "" until the sub-folder is set and the
// application object exists; once found they are kept.
void SetAppDataSubfolder(const char* subfolder);
const std::string& GetUserAppDataFolder();
const std::string& GetSharedAppDataFolder();
// Called by the application object's constructor (true) and destructor (false).
void SetApplicationPresent(bool present);
// Back to the start: no sub-folder, no application, no folder found yet.
void ResetAppDataFolders();

}  // namespace Plinth
