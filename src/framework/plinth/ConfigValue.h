#pragma once
#include <string>
#include <type_traits>

#include "framework/plinth/ConfigStore.h"

namespace zelvo::plinth {

// A setting declared by the code that uses it: its key and default, known to the store so that
// start-up can write the defaults the file lacks.
class BasicConfigValue {
public:
    explicit BasicConfigValue(std::string key) : key_(std::move(key)) {}
    BasicConfigValue(const BasicConfigValue&) = delete;
    BasicConfigValue& operator=(const BasicConfigValue&) = delete;
    // A value that goes before the store leaves its list.
    virtual ~BasicConfigValue() { config().unregister_value(this); }
    virtual void store_default_if_missing() = 0;

    const std::string& key() const { return key_; }

private:
    std::string key_;
};

template <class T>
class ConfigValue : public BasicConfigValue {
public:
    ConfigValue(std::string key, T fallback) : BasicConfigValue(std::move(key)), default_(fallback) {
        config().register_value(this);
    }
    void store_default_if_missing() override {
        if (config().has(key())) return;
        if constexpr (std::is_same_v<T, bool>)
            config().set_bool(key(), default_);
        else if constexpr (std::is_same_v<T, int>)
            config().set_int(key(), default_);
        else
            config().set_float(key(), default_);
    }
    T default_value() const { return default_; }

private:
    T default_;
};

// A switch read once at start-up: later changes of the store do not reach it.
template <class T>
class ConfigValueReadOnly;

template <>
class ConfigValueReadOnly<bool> : public ConfigValue<bool> {
public:
    ConfigValueReadOnly(std::string key, bool fallback) : ConfigValue<bool>(std::move(key), fallback) {}
    void store_default_if_missing() override {
        ConfigValue<bool>::store_default_if_missing();
        cached_ = config().read_bool(key(), false);
    }
    bool value() const { return cached_; }

private:
    bool cached_ = false;
};

}  // namespace zelvo::plinth
