#include "platform/crash/crash_capture.h"

#define UNW_LOCAL_ONLY
#include <cxxabi.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <libunwind.h>
#include <link.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace platform::crash {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};
constexpr size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];
// How long the faulting thread waits for the report before the process ends without the rest of
// it: the reporter may be stuck on a lock the faulting thread holds.
constexpr int kReportBoundMs = 10000;
// What the reporter tells the faulting thread through the done pipe.
constexpr char kReportDone = 'd';
constexpr char kReportInHand = 'w';

ReportFunction gReport = nullptr;
FaultContext gFault;
std::atomic<bool> gReporting{false};
std::atomic<pid_t> gFaultingThread{0};
std::atomic<pid_t> gReporterThread{0};
int gWakePipe[2] = {-1, -1};
int gDonePipe[2] = {-1, -1};
// The handlers the fault signals had before ours, given back by RestoreCrashHandler.
[[maybe_unused]] struct sigaction gPrevious[kSignalCount];
[[maybe_unused]] bool gInstalled = false;

// The fault signals, for the reporter thread's mask.
[[maybe_unused]] sigset_t FaultSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kSignals) sigaddset(&set, signal);
    return set;
}

// Unused in sanitized builds, whose own fault handling stays in place.
[[maybe_unused]] void ReporterThread() {
    gReporterThread = pid_t(::syscall(SYS_gettid));
    PrepareThread();
    // A fault signal sent to the process must land on a thread that can be reported, not on this
    // one while it waits; a fault of the report itself still reaches the handler.
    const sigset_t faults = FaultSignals();
    ::pthread_sigmask(SIG_BLOCK, &faults, nullptr);
    char byte;
    for (;;) {
        ssize_t r = ::read(gWakePipe[0], &byte, 1);
        if (r == 1) break;
        if (r < 0 && errno == EINTR) continue;
        return;
    }
    ::pthread_sigmask(SIG_UNBLOCK, &faults, nullptr);
    if (gReport) gReport(gFault);
    byte = kReportDone;
    while (::write(gDonePipe[1], &byte, 1) < 0 && errno == EINTR) {}
}

void CaptureRegisters(const ucontext_t* uc, FaultContext& f) {
    const greg_t* g = uc->uc_mcontext.gregs;
    f.rax = uint64_t(g[REG_RAX]);
    f.rbx = uint64_t(g[REG_RBX]);
    f.rcx = uint64_t(g[REG_RCX]);
    f.rdx = uint64_t(g[REG_RDX]);
    f.rsi = uint64_t(g[REG_RSI]);
    f.rdi = uint64_t(g[REG_RDI]);
    f.r8 = uint64_t(g[REG_R8]);
    f.r9 = uint64_t(g[REG_R9]);
    f.r10 = uint64_t(g[REG_R10]);
    f.r11 = uint64_t(g[REG_R11]);
    f.r12 = uint64_t(g[REG_R12]);
    f.r13 = uint64_t(g[REG_R13]);
    f.r14 = uint64_t(g[REG_R14]);
    f.r15 = uint64_t(g[REG_R15]);
    f.rip = uint64_t(g[REG_RIP]);
    f.rsp = uint64_t(g[REG_RSP]);
    f.rbp = uint64_t(g[REG_RBP]);
    f.flags = uint64_t(g[REG_EFL]);
    uint64_t segments = uint64_t(g[REG_CSGSFS]);
    f.cs = uint16_t(segments);
    f.gs = uint16_t(segments >> 16);
    f.fs = uint16_t(segments >> 32);
}

