/*
 * Shares image files out between worker threads and a taker through one state per file, guarded by
 * mLock. Whoever moves a file out of Waiting is the one to read it, so no file is read twice.
 * Workers claim files in list order and let go of the lock while reading; Take claims a file
 * nobody has started, waits on mRead for one in progress, or moves out a finished picture.
 */
#include "engine/resources/ImageReadAhead.h"

#include "platform/system/thread.h"

namespace Plinth {

ImageReadAhead::ImageReadAhead(std::vector<File> files, int workers)
    : mFiles(std::move(files)), mStates(mFiles.size(), State::Waiting), mPictures(mFiles.size()) {
    for (size_t i = 0; i < mFiles.size(); ++i) mIndex.emplace(mFiles[i].key, i);
    const size_t count = std::min(mFiles.size(), size_t(std::max(workers, 0)));
    for (size_t i = 0; i < count; ++i)
        mWorkers.emplace_back([this] {
            platform::SetCurrentThreadName("image reader");
            Work();
        });
}

ImageReadAhead::~ImageReadAhead() {
    {
        // Workers look at mStop only before claiming a file, so each join waits for one read at
        // most.
        std::lock_guard<std::mutex> hold(mLock);
        mStop = true;
    }
    for (std::thread& worker : mWorkers) worker.join();
}

std::unique_ptr<ImageLib::Image> ImageReadAhead::Read(size_t index) const {
    const File& file = mFiles[index];
    return ImageLib::LoadImageFile(file.path, true, file.alphaColor);
}

void ImageReadAhead::Work() {
    std::unique_lock<std::mutex> hold(mLock);
    for (;;) {
        while (mNext < mStates.size() && mStates[mNext] != State::Waiting) ++mNext;
        if (mStop || mNext == mStates.size()) return;
        const size_t index = mNext++;
        mStates[index] = State::Reading;
        hold.unlock();
        std::unique_ptr<ImageLib::Image> picture = Read(index);
        hold.lock();
        mPictures[index] = std::move(picture);
        mStates[index] = State::Read;
        mRead.notify_all();
    }
}

std::unique_ptr<ImageLib::Image> ImageReadAhead::Take(const void* key) {
    auto found = mIndex.find(key);
    if (found == mIndex.end()) return nullptr;
    const size_t index = found->second;
    std::unique_lock<std::mutex> hold(mLock);
    switch (mStates[index]) {
        case State::Taken: return nullptr;
        case State::Waiting:
            // Marked before the lock is released, so that no worker claims the file too.
            mStates[index] = State::Taken;
            hold.unlock();
            return Read(index);
        case State::Reading: mRead.wait(hold, [&] { return mStates[index] == State::Read; }); break;
        case State::Read: break;
    }
    mStates[index] = State::Taken;
    return std::move(mPictures[index]);
}

}  // namespace Plinth
