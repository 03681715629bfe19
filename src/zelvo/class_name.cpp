/*
 * Gives printable class names for types from one table shared by the whole process and guarded by
 * a mutex. The table starts with the standard exceptions, register_class_name adds to it, and
 * runtime_class_name fills in a demangled name for a type it does not find. The first name stored
 * for a type stays.
 */
#include "zelvo/class_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <ios>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <typeindex>
#include <unordered_map>

namespace zelvo {

namespace {

// Entries are not erased or changed, and an unordered_map keeps its elements in place when it
// rehashes, so pointers into the strings stay valid after the lock is released.
struct NameTable {
    std::mutex lock;
    // Names are kept as strings so demangled fallbacks can be handed out as stable pointers.
    std::unordered_map<std::type_index, std::string> names;

    NameTable() {
        names.emplace(typeid(std::exception), "class std::exception");
        names.emplace(typeid(std::logic_error), "class std::logic_error");
        names.emplace(typeid(std::domain_error), "class std::domain_error");
        names.emplace(typeid(std::invalid_argument), "class std::invalid_argument");
        names.emplace(typeid(std::length_error), "class std::length_error");
        names.emplace(typeid(std::out_of_range), "class std::out_of_range");
        names.emplace(typeid(std::runtime_error), "class std::runtime_error");
        names.emplace(typeid(std::range_error), "class std::range_error");
        names.emplace(typeid(std::overflow_error), "class std::overflow_error");
        names.emplace(typeid(std::underflow_error), "class std::underflow_error");
        names.emplace(typeid(std::system_error), "class std::system_error");
        names.emplace(typeid(std::ios_base::failure), "class std::ios_base::failure");
        names.emplace(typeid(std::bad_alloc), "class std::bad_alloc");
        names.emplace(typeid(std::bad_array_new_length), "class std::bad_array_new_length");
        names.emplace(typeid(std::bad_cast), "class std::bad_cast");
        names.emplace(typeid(std::bad_typeid), "class std::bad_typeid");
        names.emplace(typeid(std::bad_function_call), "class std::bad_function_call");
    }
};

// Never destroyed: static destructors that run later may still name classes.
NameTable& table() {
    static NameTable* t = new NameTable;
    return *t;
}

}  // namespace

bool register_class_name(const std::type_info& type, const char* name) {
    NameTable& t = table();
    std::lock_guard<std::mutex> lock(t.lock);
    // emplace keeps an existing entry, so a second registration, or one made after
    // runtime_class_name stored a fallback, has no effect. The result is true even then.
    t.names.emplace(type, name ? name : "");
    return true;
}

const char* runtime_class_name(const std::type_info& type) {
    NameTable& t = table();
    std::lock_guard<std::mutex> lock(t.lock);
    auto it = t.names.find(type);
    if (it == t.names.end()) {
        int status = 0;
        // The demangled text is allocated with malloc and has to be freed here; on failure it is
        // null, which free accepts, and the mangled name is used. The prefix matches the built-in
        // entries, so zelvo::io::OStream becomes "class zelvo::io::OStream".
        char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
        std::string name = "class ";
        name += status == 0 && demangled ? demangled : type.name();
        std::free(demangled);
        it = t.names.emplace(type, std::move(name)).first;
    }
    return it->second.c_str();
}

}  // namespace zelvo
