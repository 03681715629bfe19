#include "platform/system/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <utility>

#include "platform/system/file_faults.h"

namespace platform {

namespace {

std::string Slashes(const std::string& path) {
    std::string p = path;
    for (char& c : p) {
        if (c == '\\') c = '/';
    }
    return p;
}

bool Exists(const std::string& p) {
    struct stat st {};
    return lstat(p.c_str(), &st) == 0;
}

// Finds an entry of `folder` whose name equals `name` ignoring ASCII case.
bool FindFolded(const std::string& folder, const std::string& name, std::string& found) {
    DIR* d = opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return false;
    bool ok = false;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            ok = true;
            break;
        }
    }
    closedir(d);
    return ok;
}

}  // namespace

std::string NativePath(const std::string& path) {
    std::string p = Slashes(path);
    // No longer path can name a file, so the folding walk (a directory listing per component)
    // is spared on it.
    if (p.empty() || p.size() >= PATH_MAX || Exists(p)) return p;
    // Walk the components, replacing each missing one by a case-folded match.
    std::string out;
    size_t i = 0;
    if (p[0] == '/') {
        out = "/";
        i = 1;
    }
    while (i <= p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        std::string comp = p.substr(i, j - i);
        if (!comp.empty()) {
            std::string candidate = out.empty() || out.back() == '/' ? out + comp : out + "/" + comp;
            if (comp != "." && comp != ".." && !Exists(candidate)) {
                std::string found;
                std::string folder = out.empty() ? "." : out;
                if (FindFolded(folder, comp, found)) {
                    candidate = out.empty() || out.back() == '/' ? out + found : out + "/" + found;
                }
            }
            out = candidate;
        }
        if (j < p.size() && j + 1 == p.size()) out += '/';  // keep a trailing separator
        i = j + 1;
    }
    return out;
}

NativeFile::~NativeFile() { Close(); }

NativeFile::NativeFile(NativeFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_), path_(std::move(other.path_)) {}

NativeFile& NativeFile::operator=(NativeFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        error_ = other.error_;
        path_ = std::move(other.path_);
    }
    return *this;
}

bool NativeFile::Injected(FileFault where) {
    const int error = TakeFileFault(where, path_);
    if (error != 0) error_ = error;
    return error != 0;
}

int NativeFile::Refusal(int fd, FileAccess access) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    // A pipe, a socket or a device holds no file's contents: read, it would wait or never end.
    // Written, a device still takes what it is given.
    if (access == FileAccess::Read && !S_ISREG(st.st_mode)) return kNotARegularFile;
    return 0;
}

bool NativeFile::Open(const std::string& path, FileAccess access, FileCreation creation, bool truncate) {
    if (fd_ >= 0) {
        error_ = EBUSY;
        return false;
    }
    int flags = O_CLOEXEC;
    switch (access) {
        case FileAccess::Read: flags |= O_RDONLY; break;
        case FileAccess::Write: flags |= O_WRONLY; break;
        case FileAccess::ReadWrite: flags |= O_RDWR; break;
    }
    if (creation != FileCreation::OpenExisting) flags |= O_CREAT;
    path_ = NativePath(path);
    const std::string& native = path_;
    if (Injected(FileFault::Open)) return false;
    // Opened without waiting: a pipe with no writer (or no reader) would hold the caller in open()
    // for good. What the handle is, is then asked of the handle itself, never of the path again.
    const int fd = ::open(native.c_str(), flags | O_NONBLOCK, 0644);
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    const int refused = Refusal(fd, access);
    if (refused != 0 || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        error_ = refused != 0 ? refused : errno;
        ::close(fd);
        return false;
    }
    if (access != FileAccess::Read) {
        // Writers exclude other writers; truncation waits until the lock is ours.
        if (Injected(FileFault::Lock)) {
            ::close(fd);
            return false;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            error_ = errno == EWOULDBLOCK ? EBUSY : errno;
            ::close(fd);
            return false;
        }
        if ((truncate || creation == FileCreation::CreateOrReplace) && ftruncate(fd, 0) != 0) {
            error_ = errno;
            ::close(fd);
            return false;
        }
    }
    fd_ = fd;
    error_ = 0;
    return true;
}

bool NativeFile::Close() {
    if (fd_ < 0) return false;
    const int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0) {
        error_ = errno;
        return false;
    }
    return true;
}

