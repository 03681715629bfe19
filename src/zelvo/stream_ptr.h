#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "zelvo/stream.h"

namespace zelvo::io::stream {

// Per stream: the shared pointer of every object written or read through a shared pointer, and
// the count cell stored beside it. Holding the pointers keeps the objects alive while the
// stream lives, so a weak pointer read before its owner still finds the object, and a written
// object's address is never reused for another during the stream.
class BoostRegistry {
public:
    BoostRegistry() = default;
    BoostRegistry(const BoostRegistry&) = delete;
    BoostRegistry& operator=(const BoostRegistry&) = delete;
    virtual ~BoostRegistry() = default;

    struct Entry {
        std::shared_ptr<void> object;
        std::unique_ptr<int32_t> count;
        // The id an object read was stored under, so a stale id can never reach a newer object
        // that took over its address.
        int32_t id = 0;
    };
    std::map<const void*, Entry> entries;
    // Count cells read for this stream.
    std::vector<std::unique_ptr<int32_t>> read_counts;
};

std::shared_ptr<void> find_shared_ptr(BoostRegistry& registry, const void* address);
std::weak_ptr<void> find_weak_ptr(BoostRegistry& registry, const void* address);
// Replaces an earlier entry of the address.
void store_shared_ptr(BoostRegistry& registry, const void* address, std::shared_ptr<void> object);

// The type name stored with a shared reference's count.
inline constexpr const char* kCountTypeName = "long";

// A shared reference: the object (stored once per stream under its class name), then its count
// as a 4-byte block of type "long" holding 0. A null pointer stores two null headers.
bool write_shared_object(OStream& out, const std::shared_ptr<const Object>& object);
// Reads what write_shared_object stored; every reference to one object in one stream gives the
// same owner. A strong reference back to an object that is still loading would make the object
// own itself, so only a weak one may lead there.
std::shared_ptr<Object> read_shared_object(IStream& in, bool weak = false);

template <class T>
bool write_shared_ptr(OStream& out, const std::shared_ptr<T>& p) {
    return write_shared_object(out, std::shared_ptr<const Object>(p));
}

template <class T>
bool write_weak_ptr(OStream& out, const std::weak_ptr<T>& p) {
    return write_shared_ptr(out, p.lock());
}

// An object of another class than T fails.
template <class T>
std::shared_ptr<T> typed_shared_ptr(IStream& in, const std::shared_ptr<Object>& object) {
    if (!object) return nullptr;
    std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(object);
    if (!typed) in.fail_class(runtime_class_name(typeid(*object)), typeid(T));
    return typed;
}

template <class T>
std::shared_ptr<T> read_shared_ptr(IStream& in) {
    return typed_shared_ptr<T>(in, read_shared_object(in, false));
}

template <class T>
std::weak_ptr<T> read_weak_ptr(IStream& in) {
    return typed_shared_ptr<T>(in, read_shared_object(in, true));
}

}  // namespace zelvo::io::stream
