#pragma once
#include <cerrno>
#include <compare>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Paths inside the system use "\" or "/" alike. A name that does not exist exactly is matched
// case-insensitively, component by component; a missing last component keeps its spelling so
// new files can be created under a case-folded folder.
std::string NativePath(const std::string& path);

enum class FileFault;  // file_faults.h
// The error of a pipe, socket or device opened for reading as a file: refused at once, never
// waited on.
constexpr int kNotARegularFile = ENOTSUP;
enum class FileAccess { Read, Write, ReadWrite };
enum class FileCreation { OpenExisting, OpenOrCreate, CreateOrReplace };

// A file handle with the sharing rule the system relies on: a file open for writing cannot be
// opened for writing (or renamed) by anyone else while it stays open; readers are never blocked.
class NativeFile {
public:
    NativeFile() = default;
    ~NativeFile();
    NativeFile(const NativeFile&) = delete;
    NativeFile& operator=(const NativeFile&) = delete;
    NativeFile(NativeFile&& other) noexcept;
    NativeFile& operator=(NativeFile&& other) noexcept;

    // Never waits: a folder is refused, and so is anything but a regular file for reading.
    bool Open(const std::string& path, FileAccess access, FileCreation creation, bool truncate);
    bool Close();
    bool IsOpen() const { return fd_ >= 0; }

    // Counts; -1 on failure (LastError() tells why).
    int64_t Read(void* buffer, int64_t count);
    int64_t Write(const void* buffer, int64_t count);
    // whence: 0 begin, 1 current, 2 end. Returns the new position or -1.
    int64_t Seek(int64_t offset, int whence);
    int64_t Size();
    bool Flush();
    bool Truncate(int64_t length);
    int LastError() const { return error_; }

private:
    // An injected fault for this file (see file_faults.h); true when one fired.
    bool Injected(FileFault where);
    // Why the open handle may not serve the access: an error number, or 0.
    static int Refusal(int fd, FileAccess access);
    int fd_ = -1;
    int error_ = 0;
    std::string path_;
};

// True when another open handle holds the file for writing.
bool IsWriteLocked(const std::string& path);

bool FileExists(const std::string& path);  // file or folder
bool IsDirectory(const std::string& path);
bool IsSymlink(const std::string& path);  // the link itself, not its target
// What a path names on the disk, links followed: two paths with one identity are one file or
// folder.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    auto operator<=>(const FileIdentity&) const = default;
};
// False when nothing is there or it cannot be looked at.
bool GetFileIdentity(const std::string& path, FileIdentity& out);
// Where the link points, one step, from the link's own folder when the link is relative, whether
// anything is there or not; empty when the path is no link.
std::string LinkTarget(const std::string& link);
bool CreateDirectory(const std::string& path);    // one level
bool CreateDirectories(const std::string& path);  // every missing level; true when it is a folder
bool RemoveDirectory(const std::string& path);    // must be empty
bool DeleteFile(const std::string& path);         // a file or a link, never a folder
// Fails when the source is held open for writing, so that a file never moves away under the
// code still writing it.
bool RenameFile(const std::string& from, const std::string& to);
bool SetReadOnly(const std::string& path, bool readOnly);
bool IsReadOnly(const std::string& path);
// Last modification time in seconds since the epoch; 0 when the file is missing.
int64_t FileModifiedTime(const std::string& path);
int64_t FileSize(const std::string& path);  // -1 when missing

struct DirEntry {
    std::string name;
    bool isDirectory = false;
    bool isSymlink = false;
};
// Entries other than "." and ".."; false when the folder cannot be listed.
bool ListDirectory(const std::string& path, std::vector<DirEntry>& out);

// Whole-file helpers.
bool ReadWholeFile(const std::string& path, std::string& out);
// What a bounded read found: the file read whole; no such file; a file there that could not be
// opened or read (permissions, a folder, an I/O error), which says nothing of its contents; or
// one larger than the bound, of which nothing was read.
enum class ReadOutcome { Read, Missing, Unreadable, TooLarge };
// Reads the whole file when it holds at most maxBytes. error, when given, receives the system
// error of a Missing or Unreadable outcome.
ReadOutcome ReadFileUpTo(const std::string& path, int64_t maxBytes, std::string& out, int* error = nullptr);
// Writes through a temporary file beside the target, renames it over and syncs the folder; the
// old file stays intact on failure and no temporary file is left. Temporary files of writers
// that died are removed first. A read-only target is refused. With keepOldAs, the file replaced
// is kept there too once the new bytes are whole on the disk, just before they take its place, by
// a link or else a copy: the path names a whole file at every moment. What keepOldAs named is
// replaced in one rename too; when the old file cannot be kept, nothing is replaced.
bool WriteFileAtomically(const std::string& path, const std::string& bytes,
                         const std::string& keepOldAs = "");
// At start-up: removes the temporary files that writers which died left in the folder and its
// subfolders, of every target. Links are not followed. The number of files removed.
int SweepStaleTemporaryFiles(const std::string& folder);

// An exclusive lock across processes, held through a lock file (made when missing), for
// read-modify-write cycles on shared files. Released by Release or the destructor.
class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    // Waits up to timeoutMs for the lock; false when it stays taken or the file cannot be made.
    bool Acquire(const std::string& lockPath, int timeoutMs);
    void Release();

private:
    int fd_ = -1;
};

}  // namespace platform
