#pragma once
// Process-wide settings a test changes for a while and gives back as it found them, whatever way
// the test ends, so that no later test in the same process works in or writes to the folders
// this one chose.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace kandrel::test {

// The value `get` gives now, given back to `set` at the end of the scope.
template <typename Get, typename Set>
class Restored {
public:
    Restored(Get get, Set set) : value_(get()), set_(set) {}
    ~Restored() { set_(value_); }
    Restored(const Restored&) = delete;
    Restored& operator=(const Restored&) = delete;

private:
    std::decay_t<std::invoke_result_t<Get>> value_;
    Set set_;
};

// The working folder as it is now, made the working folder again at the end of the scope.
class WorkingFolderRestored {
public:
    WorkingFolderRestored() : previous_(std::filesystem::current_path()) {}
    ~WorkingFolderRestored() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    WorkingFolderRestored(const WorkingFolderRestored&) = delete;
    WorkingFolderRestored& operator=(const WorkingFolderRestored&) = delete;

private:
    std::filesystem::path previous_;
};

// An environment variable set (or, without a value, unset) for the scope, then as it was.
class EnvironmentVariableSet {
public:
    explicit EnvironmentVariableSet(std::string name, const std::optional<std::string>& value = std::nullopt)
        : name_(std::move(name)) {
        if (const char* was = std::getenv(name_.c_str())) previous_ = was;
        set(value);
    }
    ~EnvironmentVariableSet() { set(previous_); }
    EnvironmentVariableSet(const EnvironmentVariableSet&) = delete;
    EnvironmentVariableSet& operator=(const EnvironmentVariableSet&) = delete;

    void set(const std::optional<std::string>& value) const {
        if (value)
            setenv(name_.c_str(), value->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> previous_;
};

}  // namespace kandrel::test
