/*
 * Keeps typed settings in one binary file that is loaded afresh for each operation, so no table is
 * held between calls. Reads take no lock and count on the file being replaced atomically. Write
 * and Erase lock first, then load, change the table and save all of it; loading before the lock
 * could undo another process's change. The dword and string methods are thin layers over Read and
 * Write.
 */
#include "platform/system/registry.h"

#include <cctype>

#include "platform/system/debug.h"
#include "platform/system/file.h"
#include "platform/system/folders.h"

namespace platform {

namespace {
constexpr char kMagic[8] = {'K', 'R', 'E', 'G', '0', '0', '0', '1'};
constexpr uint32_t kMaxEntries = 65536;
constexpr uint32_t kMaxField = 1u << 20;
// How long a writer waits for another process's read-modify-write of the same store.
constexpr int kLockWaitMs = 5000;

// Appends the low byte first whatever the processor's byte order: 0x104 becomes 04 01 00 00.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool GetU32(const std::string& in, size_t& pos, uint32_t& v) {
    // Testing pos first keeps the unsigned subtraction from wrapping to a huge size.
    if (pos > in.size() || in.size() - pos < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(in[pos + i])) << (8 * i);
    pos += 4;
    return true;
}

// Reads a length and then that many bytes. The length is checked against the limit and the bytes
// left before anything is copied; on failure pos may already stand past the length.
bool GetField(const std::string& in, size_t& pos, std::string& out) {
    uint32_t n = 0;
    if (!GetU32(in, pos, n) || n > kMaxField || in.size() - pos < n) return false;
    out.assign(in, pos, n);
    pos += n;
    return true;
}
}  // namespace

RegistryStore::RegistryStore(std::string path) : path_(std::move(path)) {}

std::string RegistryStore::DefaultPath() { return UserAppDataFolder() + "/kandrel/registry.dat"; }

// Builds the table's lookup name, so each access must go through it: "SOFTWARE/Maker/" with
// "Volume" becomes "software\maker\volume".
std::string RegistryStore::Fold(const std::string& key, const std::string& name) {
    std::string k = key;
    while (!k.empty() && (k.back() == '\\' || k.back() == '/')) k.pop_back();
    std::string out = k + "\\" + name;
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '/') c = '\\';
    }
    return out;
}

RegistryStore::LoadResult RegistryStore::Load(Table& out) {
    out.clear();
    std::string data;
    // A missing file counts as an empty store, which lets the first Write create it.
    if (!FileExists(path_)) return LoadResult::Loaded;
    if (!ReadWholeFile(path_, data)) {
        DebugOutput("settings store " + path_ + ": could not be read\n");
        return LoadResult::Unreadable;
    }
    // The shortest valid file is 12 bytes: the 8-byte mark and a count of 0.
    if (data.size() < sizeof kMagic + 4 || data.compare(0, sizeof kMagic, kMagic, sizeof kMagic) != 0) {
        DebugOutput("settings store " + path_ + ": not a settings file, ignored\n");
        return LoadResult::Damaged;
    }
    size_t pos = sizeof kMagic;
    uint32_t count = 0;
    if (!GetU32(data, pos, count) || count > kMaxEntries) {
        DebugOutput("settings store " + path_ + ": damaged, ignored\n");
        return LoadResult::Damaged;
    }
    for (uint32_t i = 0; i < count; ++i) {
        std::string name;
        Value v;
        if (!GetField(data, pos, name) || !GetU32(data, pos, v.type) || !GetField(data, pos, v.bytes)) {
            DebugOutput("settings store " + path_ + ": damaged, ignored\n");
            // Entries read before the damage are dropped too, so a caller never gets half a table.
            out.clear();
            return LoadResult::Damaged;
        }
        out[name] = std::move(v);
    }
    return LoadResult::Loaded;
}

