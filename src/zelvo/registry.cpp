/*
 * Keeps the books that let a stream store a shared object and a class name once. Writing an object
 * header emits an id and, for an object not yet known, its factory name; reading mirrors this and
 * rebuilds the same numbering from the order in which names arrive. BasicRegistry handles ids and
 * tables, while Registry1 and Registry2 differ only in how they encode a name or its number.
 * Reader and writer must therefore process names in the same order, and both tables must be
 * forgotten at matching points.
 */
#include "zelvo/registry.h"

#include "zelvo/factory.h"
#include "zelvo/failure.h"
#include "zelvo/log.h"
#include "zelvo/log_write.h"
#include "zelvo/stream.h"

namespace zelvo::io {

void BasicRegistry::reset() {
    Registry::reset();
    // Ids may restart here because both object tables have just been emptied.
    next_id_ = 2;
}

// The id counter goes on: a later object never takes an id a reader may still remember.
void BasicRegistry::forget_objects() {
    objects_read_.clear();
    objects_written_.clear();
}

void BasicRegistry::forget_factories() {
    factories_read_.clear();
    factories_written_.clear();
}

// The first shared object writes id 2 and its name and returns true; the same address later writes
// 2 alone and returns false. False also stands for null and for a failed write, so callers ask the
// stream's state which it was.
bool BasicRegistry::write_object_header(OStream& out, const void* address, const std::string& type_name,
                                        bool unshared) {
    int32_t id;
    bool known = false;
    if (!address) {
        // Null is null also when unshared: there is no body to write.
        id = 0;
    } else if (unshared) {
        id = 1;
    } else if (auto it = objects_written_.find(address); it != objects_written_.end()) {
        id = it->second;
        known = true;
    } else {
        id = next_id_;
    }
    if (!out.write_int32(id)) return false;
    if (id == 0 || known) return false;
    if (!write_factory(out, type_name)) return false;
    // The id is used up only once the whole header is written. Unshared objects take none, so a
    // second write of one stores its body again.
    if (!unshared) objects_written_.emplace(address, next_id_++);
    return true;
}

bool BasicRegistry::read_object_header(IStream& in, ObjectRef& result, ObjectHeader& header) {
    // Saved first, because the reset on the next line would wipe the caller's factory.
    AbstractFactory* given = result.factory;
    result = ObjectRef();
    header.id = 0;
    int32_t id = 0;
    if (!in.read_int32(id) || id == 0) return false;
    header.id = id;
    result.id = id;
    // Many unshared objects carry id 1, so it must never be looked up as a reference.
    if (id != 1) {
        if (auto it = objects_read_.find(id); it != objects_read_.end()) {
            result = it->second;
            result.id = id;
            result.reference = true;
            return false;
        }
    }
    // The name is consumed even when the caller brings a factory; otherwise the stream position
    // and the numbering of later names would be off.
    AbstractFactory* named = read_factory(in, given == nullptr);
    if (!in.good()) return false;
    // This may still be null when the name is not registered; the caller then has a body but
    // nothing to build it with.
    result.factory = given ? given : named;
    return true;
}

void BasicRegistry::remember_object(const ObjectRef& object, const ObjectHeader& header) {
    if (header.id == 1 || header.id == 0) return;
    ObjectRef stored = object;
    stored.id = header.id;
    // The stored entry is the original; read_object_header sets the flag on the copies it hands
    // out.
    stored.reference = false;
    objects_read_[header.id] = stored;
}

void BasicRegistry::forget_object(const ObjectHeader& header) {
    if (header.id == 1) return;
    objects_read_.erase(header.id);
}

bool BasicRegistry::skip_object_header(IStream& in) {
    int32_t id = 0;
    if (!in.read_int32(id) || id == 0) return false;
    // A new or unshared object has a factory name after its id, while a known one has the id
    // alone.
    if (id == 1 || objects_read_.find(id) == objects_read_.end()) read_factory(in, false);
    return true;
}

int32_t BasicRegistry::written_factory_number(const std::string& name) const {
    auto it = factories_written_.find(name);
    return it != factories_written_.end() ? it->second : 0;
}

void BasicRegistry::note_factory_written(const std::string& name) {
    // Numbers start at 1, which leaves 0 free to mean "not written before".
    const int32_t number = static_cast<int32_t>(factories_written_.size()) + 1;
    factories_written_.emplace(name, number);
}

AbstractFactory* BasicRegistry::read_factory_name(IStream& in, int32_t length, bool look_up) {
    if (length <= 0 || length > kMaxFactoryNameLength) {
        log_write_string(io_error_log(), "Invalid factory name length (" + std::to_string(length) + ").");
        const InvalidFactoryNameLengthError info(length);
        in.set_state(state_fail, &info);
        return nullptr;
    }
    std::string name(static_cast<size_t>(length), '\0');
    if (!in.read(name.data(), name.size())) {
        log_write_string(io_error_log(), "Reading factory name failed.");
        return nullptr;
    }
    AbstractFactory* factory = find_factory(name);
    // An unknown name takes its place as null. If it were left out, the third name would become
    // number 2 and later references would pick the wrong factory.
    factories_read_.push_back(factory);
    if (!factory && look_up) log_write_string(io_warning_log(), "`" + name + "' factory not found.");
    return factory;
}

// Null without a failed state means that the number is valid but its name had no registered
// factory.
AbstractFactory* BasicRegistry::factory_by_number(IStream& in, int32_t number) {
    const int32_t count = static_cast<int32_t>(factories_read_.size());
    if (number < 1 || number > count) {
        log_write_string(io_error_log(), "Invalid factory id (" + std::to_string(number) +
                                             ") while loading object. There are " + std::to_string(count) +
                                             " factories loaded at the time.");
        const InvalidFactoryIdError info(number, count);
        in.set_state(state_fail, &info);
        return nullptr;
    }
    return factories_read_[static_cast<size_t>(number - 1)];
}

// For "Foo" the first use writes 3 and the three bytes; a later use writes 0 and then its number.
bool Registry1::write_factory(OStream& out, const std::string& name) {
    if (const int32_t number = written_factory_number(name)) {
        if (!out.write_int32(0) || !out.write_int32(number)) {
            log_write_string(io_error_log(), "Failed to write factory id.");
            return false;
        }
        return true;
    }
    // An empty name would be written as length 0, which the reader takes for the start of a
    // number.
    if (name.empty()) {
        raise_failure(ZELVO_FAILURE_SITE("zelvo::io::Registry1::write_factory"),
                      Failure("Invalid attempt to store empty factory name."));
    }
    if (!out.write_int32(static_cast<int32_t>(name.size())) || !out.write(name.data(), name.size())) {
        log_write_string(io_error_log(), "Failed to write factory name.");
        return false;
    }
    note_factory_written(name);
    return true;
}

AbstractFactory* Registry1::read_factory(IStream& in, bool look_up) {
    int32_t length = 0;
    if (!in.read_int32(length)) return nullptr;
    if (length != 0) return read_factory_name(in, length, look_up);
    int32_t number = 0;
    if (!in.read_int32(number)) {
        log_write_string(io_error_log(), "Failed to read factory id.");
        return nullptr;
    }
    return factory_by_number(in, number);
}

// For "Foo" the first use writes 0, 3 and the three bytes; a later use writes just its number,
// which is never 0.
bool Registry2::write_factory(OStream& out, const std::string& name) {
    if (const int32_t number = written_factory_number(name)) {
        if (!out.write_int32(number)) {
            log_write_string(io_error_log(), "Failed to write factory id.");
            return false;
        }
        return true;
    }
    // read_factory_name refuses length 0, so an empty name could not be read back.
    if (name.empty()) {
        raise_failure(ZELVO_FAILURE_SITE("zelvo::io::Registry2::write_factory"),
                      Exception("Invalid attempt to store empty factory name."));
    }
    if (!out.write_int32(0) || !out.write_int32(static_cast<int32_t>(name.size())) ||
        !out.write(name.data(), name.size())) {
        log_write_string(io_error_log(), "Failed to write factory name.");
        return false;
    }
    note_factory_written(name);
    return true;
}

AbstractFactory* Registry2::read_factory(IStream& in, bool look_up) {
    int32_t value = 0;
    if (!in.read_int32(value)) return nullptr;
    if (value != 0) return factory_by_number(in, value);
    int32_t length = 0;
    if (!in.read_int32(length)) {
        log_write_string(io_error_log(), "Failed to read factory name length.");
        return nullptr;
    }
    return read_factory_name(in, length, look_up);
}

}  // namespace zelvo::io