int64_t NativeFile::Read(void* buffer, int64_t count) {
    if (fd_ < 0) {
        error_ = EBADF;
        return -1;
    }
    if (Injected(FileFault::Read)) return -1;
    int64_t done = 0;
    char* p = static_cast<char*>(buffer);
    while (done < count) {
        const ssize_t n = ::read(fd_, p + done, static_cast<size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            return -1;
        }
        if (n == 0) break;
        done += n;
    }
    return done;
}

int64_t NativeFile::Write(const void* buffer, int64_t count) {
    if (fd_ < 0) {
        error_ = EBADF;
        return -1;
    }
    if (Injected(FileFault::Write)) return -1;
    int64_t done = 0;
    const char* p = static_cast<const char*>(buffer);
    while (done < count) {
        const ssize_t n = ::write(fd_, p + done, static_cast<size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            return done > 0 ? done : -1;
        }
        done += n;
    }
    return done;
}

int64_t NativeFile::Seek(int64_t offset, int whence) {
    if (fd_ < 0) {
        error_ = EBADF;
        return -1;
    }
    const int w = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : -1;
    if (w < 0) {
        error_ = EINVAL;
        return -1;
    }
    const off_t r = lseek(fd_, static_cast<off_t>(offset), w);
    if (r < 0) {
        error_ = errno;
        return -1;
    }
    return r;
}

int64_t NativeFile::Size() {
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0) {
        error_ = fd_ < 0 ? EBADF : errno;
        return -1;
    }
    if (Injected(FileFault::Size)) return -1;
    return st.st_size;
}

bool NativeFile::Flush() {
    if (fd_ < 0) {
        error_ = EBADF;
        return false;
    }
    if (Injected(FileFault::Sync)) return false;
    if (fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
        error_ = errno;
        return false;
    }
    return true;
}

bool NativeFile::Truncate(int64_t length) {
    if (fd_ < 0 || ftruncate(fd_, static_cast<off_t>(length)) != 0) {
        error_ = fd_ < 0 ? EBADF : errno;
        return false;
    }
    return true;
}

bool IsWriteLocked(const std::string& path) {
    // A pipe without a writer must not hold the asker.
    const int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);  // releases a lock we may have taken
    return locked;
}

