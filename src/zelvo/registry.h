#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace zelvo {
class AbstractFactory;
}

namespace zelvo::io {

class IStream;
class OStream;

// What one object header led to: an object (or block) and the factory that made it.
struct ObjectRef {
    void* object = nullptr;
    AbstractFactory* factory = nullptr;
    // The size of a block; -1 for an object.
    int32_t block_size = -1;
    // The id the stream gave it (0 null, 1 unshared).
    int32_t id = 0;
    // Read before in this stream: the reader does not own what it got.
    bool reference = false;
};

// The per-call header record of one object read.
struct ObjectHeader {
    int32_t id = 0;
};

// Remembers, for one stream, the objects and factory names written or read so far, so that a
// shared object is stored once and a class name once.
class Registry {
public:
    static constexpr int kHeaderSize = 4;

    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;
    virtual ~Registry() = default;

    virtual void reset() {
        forget_objects();
        forget_factories();
    }
    virtual void forget_objects() = 0;
    virtual void forget_factories() = 0;
    // Writes the header of an object at `address`; true when its body must follow.
    virtual bool write_object_header(OStream& out, const void* address, const std::string& type_name,
                                     bool unshared) = 0;
    // Reads one header. `result.factory` carries the caller's factory in (the name is looked up
    // only without one). True when a body follows; false for null, for an object read before
    // (then in `result`) and for a failure.
    virtual bool read_object_header(IStream& in, ObjectRef& result, ObjectHeader& header) = 0;
    virtual void remember_object(const ObjectRef& object, const ObjectHeader& header) = 0;
    virtual void forget_object(const ObjectHeader& header) = 0;
    // Reads a header without looking anything up; true when an object follows.
    virtual bool skip_object_header(IStream& in) = 0;
};

// Ids of shared objects are a per-stream counter from 2 (0 is null, 1 unshared), so they never
// depend on where the writer kept its objects.
class BasicRegistry : public Registry {
public:
    static constexpr int32_t kMaxFactoryNameLength = 4096;

    void reset() override;
    void forget_objects() override;
    void forget_factories() override;
    bool write_object_header(OStream& out, const void* address, const std::string& type_name,
                             bool unshared) override;
    bool read_object_header(IStream& in, ObjectRef& result, ObjectHeader& header) override;
    void remember_object(const ObjectRef& object, const ObjectHeader& header) override;
    void forget_object(const ObjectHeader& header) override;
    bool skip_object_header(IStream& in) override;

    virtual bool write_factory(OStream& out, const std::string& name) = 0;
    virtual AbstractFactory* read_factory(IStream& in, bool look_up) = 0;

    size_t factories_read() const { return factories_read_.size(); }

protected:
    // The number of a name written before, else 0.
    int32_t written_factory_number(const std::string& name) const;
    void note_factory_written(const std::string& name);
    // Reads a name of `length` bytes and finds its factory; none when the name is refused,
    // cannot be read or is not registered.
    AbstractFactory* read_factory_name(IStream& in, int32_t length, bool look_up);
    // The factory of the name read as `number` (1 for the first); a number out of range fails.
    AbstractFactory* factory_by_number(IStream& in, int32_t number);

private:
    std::unordered_map<int32_t, ObjectRef> objects_read_{100};
    std::vector<AbstractFactory*> factories_read_;
    std::unordered_map<const void*, int32_t> objects_written_{100};
    int32_t next_id_ = 2;
    std::unordered_map<std::string, int32_t> factories_written_{100};
};

// Streams without a header: a name as its length and bytes, a later use as 0 and the number.
class Registry1 : public BasicRegistry {
public:
    bool write_factory(OStream& out, const std::string& name) override;
    AbstractFactory* read_factory(IStream& in, bool look_up) override;
};

// Every stream written, and streams read with a header: a name as 0, its length and bytes, a
// later use as the number alone.
class Registry2 : public BasicRegistry {
public:
    bool write_factory(OStream& out, const std::string& name) override;
    AbstractFactory* read_factory(IStream& in, bool look_up) override;
};

}  // namespace zelvo::io
