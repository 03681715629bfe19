#pragma once
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/imagelib/ImageLib.h"

namespace Plinth {

// Reads a list of image files on worker threads, in list order, ahead of a loader that takes each
// picture as it comes to it. A picture no worker has started yet is read by the taker itself, so
// taking never waits on files behind it; one a worker is reading is waited for.
class ImageReadAhead {
public:
    struct File {
        const void* key;  // what the taker names the file by
        std::string path;
        uint32_t alphaColor;  // of a picture that exists only as an alpha file
    };

    ImageReadAhead(std::vector<File> files, int workers);
    // Workers finish the file in hand; pictures not taken are dropped.
    ~ImageReadAhead();
    ImageReadAhead(const ImageReadAhead&) = delete;
    ImageReadAhead& operator=(const ImageReadAhead&) = delete;

    // The picture of the key's file (alpha files merged), once; null when it cannot be read, or for
    // a key not in the list or taken before.
    std::unique_ptr<ImageLib::Image> Take(const void* key);

private:
    enum class State { Waiting, Reading, Read, Taken };

    void Work();
    std::unique_ptr<ImageLib::Image> Read(size_t index) const;

    std::vector<File> mFiles;
    std::unordered_map<const void*, size_t> mIndex;
    std::mutex mLock;
    std::condition_variable mRead;
    std::vector<State> mStates;
    std::vector<std::unique_ptr<ImageLib::Image>> mPictures;
    size_t mNext = 0;  // no file before it is waiting
    bool mStop = false;
    std::vector<std::thread> mWorkers;
};

}  // namespace Plinth
