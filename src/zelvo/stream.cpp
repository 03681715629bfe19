/*
 * Stores and loads numbers, strings, memory blocks and object graphs over a std::streambuf in a
 * fixed little-endian layout. Stream holds the state bits, the exception mask, the registry and
 * the shared-pointer table; OStream and IStream build their typed calls on write() and read(),
 * which record failures through set_state(), and that throws when the mask asks for it. Object
 * bodies are handled by the object's own save and load, which call back into the same stream. The
 * file streams add a buffer of their own and process the header on opening, before any object,
 * unless the raw flag is set.
 */
#include "zelvo/stream.h"

#include <algorithm>
#include <cstring>

#include "zelvo/log.h"
#include "zelvo/log_write.h"
#include "zelvo/stream_ptr.h"

namespace zelvo::io {

namespace {

// 0x01020304 becomes the bytes 04 03 02 01 on any host, because shifts work on the value and not
// on its memory.
void put_le32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

uint32_t get_le32(const unsigned char* p) {
    uint32_t v = 0;
    // The cast comes before the shift: a plain byte would be promoted to int, and a high byte
    // shifted by 24 could overflow it.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}

// The most that read_sized grows its buffer ahead of the bytes that have really arrived.
constexpr size_t kReadPiece = 64 * 1024;

}  // namespace

// ---- Stream ----

Stream::Stream() = default;

Stream::~Stream() {
    release_maps();
    install_registry(nullptr, false);
}

// Bits add up, and the test covers the whole state, so a masked bit set earlier throws again here.
// The state is stored before the throw, so a handler can still read it.
void Stream::set_state(int bits, const ErrorInfo* info) {
    state_ |= bits;
    if (!buffer_) state_ |= state_bad;
    if (state_ & mask_) throw_failure_(info);
}

// A stream without a buffer cannot be made good again.
void Stream::clear_state() { state_ = buffer_ ? 0 : state_bad; }

Registry& Stream::registry() {
    // A stream that was given no registry gets the current name encoding on first use; read_header
    // installs the other one for data without a header.
    if (!registry_) install_registry(new Registry2, true);
    return *registry_;
}

void Stream::install_registry(Registry* registry, bool owned) {
    // Installing the registry already in place only changes who owns it; deleting it would leave
    // registry_ dangling.
    if (registry_ && owns_registry_ && registry_ != registry) delete registry_;
    registry_ = registry;
    owns_registry_ = registry && owned;
}

void Stream::throw_failure_(const ErrorInfo* info) const {
    const char* context = nullptr;
    // Context stays null in this case, and the description goes out unwrapped below.
    if (info && info->context() && *info->context()) {
        // The description names its own context.
    } else if (buffer_ex_) {
        context = buffer_ex_->name().c_str();
    } else if (buffer_) {
        context = runtime_class_name(typeid(*buffer_));
    } else {
        context = name();
    }
    if (!context) raise_failure(ZELVO_FAILURE_SITE("zelvo::io::Stream::throw_failure_"), Failure(*info));
    const TextualErrorInfo generic("i/o error");
    const ErrorInfo framed(context, info ? info : &generic);
    raise_failure(ZELVO_FAILURE_SITE("zelvo::io::Stream::throw_failure_"), Failure(framed));
}

stream::BoostRegistry& Stream::shared_registry() {
    if (!shared_) shared_ = std::make_unique<stream::BoostRegistry>();
    return *shared_;
}

std::map<const void*, std::shared_ptr<void>>& Stream::keep_alive_set() {
    if (!keep_alive_) keep_alive_ = std::make_unique<std::map<const void*, std::shared_ptr<void>>>();
    return *keep_alive_;
}

// Starts over on another buffer: shared objects, state, mask and flags of the previous use are
// dropped. The given registry stays the caller's; null means that registry() makes one on demand.
void Stream::attach(std::streambuf* buffer, Registry* registry) {
    release_maps();
    buffer_ = buffer;
    buffer_ex_ = dynamic_cast<StreamBufEx*>(buffer);
    mask_ = kDefaultExceptionMask;
    state_ = buffer ? 0 : state_bad;
    flags_ = flag_lengths;
    install_registry(registry, false);
}

// Forgets objects and names, while the buffer, flags and state bits stay as they are.
void Stream::reset() {
    release_maps();
    if (registry_) registry_->reset();
}

void Stream::release_maps() {
    // Objects may hold pointers of their own; drop them in a defined order.
    keep_alive_.reset();
    shared_.reset();
}

bool Stream::has_buffer() {
    if (buffer_) return true;
    set_state(state_bad | state_fail);
    return false;
}

// Gives -1 without a buffer or when the buffer cannot tell its position. Writers and readers of
// object lengths take this as the sign that they cannot seek.
int64_t Stream::tell(std::ios_base::openmode which) {
    if (!buffer_) return -1;
    const auto at = buffer_->pubseekoff(0, std::ios_base::cur, which);
    return static_cast<int64_t>(static_cast<std::streamoff>(at));
}

bool Stream::seek(int64_t position, std::ios_base::openmode which) {
    if (!buffer_ || position < 0) return false;
    const auto at = buffer_->pubseekpos(static_cast<std::streamoff>(position), which);
    // Landing anywhere but on the requested position counts as failure.
    return static_cast<std::streamoff>(at) == position;
}

bool Stream::open_file(FileBuf& file, const std::string& name, int mode, int mask) {
    clear_state();
    // The mask is set before the attempt, so a failed open throws or returns false as this caller
    // asked.
    set_exceptions(mask);
    if (file.open(name, mode)) return true;
    // The system's text first, then the file's name.
    const ErrorInfo info(name.c_str(), file.error_info());
    set_state(state_fail, &info);
    return false;
}

// ---- OStream ----

void OStream::init(std::streambuf* buffer, Registry* registry) {
    attach(buffer, registry);
    header_length_ = 0;
}

// Unlike the reading side, a write on a stream that is no longer good returns false without adding
// a state bit.
bool OStream::ready() {
    if (!has_buffer()) return false;
    return good();
}

bool OStream::write(const void* bytes, size_t count) {
    if (!ready()) return false;
    const std::streamsize n =
        buffer()->sputn(static_cast<const char*>(bytes), static_cast<std::streamsize>(count));
    if (n != static_cast<std::streamsize>(count)) {
        set_state(state_eof | state_fail);
        return false;
    }
    return true;
}

bool OStream::write_int32(int32_t value) {
    unsigned char bytes[4];
    // Negative values travel as two's complement, so -1 is four FF bytes.
    put_le32(bytes, static_cast<uint32_t>(value));
    return write(bytes, 4);
}

bool OStream::write_bool(bool value) {
    const unsigned char byte = value ? 1 : 0;
    return write(&byte, 1);
}

bool OStream::write_int64(int64_t value) {
    unsigned char bytes[8];
    // The low half goes first, which makes the eight bytes one little-endian number.
    put_le32(bytes, static_cast<uint32_t>(static_cast<uint64_t>(value)));
    put_le32(bytes + 4, static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32));
    return write(bytes, 8);
}

// The length is a signed 32-bit count placed before the bytes; an empty string is just a zero
// count.
bool OStream::write_string(std::string_view text) {
    if (text.size() > static_cast<size_t>(INT32_MAX)) {
        const TextualErrorInfo info("String too long to store.");
        set_state(state_fail, &info);
        return false;
    }
    if (!write_int32(static_cast<int32_t>(text.size()))) return false;
    return text.empty() || write(text.data(), text.size());
}

bool OStream::write_block(const void* address, size_t size, const std::string& type_name, bool unshared) {
    if (size > static_cast<size_t>(INT32_MAX)) {
        const TextualErrorInfo info("Block too large to store.");
        set_state(state_fail, &info);
        return false;
    }
    // No body follows for null, for an address written before or after a failure; only the last
    // leaves the stream not good.
    if (!registry().write_object_header(*this, address, type_name, unshared)) return good();
    if (!write_int32(static_cast<int32_t>(size))) return false;
    return size == 0 || write(address, size);
}

// Writes the header, then a length slot, then the body, and goes back to fill the slot. With the
// slot at 100 and a body of 20 bytes, the end is 124 and the length is 124 - 100 - 4 = 20. Without
// flag_lengths the body follows the header directly.
bool OStream::write_object(const Object* object, const std::string& type_name, bool unshared) {
    const std::string name =
        type_name.empty() && object ? std::string(runtime_class_name(typeid(*object))) : type_name;
    if (!registry().write_object_header(*this, object, name, unshared)) return good();
    if (!(flags() & flag_lengths)) {
        // The object is not null here, since the header call returns false for null.
        object->save(*this);
        return good();
    }
    const int64_t start = tell();
    if (!write_int32(-1)) return false;
    if (good()) object->save(*this);
    const int64_t end = tell();
    if (!good()) return false;
    // Without a way back to the slot the placeholder stays, and the stream is marked incomplete.
    if (start < 0 || end < 0 || !seek(start)) {
        set_state(state_incomplete);
        return good();
    }
    const int64_t length = end - start - 4;
    if (length > INT32_MAX) {
        // Too long to record: the placeholder -1 stays.
        if (!seek(end)) set_state(state_fail);
        set_state(state_incomplete);
        return good();
    }
    write_int32(static_cast<int32_t>(length));
    // The position must return to the end of the body, or the next write would overwrite it.
    if (!seek(end)) set_state(state_fail);
    return good();
}

void OStream::write_header() {
    // Lengths need seeking back, so the flag is dropped before the flags are stored; the reader
    // then expects no length slots.
    if (tell() < 0) set_flags(flags() & ~flag_lengths);
    write(kStreamMagic.data(), kStreamMagic.size());
    write_int32(flags());
    header_length_ = kStreamHeaderLength;
}

// ---- IStream ----

IStream::~IStream() = default;

void IStream::init(std::streambuf* buffer, Registry* registry) {
    attach(buffer, registry);
    header_length_ = 0;
}

// Reading on after a failure or the end adds the fail bit, which may throw under the mask.
bool IStream::ready() {
    if (!has_buffer()) return false;
    if (!good()) {
        set_state(state_fail);
        return false;
    }
    return true;
}

bool IStream::read(void* bytes, size_t count) {
    if (!ready()) return false;
    std::streamsize n = 0;
    try {
        n = buffer()->sgetn(static_cast<char*>(bytes), static_cast<std::streamsize>(count));
    } catch (...) {
        // The buffer's own failure goes on, with the stream marked broken.
        add_state(state_bad | state_fail);
        throw;
    }
    if (n != static_cast<std::streamsize>(count)) {
        set_state(state_eof | state_fail);
        return false;
    }
    return true;
}

// Takes what is there. Asking for 10 bytes with 4 left returns 4 and sets only the end bit; with
// none left it returns 0 and sets the fail bit as well.
size_t IStream::read_some(void* bytes, size_t count) {
    if (!ready()) return 0;
    std::streamsize n = 0;
    try {
        n = buffer()->sgetn(static_cast<char*>(bytes), static_cast<std::streamsize>(count));
    } catch (...) {
        add_state(state_bad | state_fail);
        throw;
    }
    if (n < static_cast<std::streamsize>(count))
        set_state(n == 0 && count > 0 ? state_eof | state_fail : state_eof);
    return static_cast<size_t>(n);
}

// The value is left untouched when the read fails, so callers keep what they initialised it with.
bool IStream::read_int32(int32_t& value) {
    unsigned char bytes[4];
    if (!read(bytes, 4)) return false;
    value = static_cast<int32_t>(get_le32(bytes));
    return true;
}

bool IStream::read_bool(bool& value) {
    unsigned char byte = 0;
    if (!read(&byte, 1)) return false;
    // Any non-zero byte counts as true, though the writer stores only 0 or 1.
    value = byte != 0;
    return true;
}

bool IStream::read_int64(int64_t& value) {
    unsigned char bytes[8];
    if (!read(bytes, 8)) return false;
    value = static_cast<int64_t>(static_cast<uint64_t>(get_le32(bytes)) |
                                 static_cast<uint64_t>(get_le32(bytes + 4)) << 32);
    return true;
}

// Reads in pieces, so a damaged count cannot claim a huge buffer at once. A count of 150000 is
// read as 65536, 65536 and 18928 bytes; if one piece falls short, the result is emptied.
bool IStream::read_sized(std::string& out, size_t count) {
    out.clear();
    while (out.size() < count) {
        const size_t at = out.size();
        const size_t piece = std::min(kReadPiece, count - at);
        out.resize(at + piece);
        if (!read(out.data() + at, piece)) {
            out.clear();
            return false;
        }
    }
    return true;
}

bool IStream::read_string(std::string& text) {
    text.clear();
    int32_t length = 0;
    if (!read_int32(length)) return false;
    // Both -1 and 0 read as an empty string, so the caller cannot tell them apart.
    if (length == -1 || length == 0) return true;
    if (length < -1) {
        const std::string what = "Invalid string length (" + std::to_string(length) + ").";
        log_write_string(io_error_log(), what);
        const TextualErrorInfo info(what.c_str());
        set_state(state_fail, &info);
        return false;
    }
    return read_sized(text, static_cast<size_t>(length));
}

// Checks that an object met again is what this caller expects. A block_size of -1 asks for an
// object; zero or more asks for a block. Without a factory any reference of the right sort will
// do.
bool IStream::check_reference(const ObjectRef& ref, AbstractFactory* factory, int32_t block_size) {
    if (!ref.object) return true;  // a skipped object reads as none
    bool same;
    if (block_size >= 0) {
        // Blocks are plain memory: the size is what must agree.
        same = ref.block_size >= 0 && (!factory || ref.block_size == block_size);
    } else {
        same = ref.block_size < 0;
        // Two factories may stand for one class, so equal non-empty names are accepted when the
        // pointers differ.
        if (same && factory && ref.factory != factory) {
            same = ref.factory && !factory->name().empty() && ref.factory->name() == factory->name();
        }
    }
    if (same) return true;
    const std::string what = "Reference " + std::to_string(ref.id) + " names " +
                             (ref.block_size < 0 ? "an object" : "a block") + " of another kind.";
    log_write_string(io_error_log(), what);
    const TextualErrorInfo info(what.c_str());
    set_state(state_fail, &info);
    return false;
}

ObjectRef IStream::read_block_ref(AbstractFactory* factory, size_t size) {
    ObjectRef ref;
    ref.factory = factory;
    ObjectHeader header;
    if (!registry().read_object_header(*this, ref, header)) {
        // Null and a failed header both give an empty result; the stream's state tells them apart.
        if (!ref.reference) return ObjectRef();
        if (!check_reference(ref, factory, static_cast<int32_t>(size))) return ObjectRef();
        return ref;
    }
    int32_t stored = 0;
    if (!read_int32(stored)) return ObjectRef();
    // With a factory the stored size must match the caller's exactly, because the factory's memory
    // is filled directly. Without one the stored size decides.
    if (stored < 0 || (factory && static_cast<size_t>(stored) != size)) {
        const std::string what = "Invalid block size (" + std::to_string(stored) + ").";
        log_write_string(io_error_log(), what);
        const TextualErrorInfo info(what.c_str());
        set_state(state_fail, &info);
        return ObjectRef();
    }
    void* memory = nullptr;
    if (factory) {
        memory = factory->create_obj();
        bool complete = false;
        try {
            // Nobody else knows this memory yet, so both a throw and a short read must give it
            // back to the factory.
            complete = read(memory, static_cast<size_t>(stored));
        } catch (...) {
            factory->delete_obj(memory);
            throw;
        }
        if (!complete) {
            factory->delete_obj(memory);
            return ObjectRef();
        }
    } else {
        // The bytes come first, so a damaged size cannot ask for more memory than the data holds.
        std::string bytes;
        if (!read_sized(bytes, static_cast<size_t>(stored))) return ObjectRef();
        memory = Allocator::allocate(bytes.size());
        if (!bytes.empty()) std::memcpy(memory, bytes.data(), bytes.size());
    }
    ref.object = memory;
    ref.factory = factory;
    ref.block_size = stored;
    ref.id = header.id;
    ref.reference = false;
    // Remembered only once filled, so a failed read leaves no entry that points to freed memory.
    registry().remember_object(ref, header);
    return ref;
}

void* IStream::read_block(AbstractFactory* factory, size_t size) {
    return read_block_ref(factory, size).object;
}

// Steps over the body of an object whose class has no factory, using the stored length. Without
// lengths in the stream there is no way to find the body's end, and the stream fails.
void IStream::skip_object(const ObjectRef& ref, const ObjectHeader& header) {
    const char* what = nullptr;
    if (!(flags() & flag_lengths)) {
        what = "Failed to skip object.";
    } else {
        int32_t length = 0;
        // The failed read has already set the state.
        if (!read_int32(length)) return;
        if (length == -1) {
            what = "Data length is not available for skipping.";
        } else if (length < -1) {
            what = "Invalid data length for skipping.";
        } else if (buffer()->pubseekoff(length, std::ios_base::cur, std::ios_base::in) ==
                   std::streampos(-1)) {
            what = "Seek failed while skipping data.";
        }
    }
    if (what) {
        log_write_string(io_error_log(), what);
        set_state(state_fail);
        return;
    }
    // The id is remembered with a null object. Later references to it then read as null; unknown,
    // they would be taken for a new object with a name and body behind the id.
    ObjectRef none;
    none.id = ref.id;
    registry().remember_object(none, header);
    log_write_string(io_warning_log(), "Object skipped.");
    set_state(state_incomplete);
}

ObjectRef IStream::read_object_ref(AbstractFactory* factory) { return read_object_impl(factory, false); }

ObjectRef IStream::read_shared_object_ref() { return read_object_impl(nullptr, true); }

// Reads the header, makes the object, remembers it and lets it load itself, then compares the
// bytes used with the stored length. With shared_owner the shared-pointer table owns the object;
// otherwise ownership goes to the caller, except for a reference.
ObjectRef IStream::read_object_impl(AbstractFactory* factory, bool shared_owner) {
    ObjectRef ref;
    ref.factory = factory;
    ObjectHeader header;
    Registry& reg = registry();
    if (!reg.read_object_header(*this, ref, header)) {
        if (!ref.reference || !check_reference(ref, factory, -1)) return ObjectRef();
        return ref;
    }
    // The name was read but is not registered, and the caller brought no factory.
    if (!ref.factory) {
        skip_object(ref, header);
        return ObjectRef();
    }
    AbstractFactory* maker = ref.factory;
    int32_t length = -1;
    int64_t start = -1;
    if (flags() & flag_lengths) {
        if (!read_int32(length)) return ObjectRef();
        // Taken after the length slot, so end - start is the body length without the 4 that the
        // writer has to subtract.
        start = tell();
    }
    if (loading_.size() >= static_cast<size_t>(kMaxNesting)) {
        // Each level of a damaged file costs a few bytes but a whole stack frame.
        const std::string what = "Objects nested deeper than " + std::to_string(kMaxNesting) + " levels.";
        log_write_string(io_error_log(), what);
        const TextualErrorInfo info(what.c_str());
        set_state(state_fail, &info);
        return ObjectRef();
    }
    void* object = maker->create_obj();
    Object* view = maker->to_object(object);
    if (!view) {
        maker->delete_obj(object);
        const std::string what = "Class " + maker->name() + " is not a storable object.";
        log_write_string(io_error_log(), what);
        const TextualErrorInfo info(what.c_str());
        set_state(state_fail, &info);
        return ObjectRef();
    }
    ref.object = object;
    ref.block_size = -1;
    ref.id = header.id;
    ref.reference = false;
    // This must come before load(): an object inside may refer back to this id, and the cycle
    // closes only if the entry exists.
    reg.remember_object(ref, header);
    // A shared object is owned before it loads, so the weak pointers inside it that lead back to
    // it find their owner.
    if (shared_owner) {
        stream::store_shared_ptr(shared_registry(), object, std::shared_ptr<Object>(view));
        shared_registry().entries[object].id = header.id;
    }
    // Undoes a failed load. The id goes first, so no later reference finds the dead object. A
    // shared object is released through its table entry, since delete_obj would free it a second
    // time.
    const auto drop = [&] {
        reg.forget_object(header);
        if (shared_owner) {
            shared_registry().entries.erase(object);
        } else {
            maker->delete_obj(object);
        }
    };
    // The size of this stack is the nesting depth checked above, so it must be popped when load()
    // throws as well.
    loading_.push_back(object);
    try {
        view->load(*this);
    } catch (...) {
        loading_.pop_back();
        drop();
        throw;
    }
    loading_.pop_back();
    if (flags() & flag_lengths) {
        const int64_t end = tell();
        // With a stored length of 20, a load that consumed 24 bytes read into the next item, and
        // one that consumed 16 left some behind. A stream that cannot tell its position skips the
        // check.
        if (start >= 0 && end >= 0 && end - start != length) {
            // Dropped before set_state(), which may throw and would leave the object behind.
            drop();
            if (LogEntry entry = error_log().begin_default_entry()) {
                entry << "Object: " << maker->name() << " - "
                      << (end - start > length ? "loaded more than must" : "loaded less than must")
                      << std::endl;
            }
            set_state(state_bad | state_fail);
            return ObjectRef();
        }
    }
    return ref;
}

void* IStream::read_object(AbstractFactory* factory) { return read_object_ref(factory).object; }

Object* IStream::object_view(const ObjectRef& ref) {
    if (!ref.object) return nullptr;
    Object* view = ref.factory && ref.block_size < 0 ? ref.factory->to_object(ref.object) : nullptr;
    if (view) return view;
    // A block, or an object whose factory offers no Object view, is released here because the
    // caller gets only null.
    discard(ref);
    const TextualErrorInfo info("The stream holds no storable object here.");
    set_state(state_fail, &info);
    return nullptr;
}

void IStream::fail_class(const std::string& found, const std::type_info& expected) {
    const std::string what =
        "Object of " + found + " found where " + runtime_class_name(expected) + " is expected.";
    log_write_string(io_error_log(), what);
    const TextualErrorInfo info(what.c_str());
    set_state(state_fail, &info);
}

// References are left alone, as their first reader got the object. The registry entry goes before
// the memory, so a later reference cannot return a freed pointer.
void IStream::discard(const ObjectRef& ref) {
    if (!ref.object || ref.reference) return;
    ObjectHeader header;
    header.id = ref.id;
    if (current_registry()) current_registry()->forget_object(header);
    if (ref.factory) {
        ref.factory->delete_obj(ref.object);
    } else {
        // Pairs with the Allocator::allocate call that read_block_ref makes for blocks without a
        // factory.
        Allocator::release(ref.object);
    }
}

// Probes for the magic and picks the encoding. A match takes the flags from the stream and leaves
// the registry to be made on demand; anything else is treated as older data without a header and
// read again from where it began.
void IStream::read_header() {
    const int64_t start = tell();
    if (start < 0 || !buffer()) set_flags(flags() & ~flag_lengths);
    install_registry(nullptr, false);
    header_length_ = 0;

    const int mask = exceptions();
    // Not finding the magic, or reaching the end of short data, is a normal answer here and must
    // not throw under the caller's mask.
    set_exceptions(state_bad);
    char magic[kStreamMagic.size()];
    bool matched = read(magic, 4) && std::memcmp(magic, kStreamMagic.data(), 4) == 0;
    if (matched) {
        // The rest is read only when the first four bytes match.
        matched = read(magic + 4, kStreamMagic.size() - 4) &&
                  std::memcmp(magic, kStreamMagic.data(), kStreamMagic.size()) == 0;
    }
    int32_t stored = 0;
    if (matched && read_int32(stored)) {
        set_flags((flags() & ~flag_lengths) | (stored & ~1));
        header_length_ = kStreamHeaderLength;
    } else if (!matched) {
        // Removes the end and fail bits that the probe may have left, so the older data starts
        // with a clean state.
        clear_state();
        install_registry(new Registry1, true);
        set_flags(flags() & ~flag_lengths);
        // A stream that cannot tell its position has a start of -1, which seek() refuses; the
        // probed bytes cannot be given back, and opening fails.
        if (!seek(start)) {
            set_exceptions(mask);
            const TextualErrorInfo info("Failed to open legacy stream.");
            set_state(state_fail, &info);
            return;
        }
    }
    set_exceptions(mask);
    // A magic without its flags is a damaged file.
    if (!good()) set_state(state_fail);
}

// ---- File streams ----

IFStream::IFStream() { init(&file_buf_); }

// The delegated constructor has finished before open() runs, so if that throws, the destructor
// still runs and closes the file.
IFStream::IFStream(const std::string& name, int mode, int mask) : IFStream() { open(name, mode, mask); }

IFStream::~IFStream() {
    // Done here because file_buf_ is gone by the time the base destructor runs, while the shared
    // objects may still be alive.
    release_maps();
    file_buf_.close();
}

void IFStream::open(const std::string& name, int mode, int mask) {
    if (file_buf_.is_open()) close();
    if (open_file(file_buf_, name, mode | open_in | open_binary, mask) && !(flags() & flag_raw))
        read_header();
}

void IFStream::close() {
    file_buf_.close();
    // Ids and factory numbers hold for one file only; kept, they would resolve wrongly in the
    // next.
    reset();
}

OFStream::OFStream() { init(&file_buf_); }

OFStream::OFStream(const std::string& name, int mode, int mask) : OFStream() { open(name, mode, mask); }

OFStream::~OFStream() {
    if (!file_buf_.is_open()) return;
    // With an empty mask a failed close is logged but set_state() does not throw out of the
    // destructor.
    set_exceptions(0);
    close();
}

void OFStream::open(const std::string& name, int mode, int mask) {
    if (file_buf_.is_open()) close();
    if (open_file(file_buf_, name, mode | open_out | open_binary, mask) && !(flags() & flag_raw))
        write_header();
}

void OFStream::close() {
    if (!file_buf_.is_open()) {
        reset();
        return;
    }
    const std::string name = file_buf_.name();
    const bool closed = file_buf_.close() != nullptr;
    // Comes before the failure is reported, because set_state() may throw and the old ids would
    // remain.
    reset();
    if (!closed) {
        // The last output did not reach the file: whatever the caller saves there is incomplete.
        log_write_string(io_error_log(), "'" + name + "' close failed.");
        const ErrorInfo info(name.c_str(), file_buf_.error_info());
        set_state(state_bad | state_fail, &info);
    }
}

}  // namespace zelvo::io
