#pragma once
// A test seam: system-call failures injected into the file layer as a failing disk, a full one
// or an exhausted process would give them. An armed fault matches every path that starts with its
// own (as NativePath gives them: a target's name also catches its temporary files) and fires the
// given number of times; nothing is armed in the program.
#include <string>

namespace platform {

// Link and Rename: the atomic writer's, matched by the new name.
enum class FileFault { Open, Read, Write, Size, Sync, Lock, Link, Rename };

void InjectFileFault(FileFault where, const std::string& path, int error, int count = 1);
void ClearFileFaults();
// The file layer's check: the error number to fail with, or 0.
int TakeFileFault(FileFault where, const std::string& nativePath);

}  // namespace platform
