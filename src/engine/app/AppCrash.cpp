#include <chrono>
#include <thread>

#include "engine/app/PlinthAppBase.h"

namespace Plinth {

bool PlinthAppBase::ParkLoopForCrashReport(uint32_t faultingThreadId, int timeoutMs) {
    // A faulting UI thread is held in the fault handler, and without a running loop the UI thread
    // is not stepping beside the reporter.
    if (!mLoopRunning || mMainThreadId == 0 || faultingThreadId == mMainThreadId) return true;
    int expected = 0;
    mCrashPark.compare_exchange_strong(expected, 1, std::memory_order_acq_rel);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (mCrashPark.load(std::memory_order_acquire) != 2) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void PlinthAppBase::ReleaseParkedLoop() { mCrashPark.store(0, std::memory_order_release); }

void PlinthAppBase::WaitWhileParkedForCrashReport() {
    int expected = 1;
    if (!mCrashPark.compare_exchange_strong(expected, 2, std::memory_order_acq_rel)) return;
    // Real time on purpose: the reporter waits in real time, whatever clock the loop runs on.
    while (mCrashPark.load(std::memory_order_acquire) == 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

std::string PlinthAppBase::CloseDemoForCrashReport() {
    std::string attachment;
    if (mDemo->mRecording) {
        mDemo->RecordCrash();
        // A demo that could not be written is not attached: the old file may be another run's.
        if (WriteDemoFile()) attachment = mDemo->mFileName;
    }
    mDemo->mRecording = false;
    mDemo->mPlaying = false;
    return attachment;
}

}  // namespace Plinth
