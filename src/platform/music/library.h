#pragma once
// Run-time libraries by name, in the shape the engine expects of LoadLibrary and GetProcAddress.
// The music libraries ("bass.dll", "fmod.dll") and "dsound.dll" are built in; tests may put
// a library of their own under a name.
#include <functional>
#include <string>

namespace platform {

struct LibraryModule;
using LibraryHandle = LibraryModule*;

// Null when no library of that name (case-insensitive) exists.
LibraryHandle LoadLibraryModule(const std::string& name);
// Null when the library has no such entry.
void* FindLibraryEntry(LibraryHandle module, const std::string& entry);
void FreeLibraryModule(LibraryHandle module);

// Replaces (or, with an empty function, restores) the library of a name. The lookup answers an
// entry's address or null.
using LibraryLookup = std::function<void*(const std::string& entry)>;
void OverrideLibrary(const std::string& name, LibraryLookup lookup);

}  // namespace platform
