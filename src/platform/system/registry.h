#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "platform/system/file.h"

namespace platform {

// Value types of the settings store, with their usual numbers.
enum : uint32_t { REG_NONE = 0, REG_SZ = 1, REG_BINARY = 3, REG_DWORD = 4 };

// A small typed key/value store kept in one file in the per-user folder. Keys are paths such as
// "SOFTWARE\Maker\Game"; key and value names compare without regard to letter case. Every change is
// written at once, atomically, so a failure leaves the old file intact; writers in several
// processes take turns through a lock file beside the store.
class RegistryStore {
public:
    // The store's file: <per-user folder>/kandrel/registry.dat unless a path is given.
    explicit RegistryStore(std::string path = DefaultPath());
    static std::string DefaultPath();

    bool Read(const std::string& key, const std::string& name, uint32_t& type, std::string& bytes);
    bool Write(const std::string& key, const std::string& name, uint32_t type, const std::string& bytes);
    bool Erase(const std::string& key, const std::string& name);

    bool ReadDword(const std::string& key, const std::string& name, uint32_t& value);
    bool WriteDword(const std::string& key, const std::string& name, uint32_t value);
    bool ReadString(const std::string& key, const std::string& name, std::string& value);
    bool WriteString(const std::string& key, const std::string& name, const std::string& value);

private:
    struct Value {
        uint32_t type = REG_NONE;
        std::string bytes;
    };
    using Table = std::map<std::string, Value>;  // "key\name" folded
    enum class LoadResult { Loaded, Damaged, Unreadable };
    LoadResult Load(Table& out);
    // Makes the store's folders and takes the lock that serialises writers across processes.
    bool LockForChange(FileLock& lock);
    bool Save(const Table& table);
    static std::string Fold(const std::string& key, const std::string& name);

    std::string path_;
};

}  // namespace platform
