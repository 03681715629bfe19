#pragma once
#include <algorithm>
#include <cstdint>
#include <ios>
#include <map>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "zelvo/class_name.h"
#include "zelvo/factory.h"
#include "zelvo/failure.h"
#include "zelvo/file_buf.h"
#include "zelvo/registry.h"

namespace zelvo::io {

class IStream;
class OStream;

namespace stream {
class BoostRegistry;
}

// A storable object.
class Object {
public:
    virtual void save(OStream& out) const = 0;
    virtual void load(IStream& in) = 0;
    virtual ~Object() = default;
};

enum StreamState : int {
    state_bad = 1,
    state_eof = 2,
    state_fail = 4,
    // An object was skipped, or a length could not be patched.
    state_incomplete = 8,
};

enum StreamFlag : int {
    flag_lengths = 2,  // object bodies carry their length
    flag_raw = 4,      // no stream header
};

inline constexpr int kDefaultExceptionMask = state_bad | state_fail | state_incomplete;
inline constexpr std::string_view kStreamMagic = "zelvo::io::Stream";
inline constexpr int kStreamHeaderLength = static_cast<int>(kStreamMagic.size()) + 4;

// The common part of the input and output object streams: buffer, registry, state, mask.
class Stream {
public:
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    virtual const char* name() const { return ""; }
    virtual ~Stream();

    int state() const { return state_; }
    // Nothing but the incomplete bit.
    bool good() const { return (state_ & ~state_incomplete) == 0; }
    int exceptions() const { return mask_; }
    void set_exceptions(int mask) { mask_ = mask; }
    int flags() const { return flags_; }
    void set_flags(int flags) { flags_ = flags; }

    // Adds state bits (bad as well without a buffer); throws when they meet the mask.
    void set_state(int bits, const ErrorInfo* info = nullptr);
    // Back to good (bad without a buffer).
    void clear_state();

    std::streambuf* buffer() const { return buffer_; }
    // The registry; the current kind is made on first need and owned.
    Registry& registry();
    Registry* current_registry() const { return registry_; }

    // Reports the failure through the hook and throws Failure. The text gets the context of the
    // description, else the buffer's name, else its class name, else the stream's name.
    [[noreturn]] void throw_failure_(const ErrorInfo* info) const;

    // The shared pointers written or read by this stream, made on first use.
    stream::BoostRegistry& shared_registry();
    // Objects a reader wants kept alive while the stream lives.
    std::map<const void*, std::shared_ptr<void>>& keep_alive_set();

protected:
    Stream();
    void attach(std::streambuf* buffer, Registry* registry);
    // Drops the per-stream maps and makes the registry forget everything.
    void reset();
    void release_maps();
    // Adds state bits without raising.
    void add_state(int bits) { state_ |= bits; }
    void install_registry(Registry* registry, bool owned);
    // Opens a file buffer with a fresh state and the given mask; a failure sets fail.
    bool open_file(FileBuf& file, const std::string& name, int mode, int mask);
    // Sets bad and fail without a buffer; false then.
    bool has_buffer();
    // The position for one direction, -1 when it cannot be told.
    int64_t tell(std::ios_base::openmode which);
    bool seek(int64_t position, std::ios_base::openmode which);

private:
    std::streambuf* buffer_ = nullptr;
    StreamBufEx* buffer_ex_ = nullptr;
    Registry* registry_ = nullptr;
    bool owns_registry_ = false;
    int state_ = state_bad;
    int mask_ = kDefaultExceptionMask;
    int flags_ = flag_lengths;
    std::unique_ptr<stream::BoostRegistry> shared_;
    std::unique_ptr<std::map<const void*, std::shared_ptr<void>>> keep_alive_;
};

class OStream : public virtual Stream {
public:
    OStream() = default;
    // Attaches a buffer (not owned) and a registry (not owned; none means one is made on need).
    void init(std::streambuf* buffer, Registry* registry = nullptr);

    // Writes act only while the stream is good; true when everything went out.
    bool write(const void* bytes, size_t count);
    bool write_int32(int32_t value);
    bool write_bool(bool value);
    bool write_int64(int64_t value);
    bool write_string(std::string_view text);
    // A raw block, stored once per address unless unshared.
    bool write_block(const void* address, size_t size, const std::string& type_name, bool unshared = false);
    // An object, stored once per address unless unshared; later writes store its id alone. An
    // empty type name takes the object's run-time class name.
    bool write_object(const Object* object, const std::string& type_name = std::string(),
                      bool unshared = false);

    int header_length() const { return header_length_; }

protected:
    void write_header();
    int64_t tell() { return Stream::tell(std::ios_base::out); }
    bool seek(int64_t position) { return Stream::seek(position, std::ios_base::out); }

private:
    bool ready();
    int header_length_ = 0;
};

class IStream : public virtual Stream {
public:
    IStream() = default;
    ~IStream() override;
    void init(std::streambuf* buffer, Registry* registry = nullptr);