bool FileExists(const std::string& path) { return Exists(NativePath(path)); }

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return stat(NativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsSymlink(const std::string& path) {
    struct stat st {};
    return lstat(NativePath(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool GetFileIdentity(const std::string& path, FileIdentity& out) {
    struct stat st {};
    if (stat(NativePath(path).c_str(), &st) != 0) return false;
    out = FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    return true;
}

std::string LinkTarget(const std::string& link) {
    const std::string native = NativePath(link);
    std::string target(PATH_MAX, '\0');
    const ssize_t length = readlink(native.c_str(), target.data(), target.size());
    if (length <= 0) return "";
    target.resize(static_cast<size_t>(length));
    const size_t slash = native.find_last_of('/');
    if (target[0] == '/' || slash == std::string::npos) return target;
    return native.substr(0, slash + 1) + target;
}

bool CreateDirectory(const std::string& path) { return mkdir(NativePath(path).c_str(), 0755) == 0; }

bool CreateDirectories(const std::string& path) {
    const std::string native = NativePath(path);
    // Each level is made once, from the top down: one pass over the path.
    for (size_t cut = native.find('/', 1);; cut = native.find('/', cut + 1)) {
        const std::string level = native.substr(0, cut);
        if (!level.empty() && mkdir(level.c_str(), 0755) != 0 && errno != EEXIST) return false;
        if (cut == std::string::npos) break;
    }
    struct stat st {};
    return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveDirectory(const std::string& path) { return rmdir(NativePath(path).c_str()) == 0; }

bool DeleteFile(const std::string& path) {
    const std::string p = NativePath(path);
    struct stat st {};
    if (lstat(p.c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    return unlink(p.c_str()) == 0;
}

bool RenameFile(const std::string& from, const std::string& to) {
    const std::string src = NativePath(from);
    if (IsWriteLocked(src)) {
        errno = EBUSY;
        return false;
    }
    return ::rename(src.c_str(), NativePath(to).c_str()) == 0;
}

bool SetReadOnly(const std::string& path, bool readOnly) {
    const std::string p = NativePath(path);
    struct stat st {};
    if (stat(p.c_str(), &st) != 0) return false;
    mode_t m = st.st_mode & 07777;
    m = readOnly ? (m & ~mode_t(0222)) : (m | S_IWUSR);
    return chmod(p.c_str(), m) == 0;
}

bool IsReadOnly(const std::string& path) {
    struct stat st {};
    return stat(NativePath(path).c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

int64_t FileModifiedTime(const std::string& path) {
    struct stat st {};
    if (stat(NativePath(path).c_str(), &st) != 0) return 0;
    return st.st_mtim.tv_sec;
}

int64_t FileSize(const std::string& path) {
    struct stat st {};
    if (stat(NativePath(path).c_str(), &st) != 0) return -1;
    return st.st_size;
}

bool ListDirectory(const std::string& path, std::vector<DirEntry>& out) {
    const std::string p = NativePath(path);
    DIR* d = opendir(p.empty() ? "." : p.c_str());
    if (!d) return false;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        DirEntry entry;
        entry.name = name;
        struct stat st {};
        const std::string full = (p.empty() ? std::string(".") : p) + "/" + name;
        if (lstat(full.c_str(), &st) == 0) {
            entry.isSymlink = S_ISLNK(st.st_mode);
            entry.isDirectory = S_ISDIR(st.st_mode);
        }
        out.push_back(std::move(entry));
    }
    closedir(d);
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& out) {
    return ReadFileUpTo(path, INT64_MAX, out) == ReadOutcome::Read;
}

ReadOutcome ReadFileUpTo(const std::string& path, int64_t maxBytes, std::string& out, int* error) {
    NativeFile f;
    const auto failed = [&f, error](ReadOutcome outcome) {
        if (error) *error = f.LastError();
        return outcome;
    };
    if (!f.Open(path, FileAccess::Read, FileCreation::OpenExisting, false)) {
        const bool missing = f.LastError() == ENOENT || f.LastError() == ENOTDIR;
        return failed(missing ? ReadOutcome::Missing : ReadOutcome::Unreadable);
    }
    const int64_t size = f.Size();
    if (size < 0) return failed(ReadOutcome::Unreadable);
    // Measured before anything is read or held in memory.
    if (size > maxBytes) return ReadOutcome::TooLarge;
    out.assign(static_cast<size_t>(size), '\0');
    const int64_t n = f.Read(out.data(), size);
    if (n < 0) {
        out.clear();
        return failed(ReadOutcome::Unreadable);
    }
    out.resize(static_cast<size_t>(n));
    return ReadOutcome::Read;
}

namespace {

// A write beyond the file-size limit would kill the process with SIGXFSZ before the temporary
// file could be removed; ignored, the write fails with EFBIG and the failure path runs.
void IgnoreFileSizeSignal() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            signal(SIGXFSZ, SIG_IGN);
    });
}

constexpr char kTempMark[] = ".tmp";

// The writer of a temporary file, from the name's part after ".tmp": "<pid>" or "<pid>.<serial>";
// 0 for any other text.
pid_t TempWriter(const std::string& rest) {
    constexpr size_t kMostPidDigits = 9;
    const size_t digits = rest.find_first_not_of("0123456789");
    const std::string pidText = rest.substr(0, digits);
    if (pidText.empty() || pidText.size() > kMostPidDigits) return 0;
    if (digits != std::string::npos &&
        (rest[digits] != '.' || rest.find_first_not_of("0123456789", digits + 1) != std::string::npos))
        return 0;
    return static_cast<pid_t>(std::stol(pidText));
}

// A live writer's file, this process's own included, is left alone.
bool WriterIsGone(pid_t pid) { return pid > 0 && pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH; }

// Temporary files of this target left by writers that were killed: "<name>.tmp<pid>" with an
// optional ".<serial>", whose process is gone.
void SweepStaleTemps(const std::string& target) {
    const size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
    const std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + kTempMark;
    std::vector<DirEntry> entries;
    if (!ListDirectory(folder, entries)) return;
    for (const DirEntry& entry : entries) {
        if (entry.isDirectory || entry.name.compare(0, prefix.size(), prefix) != 0) continue;
        if (WriterIsGone(TempWriter(entry.name.substr(prefix.size()))))
            unlink((folder + "/" + entry.name).c_str());
    }
}

int SweepStaleTempsBelow(const std::string& folder, int depth) {
    std::vector<DirEntry> entries;
    if (!ListDirectory(folder, entries)) return 0;
    int removed = 0;
    for (const DirEntry& entry : entries) {
        const std::string path = folder + "/" + entry.name;
        if (entry.isSymlink) continue;
        if (entry.isDirectory) {
            if (depth > 0) removed += SweepStaleTempsBelow(path, depth - 1);
            continue;
        }
        const size_t mark = entry.name.rfind(kTempMark);
        if (mark == 0 || mark == std::string::npos) continue;
        if (WriterIsGone(TempWriter(entry.name.substr(mark + sizeof(kTempMark) - 1))) &&
            unlink(path.c_str()) == 0)
            ++removed;
    }
    return removed;
}

// The rename is durable only once the folder's entry is on the disk.
bool SyncFolderOf(const std::string& target) {
    const size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced =
        TakeFileFault(FileFault::Sync, folder) == 0 && (fsync(fd) == 0 || errno == EINVAL || errno == EROFS);
    ::close(fd);
    return synced;
}

std::atomic<unsigned> gTempSerial{0};

// Unique per call: a failure may then remove its own file without touching another thread's. The
// sweeps know the name by its writer.
std::string TempNameFor(const std::string& target) {
    return target + kTempMark + std::to_string(getpid()) + "." + std::to_string(gTempSerial.fetch_add(1));
}

// The writer's link and renames, each failing where a test armed a fault on its new name.
bool LinkAs(const std::string& from, const std::string& to) {
    if (const int error = TakeFileFault(FileFault::Link, to)) {
        errno = error;
        return false;
    }
    return ::link(from.c_str(), to.c_str()) == 0;
}
bool RenameOver(const std::string& from, const std::string& to) {
    if (const int error = TakeFileFault(FileFault::Rename, to)) {
        errno = error;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Makes keep a second name of target's file, or a copy where the file system has no links; the
// target keeps its name throughout. What keep named goes only as the new one takes its place in
// one rename, so a keep that fails loses nothing. True when there is no old file to keep.
bool KeepOldFile(const std::string& target, const std::string& keep) {
    const std::string linked = TempNameFor(keep);
    if (LinkAs(target, linked)) {
        const bool kept = RenameOver(linked, keep);
        // Left by a failed rename, and by one that found keep naming the same file already.
        unlink(linked.c_str());
        return kept;
    }
    if (errno == ENOENT) return true;
    std::string bytes;
    const ReadOutcome read = ReadFileUpTo(target, INT64_MAX, bytes);
    if (read == ReadOutcome::Missing) return true;
    return read == ReadOutcome::Read && WriteFileAtomically(keep, bytes);
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const std::string& bytes, const std::string& keepOldAs) {
    IgnoreFileSizeSignal();
    const std::string target = NativePath(path);
    struct stat st {};
    if (stat(target.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
        return false;  // a read-only file is the user's choice, not ours to replace
    }
    SweepStaleTemps(target);
    const std::string temp = TempNameFor(target);
    bool written;
    {
        NativeFile f;
        written =
            f.Open(temp, FileAccess::Write, FileCreation::CreateOrReplace, true) &&
            f.Write(bytes.data(), static_cast<int64_t>(bytes.size())) == static_cast<int64_t>(bytes.size()) &&
            f.Flush();
    }
    if (written && !keepOldAs.empty()) written = KeepOldFile(target, NativePath(keepOldAs));
    if (!written || !RenameOver(temp, target)) {
        unlink(temp.c_str());
        return false;
    }
    return SyncFolderOf(target);
}

int SweepStaleTemporaryFiles(const std::string& folder) {
    // The player's folders hold a few levels of subfolders; the bound keeps a deep tree cheap.
    constexpr int kDepth = 4;
    std::string root = NativePath(folder);
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return SweepStaleTempsBelow(root, kDepth);
}

FileLock::~FileLock() { Release(); }

bool FileLock::Acquire(const std::string& lockPath, int timeoutMs) {
    Release();
    const int fd = ::open(NativePath(lockPath).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    constexpr int kPollMs = 5;
    for (int waited = 0;; waited += kPollMs) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return true;
        }
        if (errno != EWOULDBLOCK || waited >= timeoutMs) break;
        usleep(kPollMs * 1000);
    }
    ::close(fd);
    return false;
}

void FileLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_);  // closing drops the lock
    fd_ = -1;
}

}  // namespace platform