// Walks the faulting thread's stack from the signal frame; libunwind's local walk is safe here.
void CaptureStack(ucontext_t* uc, FaultContext& f) {
    unw_cursor_t cursor;
    if (unw_init_local2(&cursor, reinterpret_cast<unw_context_t*>(uc), UNW_INIT_SIGNAL_FRAME) < 0) return;
    do {
        unw_word_t pc = 0, sp = 0;
        unw_get_reg(&cursor, UNW_REG_IP, &pc);
        unw_get_reg(&cursor, UNW_REG_SP, &sp);
        if (pc == 0) break;
        f.framePc[f.frameCount] = pc;
        f.frameSp[f.frameCount] = sp;
        unw_word_t offset = 0;
        if (unw_get_proc_name(&cursor, f.frameName[f.frameCount], sizeof f.frameName[0], &offset) == 0)
            f.frameOffset[f.frameCount] = offset;
        else
            f.frameName[f.frameCount][0] = 0;
        ++f.frameCount;
    } while (f.frameCount < FaultContext::kMaxFrames && unw_step(&cursor) > 0);
}

int64_t MonotonicMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Signal-safe. Bounded until the report is in the person's hands, then as long as they read it.
void AwaitReport() {
    const int64_t until = MonotonicMs() + kReportBoundMs;
    bool bounded = true;
    for (;;) {
        const int64_t left = bounded ? until - MonotonicMs() : -1;
        if (bounded && left <= 0) return;
        pollfd done{gDonePipe[0], POLLIN, 0};
        const int ready = ::poll(&done, 1, int(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return;
        char byte = 0;
        const ssize_t r = ::read(gDonePipe[0], &byte, 1);
        if (r < 0 && errno == EINTR) continue;
        if (r != 1 || byte == kReportDone) return;
        if (byte == kReportInHand) bounded = false;
    }
}

[[maybe_unused]] void OnFault(int signal, siginfo_t* info, void* context) {
    pid_t self = pid_t(::syscall(SYS_gettid));
    bool expected = false;
    if (!gReporting.compare_exchange_strong(expected, true)) {
        // A fault inside the report itself ends the process; faults on other threads wait for it.
        if (gFaultingThread.load() == self || gReporterThread.load() == self) ::_exit(128 + signal);
        for (;;) ::pause();
    }
    gFaultingThread = self;
    auto* uc = static_cast<ucontext_t*>(context);
    FaultContext& f = gFault;
    f.signal = signal;
    f.signalCode = info->si_code;
    f.threadId = uint32_t(self);
    f.dataAddress = uint64_t(reinterpret_cast<uintptr_t>(info->si_addr));
    CaptureRegisters(uc, f);
    f.address = f.rip;
    f.exceptionCode = ExceptionCodeForSignal(signal, info->si_code, f.dataAddress, f.rsp);
    CaptureStack(uc, f);

    char byte = 1;
    while (::write(gWakePipe[1], &byte, 1) < 0 && errno == EINTR) {}
    AwaitReport();
    // Returning with the default action re-raises the fault, so the process dies by its signal.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    ::sigaction(signal, &plain, nullptr);
    if (signal == SIGTRAP || signal == SIGABRT || info->si_code <= 0) ::raise(signal);
}

struct PhdrSearch {
    uint64_t address;
    ModuleSection* found;
    bool ok;
};

int VisitObject(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<PhdrSearch*>(data);
    int number = 0;
    int hit = 0;
    uint32_t offset = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < info->dlpi_phnum; ++i) {
            const ElfW(Phdr)& p = info->dlpi_phdr[i];
            if (p.p_type != PT_LOAD || bool(p.p_flags & PF_X) != (pass == 0)) continue;
            ++number;
            uint64_t start = info->dlpi_addr + p.p_vaddr;
            if (search->address >= start && search->address < start + p.p_memsz) {
                hit = number;
                offset = uint32_t(search->address - start);
            }
        }
    }
    if (!hit) return 0;
    search->found->section = hit;
    search->found->offset = offset;
    if (info->dlpi_name && info->dlpi_name[0]) {
        search->found->path = info->dlpi_name;
    } else {
        char path[4096];
        ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
        search->found->path = n > 0 ? std::string(path, size_t(n)) : std::string();
    }
    search->ok = true;
    return 1;
}

}  // namespace

