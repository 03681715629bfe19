#include "platform/system/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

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
    if (p.empty() || Exists(p)) return p;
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
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_) {}

NativeFile& NativeFile::operator=(NativeFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        error_ = other.error_;
    }
    return *this;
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
    const std::string native = NativePath(path);
    struct stat st {};
    if (stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error_ = EISDIR;
        return false;
    }
    const int fd = ::open(native.c_str(), flags, 0644);
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    if (access != FileAccess::Read) {
        // Writers exclude other writers; truncation waits until the lock is ours.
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
    return st.st_size;
}

bool NativeFile::Flush() {
    if (fd_ < 0) {
        error_ = EBADF;
        return false;
    }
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
    const int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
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

bool CreateDirectory(const std::string& path) { return mkdir(NativePath(path).c_str(), 0755) == 0; }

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
    NativeFile f;
    if (!f.Open(path, FileAccess::Read, FileCreation::OpenExisting, false)) return false;
    const int64_t size = f.Size();
    if (size < 0) return false;
    out.assign(static_cast<size_t>(size), '\0');
    const int64_t n = f.Read(out.data(), size);
    if (n < 0) return false;
    out.resize(static_cast<size_t>(n));
    return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes) {
    const std::string target = NativePath(path);
    const std::string temp = target + ".tmp" + std::to_string(getpid());
    {
        NativeFile f;
        if (!f.Open(temp, FileAccess::Write, FileCreation::CreateOrReplace, true)) return false;
        if (f.Write(bytes.data(), static_cast<int64_t>(bytes.size())) != static_cast<int64_t>(bytes.size()) ||
            !f.Flush()) {
            f.Close();
            unlink(temp.c_str());
            return false;
        }
        f.Close();
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace platform
