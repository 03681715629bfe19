#pragma once
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>

#include "zelvo/class_name.h"

namespace zelvo {

namespace io {
class Object;
}

// Makes objects of one class for the object streams. Objects are handed out as untyped
// pointers to the class's own object; to_object gives the storable-object view of one.
class AbstractFactory {
public:
    AbstractFactory() = default;
    AbstractFactory(const AbstractFactory&) = delete;
    AbstractFactory& operator=(const AbstractFactory&) = delete;
    // Unregisters the factory.
    virtual ~AbstractFactory();

    // Raw memory for one object.
    virtual void* allocate() = 0;
    // Destroys an object made by this factory (nothing for null).
    virtual void delete_obj(void* object) = 0;
    virtual void* create_obj() = 0;
    // Copy-constructs `object` in `memory`; returns the copy (null for no memory).
    virtual void* uninitialized_copy(void* memory, const void* object) = 0;
    // The object as a storable object, or null when the class is not one.
    virtual io::Object* to_object(void* /*object*/) const { return nullptr; }

    // Registers under `name`; a second factory of one name is linked after the first, which the
    // map keeps answering.
    void register_as(const std::string& name);
    void unregister();

    const std::string& name() const { return name_; }
    AbstractFactory* next() const { return next_; }

private:
    std::string name_;
    AbstractFactory* next_ = nullptr;
};

// The factory registered under `name`; the long namespace spellings are tried in their short
// form when the name itself is missing. Null when none is registered.
AbstractFactory* find_factory(const std::string& name);
// The short namespace spellings of a name, and whether anything was replaced.
bool normalize_factory_name(std::string& name);

// Reports a missing factory through the failure hook and throws zelvo::FactoryExc.
[[noreturn]] void throw_factory_exception(const std::string& name);

// A factory for T registered under T's class name. T needs a ZELVO_CLASS_NAME.
template <class T, int Features = 3>
class Factory : public AbstractFactory {
public:
    Factory() {
        register_class_name(typeid(T), ClassName<T>::value);
        register_as(ClassName<T>::value);
    }

    void* allocate() override { return ::operator new(sizeof(T)); }
    void delete_obj(void* object) override { delete static_cast<T*>(object); }
    void* create_obj() override { return new T(); }
    void* uninitialized_copy(void* memory, const void* object) override {
        if (!memory) return nullptr;
        return new (memory) T(*static_cast<const T*>(object));
    }
    io::Object* to_object(void* object) const override {
        if constexpr (std::is_base_of_v<io::Object, T>) {
            return static_cast<T*>(object);
        } else {
            return nullptr;
        }
    }
};

// The counts of a shared count block, as the streams store them.
struct PtrRefsData {
    int32_t use_count = 0;
    int32_t weak_count = 0;
};

// The shared count block of the maker's shared handles. A handle holds one use and one weak
// reference.
class PtrRefs : public PtrRefsData {
public:
    PtrRefs() = default;
    PtrRefs(const PtrRefs&) = delete;
    PtrRefs& operator=(const PtrRefs&) = delete;

    // Destroys the object.
    virtual void dispose() = 0;
    // Deletes the block.
    virtual void destroy() { delete this; }
    virtual ~PtrRefs() = default;

    void add_ref() {
        ++use_count;
        ++weak_count;
    }
    // Gives back one use and one weak reference: the object goes with the last use, the block
    // with the last weak reference.
    void release() {
        if (--use_count <= 0) dispose();
        if (--weak_count <= 0) destroy();
    }

    static PtrRefs* from_data(PtrRefsData* data) { return static_cast<PtrRefs*>(data); }
};

template <class T>
struct CheckedDeleter {
    void operator()(T* p) const {
        static_assert(sizeof(T) > 0, "deleting an incomplete type");
        delete p;
    }
};

template <class P, class D>
class PtrRefsImpl;

template <class T, class D>
class PtrRefsImpl<T*, D> : public PtrRefs {
public:
    explicit PtrRefsImpl(T* object, D deleter = D()) : object_(object), deleter_(deleter) {}
    void dispose() override {
        T* p = object_;
        object_ = nullptr;
        if (p) deleter_(p);
    }
    T* get() const { return object_; }

private:
    T* object_;
    D deleter_;
};

// Makes the count block of one shared object read from a stream; never registered.
template <class T>
class RefsIoFactory : public AbstractFactory {
public:
    using Block = PtrRefsImpl<T*, CheckedDeleter<T>>;

    explicit RefsIoFactory(T* object) : object_(object) {}

    void* allocate() override { return ::operator new(sizeof(Block)); }
    // A block for the held object with both counts 0; the result is its count part.
    void* create_obj() override {
        PtrRefsData* data = new Block(object_);
        return data;
    }
    void delete_obj(void* object) override {
        if (object) PtrRefs::from_data(static_cast<PtrRefsData*>(object))->release();
    }
    void* uninitialized_copy(void*, const void*) override {
        throw_factory_exception(
            "z::Factory::uninitialized_copy(): The factory does not support this method.");
    }

private:
    T* object_;
};

}  // namespace zelvo
