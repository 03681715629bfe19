#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::crash {

// What the signal handler captures of a fault; everything else is worked out on the reporter thread.
struct FaultContext {
    int signal = 0;
    int signalCode = 0;
    uint32_t exceptionCode = 0;
    uint64_t address = 0;      // where the fault happened (the instruction)
    uint64_t dataAddress = 0;  // the address the instruction touched, when the signal tells
    uint32_t threadId = 0;
    // x86-64 registers.
    uint64_t rax = 0, rbx = 0, rcx = 0, rdx = 0, rsi = 0, rdi = 0;
    uint64_t r8 = 0, r9 = 0, r10 = 0, r11 = 0, r12 = 0, r13 = 0, r14 = 0, r15 = 0;
    uint64_t rip = 0, rsp = 0, rbp = 0, flags = 0;
    uint16_t cs = 0, fs = 0, gs = 0;
    static constexpr int kMaxFrames = 64;
    int frameCount = 0;
    uint64_t framePc[kMaxFrames] = {};
    uint64_t frameSp[kMaxFrames] = {};
    // Raw symbol names and displacements, taken in the handler (libunwind's lookup is signal-safe).
    char frameName[kMaxFrames][256] = {};
    uint64_t frameOffset[kMaxFrames] = {};
};

// The exception code a signal stands for. A segmentation fault next to the stack pointer is a
// stack overflow.
uint32_t ExceptionCodeForSignal(int signal, int signalCode, uint64_t dataAddress, uint64_t stackPointer);

// Runs on the reporter thread, never inside the signal handler.
using ReportFunction = void (*)(const FaultContext& fault);

// Catches faults on every thread that called PrepareThread (the installing thread does so itself).
// False, and nothing installed, in sanitizer builds or when the reporter thread cannot start.
bool InstallCrashHandler(ReportFunction report);
// Gives the fault signals back the handlers they had before InstallCrashHandler; a later
// InstallCrashHandler takes them again.
void RestoreCrashHandler();
// Called by the report once it is before the person, on the reporter thread: the faulting thread
// then waits for the report without a bound. Until then a report that does not finish in time is
// given up and the process ends by its signal.
void ReportInHand();
// Gives the calling thread an alternate signal stack, so a stack overflow can still be reported.
void PrepareThread();

// The loaded object and its loadable segment that hold an address. Executable segments are
// numbered first (from 1), then the others in load order.
struct ModuleSection {
    std::string path;
    int section = 0;
    uint32_t offset = 0;
};
bool FindModuleSection(uint64_t address, ModuleSection& found);

// A symbol name made readable ("" stays "").
std::string DemangledName(const char* name);

// "Linux <release> <version>".
std::string DescribeSystem();

}  // namespace platform::crash