    // Reads everything or sets end of file and fail.
    bool read(void* bytes, size_t count);
    // Reads what there is; a short read sets end of file, and fail only when nothing came.
    size_t read_some(void* bytes, size_t count);
    // A failed read leaves the target unchanged.
    bool read_int32(int32_t& value);
    bool read_bool(bool& value);
    bool read_int64(int64_t& value);
    bool read_string(std::string& text);

    // A block; with a factory the stored size must be `size` and the memory is the factory's,
    // without one it comes from the Allocator. Fresh memory belongs to the caller.
    void* read_block(AbstractFactory* factory = nullptr, size_t size = 0);
    ObjectRef read_block_ref(AbstractFactory* factory = nullptr, size_t size = 0);
    // An object made by the caller's factory, else by the one the stream names; a fresh object
    // belongs to the caller. None for null, failures and skipped objects.
    void* read_object(AbstractFactory* factory = nullptr);
    ObjectRef read_object_ref(AbstractFactory* factory = nullptr);
    // As read_object_ref, but a fresh object is owned by the stream's shared registry from
    // before it loads.
    ObjectRef read_shared_object_ref();

    // An object the caller owns alone; an object of another class, or one that the stream refers
    // to again, fails.
    template <class T>
    std::unique_ptr<T> read_unique();

    // The storable view of what a read gave; a class that is not storable fails.
    Object* object_view(const ObjectRef& ref);
    // Fails for an object of class `found` where `expected` was asked for.
    void fail_class(const std::string& found, const std::type_info& expected);
    // Gives up a fresh object of a read that is refused.
    void discard(const ObjectRef& ref);

    int header_length() const { return header_length_; }
    // Whether the object's own load is running now.
    bool is_loading(const void* object) const {
        return std::find(loading_.begin(), loading_.end(), object) != loading_.end();
    }

    // How deep objects may nest inside objects being read.
    static constexpr int kMaxNesting = 256;

protected:
    void read_header();
    int64_t tell() { return Stream::tell(std::ios_base::in); }
    bool seek(int64_t position) { return Stream::seek(position, std::ios_base::in); }

private:
    bool ready();
    ObjectRef read_object_impl(AbstractFactory* factory, bool shared_owner);
    void skip_object(const ObjectRef& ref, const ObjectHeader& header);
    bool check_reference(const ObjectRef& ref, AbstractFactory* factory, int32_t block_size);
    // Reads `count` bytes in pieces, so a damaged length cannot allocate more than the data
    // that is there.
    bool read_sized(std::string& out, size_t count);

    int header_length_ = 0;
    // The objects whose load is running, outermost first.
    std::vector<const void*> loading_;
};

// Holds the file buffer of a file stream.
class FStreamMixin {
public:
    FileBuf& file_buf() { return file_buf_; }
    bool is_open() const { return file_buf_.is_open(); }

protected:
    FileBuf file_buf_;
};

class IFStream : public IStream, public FStreamMixin {
public:
    IFStream();
    IFStream(const std::string& name, int mode = open_in, int mask = kDefaultExceptionMask);
    ~IFStream() override;

    // Opens for reading (in and binary added) and reads the header unless raw; a stream
    // without the magic is read in the legacy encoding.
    void open(const std::string& name, int mode = open_in, int mask = kDefaultExceptionMask);
    void close();
};

class OFStream : public OStream, public FStreamMixin {
public:
    OFStream();
    OFStream(const std::string& name, int mode = open_out | open_trunc, int mask = kDefaultExceptionMask);
    // Closes without throwing; a failure is logged.
    ~OFStream() override;

    // Opens for writing (out and binary added) and writes the header unless raw.
    void open(const std::string& name, int mode = open_out | open_trunc, int mask = kDefaultExceptionMask);
    // Writes out what is pending and closes; output that did not reach the file is a failure.
    void close();
};

template <class T>
std::unique_ptr<T> IStream::read_unique() {
    const ObjectRef ref = read_object_ref(nullptr);
    if (!ref.object) return nullptr;
    if (ref.reference) {
        const TextualErrorInfo info("An object owned once is referred to again.");
        set_state(state_fail, &info);
        return nullptr;
    }
    Object* view = object_view(ref);
    if (!view) return nullptr;
    T* typed = dynamic_cast<T*>(view);
    if (!typed) {
        const std::string found = ref.factory->name();
        discard(ref);
        fail_class(found, typeid(T));
        return nullptr;
    }
    return std::unique_ptr<T>(typed);
}

}  // namespace zelvo::io

ZELVO_CLASS_NAME(zelvo::io::Stream, "class zelvo::io::Stream");
ZELVO_CLASS_NAME(zelvo::io::IStream, "class zelvo::io::IStream");
ZELVO_CLASS_NAME(zelvo::io::OStream, "class zelvo::io::OStream");
ZELVO_CLASS_NAME(zelvo::io::IFStream, "class zelvo::io::IFStream");
ZELVO_CLASS_NAME(zelvo::io::OFStream, "class zelvo::io::OFStream");
