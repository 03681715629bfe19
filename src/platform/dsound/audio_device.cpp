#include "platform/dsound/audio_device.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/crash/crash_capture.h"
#include "platform/dsound/mixer.h"
#include "platform/system/debug.h"

namespace platform {
namespace {

struct Device {
    std::mutex mutex;  // guards sources and the scratch buffer; held while mixing
    std::map<int, AudioSource> sources;
    int nextId = 1;
    std::vector<int32_t> scratch;
    std::atomic<uint32_t> waveVolume{65535};
    std::atomic<AudioBackend> backend{AudioBackend::Sdl};
    // Opening can take a tenth of a second where there is no device, so it runs on its own
    // thread; a failed open is not retried until the device is closed.
    enum class Open { Closed, Opening, Open, Failed };
    std::mutex openMutex;
    std::condition_variable opened;
    Open state = Open::Closed;
    std::thread opener;
    SDL_AudioDeviceID id = 0;
};

Device& TheDevice() {
    static Device* device = new Device;  // lives to the end: the device thread may still call in
    return *device;
}

void Callback(void*, Uint8* stream, int length) {
    // The device thread is the audio library's own; it is prepared on its first call.
    thread_local bool prepared = false;
    if (!prepared) {
        crash::PrepareThread();
        prepared = true;
    }
    RenderAudio(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / 4);
}

}  // namespace

void SetAudioBackend(AudioBackend backend) {
    Device& d = TheDevice();
    if (backend == AudioBackend::Headless) CloseAudioDevice();
    d.backend = backend;
}

AudioBackend GetAudioBackend() { return TheDevice().backend; }

int AddAudioSource(AudioSource source) {
    Device& d = TheDevice();
    std::lock_guard<std::mutex> lock(d.mutex);
    const int id = d.nextId++;
    d.sources.emplace(id, std::move(source));
    return id;
}

namespace {

// Waits for an open under way, joins its thread and closes the device. Closing waits for the
// device thread, which mixes under the source lock: the caller holds the open lock only.
void CloseLocked(Device& d, std::unique_lock<std::mutex>& open) {
    d.opened.wait(open, [&d] { return d.state != Device::Open::Opening; });
    if (d.opener.joinable()) d.opener.join();
    d.state = Device::Open::Closed;
    if (d.id == 0) return;
    SDL_CloseAudioDevice(d.id);
    d.id = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

void RemoveAudioSource(int id) {
    Device& d = TheDevice();
    std::unique_lock<std::mutex> open(d.openMutex);
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        d.sources.erase(id);
        last = d.sources.empty();
    }
    // The last producer gone is the audio shutting down: nothing is left to play.
    if (last) CloseLocked(d, open);
}

namespace {

// Runs on the opener thread.
SDL_AudioDeviceID OpenDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        DebugOutput(std::string("audio: cannot start SDL audio: ") + SDL_GetError() + "\n");
        return 0;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kMixRate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = Callback;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        DebugOutput(std::string("audio: cannot open the audio device: ") + SDL_GetError() + "\n");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    SDL_PauseAudioDevice(id, 0);
    return id;
}

}  // namespace

bool EnsureAudioDevice() {
    Device& d = TheDevice();
    if (d.backend == AudioBackend::Headless) return false;
    std::lock_guard<std::mutex> lock(d.openMutex);
    if (d.state == Device::Open::Failed) return false;
    if (d.state != Device::Open::Closed) return true;
    d.state = Device::Open::Opening;
    d.opener = std::thread([&d] {
        const SDL_AudioDeviceID id = OpenDevice();
        SDL_TLSCleanup();  // the library keeps per-thread data for threads it did not start
        std::lock_guard<std::mutex> done(d.openMutex);
        d.id = id;
        d.state = id ? Device::Open::Open : Device::Open::Failed;
        d.opened.notify_all();
    });
    return true;
}

bool IsAudioDeviceOpen() {
    Device& d = TheDevice();
    std::unique_lock<std::mutex> lock(d.openMutex);
    d.opened.wait(lock, [&d] { return d.state != Device::Open::Opening; });
    return d.id != 0;
}

void CloseAudioDevice() {
    Device& d = TheDevice();
    std::unique_lock<std::mutex> open(d.openMutex);
    CloseLocked(d, open);
}

void RenderAudio(int16_t* out, size_t frames) {
    Device& d = TheDevice();
    std::lock_guard<std::mutex> lock(d.mutex);
    d.scratch.assign(frames * 2, 0);
    for (auto& [id, source] : d.sources) source(d.scratch.data(), frames);
    FinishMix(d.scratch.data(), out, frames * 2, d.waveVolume.load() / 65535.0);
}

void SetWaveOutVolume(uint32_t value) { TheDevice().waveVolume = std::min<uint32_t>(value, 65535); }

uint32_t GetWaveOutVolume() { return TheDevice().waveVolume; }

}  // namespace platform