uint32_t ExceptionCodeForSignal(int signal, int signalCode, uint64_t dataAddress, uint64_t stackPointer) {
    switch (signal) {
        case SIGSEGV: {
            // An overflowing stack faults just below its pointer, inside the guard area.
            uint64_t low = stackPointer > 65536 ? stackPointer - 65536 : 0;
            if (dataAddress >= low && dataAddress < stackPointer + 4096) return 0xC00000FD;
            return 0xC0000005;
        }
        case SIGBUS: return signalCode == BUS_ADRALN ? 0x80000002 : 0xC0000005;
        case SIGFPE:
            switch (signalCode) {
                case FPE_INTDIV: return 0xC0000094;
                case FPE_INTOVF: return 0xC0000095;
                case FPE_FLTDIV: return 0xC000008E;
                case FPE_FLTOVF: return 0xC0000091;
                case FPE_FLTUND: return 0xC0000093;
                case FPE_FLTRES: return 0xC000008F;
                case FPE_FLTINV: return 0xC0000090;
                case FPE_FLTSUB: return 0xC000008C;
                default: return 0xC0000094;
            }
        case SIGILL: return signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG ? 0xC0000096 : 0xC000001D;
        case SIGTRAP: return signalCode == TRAP_TRACE ? 0x80000004 : 0x80000003;
        case SIGABRT: return 0x40000015;  // the fatal application exit that abort() stands for
        default: return 0xE0000000u | uint32_t(signal);
    }
}

#if !defined(KANDREL_SANITIZED)
namespace {
// The thread's alternate stack, given back when the thread ends.
struct AlternateStack {
    void* memory = nullptr;
    ~AlternateStack() {
        if (!memory) return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        std::free(memory);
    }
};
thread_local AlternateStack tAlternateStack;
}  // namespace
#endif

void PrepareThread() {
#if !defined(KANDREL_SANITIZED)
    if (tAlternateStack.memory) return;
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) && current.ss_sp) return;
    // Big enough for the handler and the libunwind walk.
    const size_t size = 256 * 1024;
    stack_t s{};
    s.ss_sp = std::malloc(size);
    if (!s.ss_sp) return;
    s.ss_size = size;
    if (::sigaltstack(&s, nullptr) != 0) {
        std::free(s.ss_sp);
        return;
    }
    tAlternateStack.memory = s.ss_sp;
#endif
}

bool InstallCrashHandler(ReportFunction report) {
#if defined(KANDREL_SANITIZED)
    (void)report;
    return false;
#else
    if (!gReport) {
        if (::pipe2(gWakePipe, O_CLOEXEC) != 0) return false;
        if (::pipe2(gDonePipe, O_CLOEXEC) != 0) return false;
        gReport = report;
        try {
            std::thread(ReporterThread).detach();
        } catch (...) {
            gReport = nullptr;
            return false;
        }
    }
    if (gInstalled) return true;
    PrepareThread();
    for (size_t i = 0; i < kSignalCount; ++i) {
        struct sigaction action {};
        action.sa_sigaction = OnFault;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        ::sigaction(kSignals[i], &action, &gPrevious[i]);
    }
    gInstalled = true;
    return true;
#endif
}

void RestoreCrashHandler() {
#if !defined(KANDREL_SANITIZED)
    if (!gInstalled) return;
    for (size_t i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &gPrevious[i], nullptr);
    gInstalled = false;
#endif
}

void ReportInHand() {
    if (gDonePipe[1] < 0 || gReporterThread.load() != pid_t(::syscall(SYS_gettid))) return;
    const char byte = kReportInHand;
    while (::write(gDonePipe[1], &byte, 1) < 0 && errno == EINTR) {}
}

bool FindModuleSection(uint64_t address, ModuleSection& found) {
    PhdrSearch search{address, &found, false};
    ::dl_iterate_phdr(VisitObject, &search);
    return search.ok;
}

std::string DemangledName(const char* name) {
    if (!name || !name[0]) return "";
    int status = 0;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = status == 0 && readable ? readable : name;
    std::free(readable);
    return result;
}

std::string DescribeSystem() {
    utsname u{};
    if (::uname(&u) != 0) return "Linux";
    return std::string(u.sysname) + " " + u.release + " " + u.version;
}

}  // namespace platform::crash
