#pragma once
#include <typeinfo>

namespace zelvo {

// Class names that reach logs and stored files keep one spelling on every compiler ("class
// zelvo::Exception"), so that files written by one build read in another. typeid names are
// mangled and differ between compilers, so every class that needs a name declares it explicitly
// with ZELVO_CLASS_NAME.
template <class T>
struct ClassName;

// Records the name of a run-time type; the first name given for a type stays.
bool register_class_name(const std::type_info& type, const char* name);

// The name of a run-time type: a registered name, the standard exception classes, else
// "class " followed by the demangled name.
const char* runtime_class_name(const std::type_info& type);

template <class T>
const char* class_name() {
    return ClassName<T>::value;
}

}  // namespace zelvo

#define ZELVO_CLASS_NAME_CONCAT2(a, b) a##b
#define ZELVO_CLASS_NAME_CONCAT(a, b) ZELVO_CLASS_NAME_CONCAT2(a, b)

// Use at global scope, after the class is complete:
//   ZELVO_CLASS_NAME(zelvo::kandrel::SmallComb, "class zelvo::kandrel::SmallComb");
#define ZELVO_CLASS_NAME(Type, Text)                                                             \
    template <>                                                                                  \
    struct zelvo::ClassName<Type> {                                                              \
        static constexpr const char* value = Text;                                               \
    };                                                                                           \
    [[maybe_unused]] static const bool ZELVO_CLASS_NAME_CONCAT(zelvo_class_name_, __COUNTER__) = \
        ::zelvo::register_class_name(typeid(Type), Text)
