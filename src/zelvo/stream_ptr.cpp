/*
 * Stores a shared object as two consecutive records, the object and then a block of four bytes for
 * its count, and reads them back in the same order. The stream's shared registry links an object's
 * address to an owning pointer, so repeated reads of one object join the same ownership group.
 * Either half changed alone would leave the reader out of step with the data.
 */
#include "zelvo/stream_ptr.h"

#include <new>

#include "zelvo/log.h"

namespace zelvo::io::stream {

namespace {

// Makes the count cells of shared references read from a stream; never registered.
class CountFactory : public AbstractFactory {
public:
    void* allocate() override { return ::operator new(sizeof(int32_t)); }
    void delete_obj(void* object) override { delete static_cast<int32_t*>(object); }
    void* create_obj() override { return new int32_t(0); }
    void* uninitialized_copy(void* memory, const void* object) override {
        if (!memory) return nullptr;
        return new (memory) int32_t(*static_cast<const int32_t*>(object));
    }
};

CountFactory& count_factory() {
    static CountFactory factory;
    return factory;
}

}  // namespace

std::shared_ptr<void> find_shared_ptr(BoostRegistry& registry, const void* address) {
    auto it = registry.entries.find(address);
    return it != registry.entries.end() ? it->second.object : nullptr;
}

// The result stays usable only while the registry entry or another owner holds the object; an
// unknown address gives an empty pointer.
std::weak_ptr<void> find_weak_ptr(BoostRegistry& registry, const void* address) {
    return find_shared_ptr(registry, address);
}

void store_shared_ptr(BoostRegistry& registry, const void* address, std::shared_ptr<void> object) {
    registry.entries[address].object = std::move(object);
}

bool write_shared_object(OStream& out, const std::shared_ptr<const Object>& object) {
    if (!object) {
        // Null takes two records as well, because the reader goes on to the count block after a
        // null object.
        out.write_object(nullptr);
        return out.write_block(nullptr, sizeof(int32_t), kCountTypeName);
    }
    BoostRegistry::Entry& entry = out.shared_registry().entries[object.get()];
    // Holding the object here keeps its address from being reused by another object while the
    // entry lives.
    if (!entry.object) entry.object = std::const_pointer_cast<Object>(object);
    // The stored count is 0: the reader rebuilds its own counts.
    if (!entry.count) entry.count = std::make_unique<int32_t>(0);
    if (!out.write_object(object.get())) return false;
    // The cell belongs to the entry, so a second write of the same object passes the same address
    // and the block is stored once.
    return out.write_block(entry.count.get(), sizeof(int32_t), kCountTypeName);
}

std::shared_ptr<Object> read_shared_object(IStream& in, bool weak) {
    const ObjectRef ref = in.read_shared_object_ref();
    std::shared_ptr<Object> result;
    if (ref.object) {
        // A child may point weakly to the parent that is loading it, but not strongly.
        if (!weak && ref.reference && in.is_loading(ref.object)) {
            const TextualErrorInfo info("A shared reference leads back to an object that is still loading.");
            in.set_state(state_fail, &info);
            return nullptr;
        }
        auto& entries = in.shared_registry().entries;
        const auto it = entries.find(ref.object);
        if (it == entries.end() || !it->second.object || it->second.id != ref.id) {
            // Read before as a plain object, which its reader owns (and may have freed already):
            // sharing it would free it twice.
            const TextualErrorInfo info("A shared reference names an object that is not shared.");
            in.set_state(state_fail, &info);
            return nullptr;
        }
        Object* view = in.object_view(ref);
        if (!view) return nullptr;
        // Shares the entry's ownership while pointing at the Object view, whose address may differ
        // from the stored one.
        result = std::shared_ptr<Object>(it->second.object, view);
    }
    const ObjectRef count = in.read_block_ref(&count_factory(), sizeof(int32_t));
    // A repeated block returns a cell that was handed over on its first read.
    if (count.object && !count.reference) {
        in.shared_registry().read_counts.emplace_back(static_cast<int32_t*>(count.object));
    }
    return result;
}

}  // namespace zelvo::io::stream