bool RegistryStore::LockForChange(FileLock& lock) {
    const size_t slash = path_.find_last_of('/');
    // The folder comes first because the lock file is created in it. A bare file name or one
    // directly under "/" has no folder to make.
    if (slash != std::string::npos && slash > 0 && !CreateDirectories(path_.substr(0, slash))) {
        DebugOutput("settings store " + path_ + ": its folder could not be made\n");
        return false;
    }
    if (!lock.Acquire(path_ + ".lock", kLockWaitMs)) {
        DebugOutput("settings store " + path_ + ": could not be locked\n");
        return false;
    }
    return true;
}

// Writes the mark, the count, then name, type and bytes per entry, in the order Load reads them.
// The caller must hold the lock from LockForChange.
bool RegistryStore::Save(const Table& table) {
    std::string data(kMagic, sizeof kMagic);
    PutU32(data, static_cast<uint32_t>(table.size()));
    for (const auto& [name, v] : table) {
        PutU32(data, static_cast<uint32_t>(name.size()));
        data += name;
        PutU32(data, v.type);
        PutU32(data, static_cast<uint32_t>(v.bytes.size()));
        data += v.bytes;
    }
    if (!WriteFileAtomically(path_, data)) {
        DebugOutput("settings store " + path_ + ": could not be written\n");
        return false;
    }
    return true;
}

// Gives false alike for an absent value and a store that did not load; type and bytes are then
// left untouched.
bool RegistryStore::Read(const std::string& key, const std::string& name, uint32_t& type,
                         std::string& bytes) {
    Table t;
    if (Load(t) != LoadResult::Loaded) return false;
    auto it = t.find(Fold(key, name));
    if (it == t.end()) return false;
    type = it->second.type;
    bytes = it->second.bytes;
    return true;
}

bool RegistryStore::Write(const std::string& key, const std::string& name, uint32_t type,
                          const std::string& bytes) {
    // Load rejects longer fields as damage, so one oversized value would cost the whole store. The
    // 1 is the backslash Fold puts between key and name.
    if (bytes.size() > kMaxField || key.size() + name.size() + 1 > kMaxField) return false;
    FileLock lock;
    if (!LockForChange(lock)) return false;
    Table t;
    // A damaged file is replaced by the new contents; one that cannot be read is kept, or every
    // setting it holds would be lost.
    if (Load(t) == LoadResult::Unreadable) return false;
    t[Fold(key, name)] = Value{type, bytes};
    return Save(t);
}

bool RegistryStore::Erase(const std::string& key, const std::string& name) {
    FileLock lock;
    if (!LockForChange(lock)) return false;
    Table t;
    // Unlike Write, this stops at a damaged file too: there is nothing in it to erase.
    if (Load(t) != LoadResult::Loaded) return false;
    if (t.erase(Fold(key, name)) == 0) return false;
    return Save(t);
}

bool RegistryStore::ReadDword(const std::string& key, const std::string& name, uint32_t& value) {
    uint32_t type = 0;
    std::string bytes;
    // Type and size must both match, so a string or a 3-byte value is not read as a number.
    if (!Read(key, name, type, bytes) || type != REG_DWORD || bytes.size() != 4) return false;
    size_t pos = 0;
    return GetU32(bytes, pos, value);
}

bool RegistryStore::WriteDword(const std::string& key, const std::string& name, uint32_t value) {
    std::string bytes;
    PutU32(bytes, value);
    return Write(key, name, REG_DWORD, bytes);
}

bool RegistryStore::ReadString(const std::string& key, const std::string& name, std::string& value) {
    uint32_t type = 0;
    std::string bytes;
    if (!Read(key, name, type, bytes) || type != REG_SZ) return false;
    // Stored with its terminator, as the system's strings are.
    const size_t nul = bytes.find('\0');
    value = nul == std::string::npos ? bytes : bytes.substr(0, nul);
    return true;
}

bool RegistryStore::WriteString(const std::string& key, const std::string& name, const std::string& value) {
    // The terminator is stored as part of the value: "ab" takes 3 bytes, and ReadString cuts it
    // off again.
    return Write(key, name, REG_SZ, value + '\0');
}

}  // namespace platform
