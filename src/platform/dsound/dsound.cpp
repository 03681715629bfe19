#include "platform/dsound/dsound.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/dsound/audio_device.h"
#include "platform/dsound/mixer.h"

namespace platform {

// Shared by the sound object and its buffers, so a buffer may outlive the object.
struct SoundMixState {
    std::mutex mutex;  // guards every buffer's play state and the buffer list
    std::vector<SoundBufferState*> buffers;
    uint32_t level = 0;
};

struct DirectSoundState {
    std::atomic<uint32_t> refs{1};
    std::shared_ptr<SoundMixState> mix = std::make_shared<SoundMixState>();
    int source = 0;
};

struct SoundBufferState {
    std::atomic<uint32_t> refs{1};
    std::shared_ptr<SoundMixState> owner;
    std::shared_ptr<std::vector<uint8_t>> data;  // shared by duplicates
    WaveFormat format;
    uint32_t flags = 0;
    bool primary = false;
    uint32_t originalFrequency = 0;
    MixVoice voice;  // play state: volume, pan, frequency, looping, position
};

namespace {

bool ValidFormat(const WaveFormat& f) {
    return f.formatTag == WAVE_FORMAT_PCM && (f.channels == 1 || f.channels == 2) &&
           (f.bitsPerSample == 8 || f.bitsPerSample == 16) && f.samplesPerSec >= DSBFREQUENCY_MIN &&
           f.samplesPerSec <= DSBFREQUENCY_MAX && f.blockAlign == f.channels * f.bitsPerSample / 8;
}

}  // namespace

// ---- SoundBuffer ----

SoundBuffer::SoundBuffer(SoundBufferState* state) : state_(state) {}

SoundBuffer::~SoundBuffer() {
    {
        std::lock_guard<std::mutex> lock(state_->owner->mutex);
        auto& list = state_->owner->buffers;
        list.erase(std::remove(list.begin(), list.end(), state_), list.end());
    }
    delete state_;
}

uint32_t SoundBuffer::AddRef() { return ++state_->refs; }

uint32_t SoundBuffer::Release() {
    const uint32_t left = --state_->refs;
    if (left == 0) delete this;
    return left;
}

HRESULT SoundBuffer::GetFormat(WaveFormat* format) const {
    if (format == nullptr) return DSERR_INVALIDPARAM;
    *format = state_->format;
    return DS_OK;
}

HRESULT SoundBuffer::SetFormat(const WaveFormat& format) {
    if (!state_->primary) return DSERR_INVALIDCALL;
    if (state_->owner->level < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
    if (!ValidFormat(format)) return DSERR_BADFORMAT;
    state_->format = format;
    state_->format.avgBytesPerSec = format.samplesPerSec * format.blockAlign;
    return DS_OK;
}

HRESULT SoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                          uint32_t* bytes2, uint32_t flags) {
    if (part1 == nullptr || bytes1 == nullptr) return DSERR_INVALIDPARAM;
    if (state_->primary) return DSERR_INVALIDCALL;
    const uint32_t size = static_cast<uint32_t>(state_->data->size());
    if (flags & DSBLOCK_FROMWRITECURSOR) {
        std::lock_guard<std::mutex> lock(state_->owner->mutex);
        offset = static_cast<uint32_t>(state_->voice.position >> 32) * state_->format.blockAlign;
    }
    if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
    if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    uint8_t* base = state_->data->data();
    const uint32_t first = std::min(bytes, size - offset);
    *part1 = base + offset;
    *bytes1 = first;
    if (part2 != nullptr) *part2 = bytes > first ? base : nullptr;
    if (bytes2 != nullptr)
        *bytes2 = bytes - first;
    else if (bytes > first)
        return DSERR_INVALIDPARAM;
    return DS_OK;
}

HRESULT SoundBuffer::Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) {
    const uint8_t* base = state_->data ? state_->data->data() : nullptr;
    const size_t size = state_->data ? state_->data->size() : 0;
    auto inside = [&](void* p, uint32_t n) {
        if (p == nullptr) return n == 0;
        const uint8_t* b = static_cast<const uint8_t*>(p);
        return b >= base && static_cast<size_t>(b - base) + n <= size;
    };
    if (state_->primary || !inside(part1, bytes1) || !inside(part2, bytes2)) return DSERR_INVALIDPARAM;
    return DS_OK;
}

HRESULT SoundBuffer::Play(uint32_t, uint32_t, uint32_t flags) {
    if (state_->primary) return DS_OK;  // the primary buffer always runs
    {
        std::lock_guard<std::mutex> lock(state_->owner->mutex);
        state_->voice.looping = (flags & DSBPLAY_LOOPING) != 0;
        state_->voice.playing = true;
    }
    EnsureAudioDevice();  // outside the lock: the device thread takes it while mixing
    return DS_OK;
}

HRESULT SoundBuffer::Stop() {
    std::lock_guard<std::mutex> lock(state_->owner->mutex);
    state_->voice.playing = false;
    return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(uint32_t bytePosition) {
    if (state_->primary) return DSERR_INVALIDCALL;
    std::lock_guard<std::mutex> lock(state_->owner->mutex);
    const uint32_t frame = bytePosition / state_->format.blockAlign;
    if (frame >= state_->voice.frames) return DSERR_INVALIDPARAM;
    state_->voice.position = static_cast<uint64_t>(frame) << 32;
    return DS_OK;
}

HRESULT SoundBuffer::GetCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor) const {
    std::lock_guard<std::mutex> lock(state_->owner->mutex);
    const uint32_t pos = static_cast<uint32_t>(state_->voice.position >> 32) * state_->format.blockAlign;
    if (playCursor != nullptr) *playCursor = pos;
    if (writeCursor != nullptr) *writeCursor = pos;
    return DS_OK;
}

HRESULT SoundBuffer::GetStatus(uint32_t* status) const {
    if (status == nullptr) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(state_->owner->mutex);
    *status = 0;
    if (state_->primary || state_->voice.playing) *status |= DSBSTATUS_PLAYING;
    if (state_->voice.playing && state_->voice.looping) *status |= DSBSTATUS_LOOPING;
    return DS_OK;
}

HRESULT SoundBuffer::SetVolume(int32_t volume) {
    if (!(state_->flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(state_->owner->mutex);
    state_->voice.volume = volume;
    return DS_OK;
}

HRESULT SoundBuffer::GetVolume(int32_t* volume) const {
    if (volume == nullptr) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(state_->owner->mutex);
    *volume = state_->voice.volume;
    return DS_OK;
}

HRESULT SoundBuffer::SetPan(int32_t pan) {
    if (!(state_->flags & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(state_->owner->mutex);
    state_->voice.pan = pan;
    return DS_OK;
}

HRESULT SoundBuffer::GetPan(int32_t* pan) const {
    if (pan == nullptr) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(state_->owner->mutex);
    *pan = state_->voice.pan;
    return DS_OK;
}

HRESULT SoundBuffer::SetFrequency(uint32_t frequency) {
    if (!(state_->flags & DSBCAPS_CTRLFREQUENCY) || state_->primary) return DSERR_CONTROLUNAVAIL;
    if (frequency == DSBFREQUENCY_ORIGINAL) frequency = state_->originalFrequency;
    if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(state_->owner->mutex);
    state_->voice.frequency = frequency;
    return DS_OK;
}

HRESULT SoundBuffer::GetFrequency(uint32_t* frequency) const {
    if (frequency == nullptr) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(state_->owner->mutex);
    *frequency = state_->primary ? state_->format.samplesPerSec : state_->voice.frequency;
    return DS_OK;
}

// ---- DirectSound ----

DirectSound::DirectSound() : state_(new DirectSoundState) {}
DirectSound::~DirectSound() { delete state_; }

uint32_t DirectSound::AddRef() { return ++state_->refs; }

uint32_t DirectSound::Release() {
    const uint32_t left = --state_->refs;
    if (left == 0) {
        RemoveAudioSource(state_->source);
        delete this;
    }
    return left;
}

HRESULT DirectSound::SetCooperativeLevel(void* window, uint32_t level) {
    if (window == nullptr || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
    state_->mix->level = level;
    return DS_OK;
}

HRESULT DirectSound::CreateSoundBuffer(const SoundBufferDesc& desc, SoundBuffer** buffer) {
    if (buffer == nullptr) return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    std::unique_ptr<SoundBufferState> s;
    try {
        s = std::make_unique<SoundBufferState>();
        s->owner = state_->mix;
        s->flags = desc.flags;
        if (desc.flags & DSBCAPS_PRIMARYBUFFER) {
            if (desc.bufferBytes != 0 || desc.format != nullptr) return DSERR_INVALIDPARAM;
            s->primary = true;
            s->format = WaveFormat{WAVE_FORMAT_PCM, 2, 22050, 22050 * 2, 2, 8};
            s->data = std::make_shared<std::vector<uint8_t>>();
        } else {
            if (desc.format == nullptr) return DSERR_INVALIDPARAM;
            if (!ValidFormat(*desc.format)) return DSERR_BADFORMAT;
            if (desc.bufferBytes < DSBSIZE_MIN || desc.bufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
            s->format = *desc.format;
            s->format.avgBytesPerSec = s->format.samplesPerSec * s->format.blockAlign;
            s->data = std::make_shared<std::vector<uint8_t>>(desc.bufferBytes, uint8_t{0});
            s->originalFrequency = s->format.samplesPerSec;
            s->voice.data = s->data->data();
            s->voice.frames = desc.bufferBytes / s->format.blockAlign;
            s->voice.channels = s->format.channels;
            s->voice.bits = s->format.bitsPerSample;
            s->voice.frequency = s->format.samplesPerSec;
        }
    } catch (const std::bad_alloc&) {
        return DSERR_OUTOFMEMORY;
    }
    SoundBufferState* raw = s.release();
    {
        std::lock_guard<std::mutex> lock(state_->mix->mutex);
        state_->mix->buffers.push_back(raw);
    }
    *buffer = new SoundBuffer(raw);
    return DS_OK;
}

HRESULT DirectSound::DuplicateSoundBuffer(SoundBuffer* original, SoundBuffer** duplicate) {
    if (original == nullptr || duplicate == nullptr) return DSERR_INVALIDPARAM;
    *duplicate = nullptr;
    const SoundBufferState* from = original->state_;
    if (from->primary) return DSERR_INVALIDCALL;
    if (from->owner != state_->mix) return DSERR_INVALIDPARAM;
    auto* s = new (std::nothrow) SoundBufferState;
    if (s == nullptr) return DSERR_OUTOFMEMORY;
    s->owner = state_->mix;
    s->data = from->data;
    s->format = from->format;
    s->flags = from->flags;
    s->originalFrequency = from->originalFrequency;
    {
        std::lock_guard<std::mutex> lock(state_->mix->mutex);
        s->voice = from->voice;
        s->voice.playing = false;
        s->voice.looping = false;
        s->voice.position = 0;
        state_->mix->buffers.push_back(s);
    }
    *duplicate = new SoundBuffer(s);
    return DS_OK;
}

void DirectSound::MixInto(int32_t* accumulator, uint32_t frames) {
    SoundMixState& mix = *state_->mix;
    std::lock_guard<std::mutex> lock(mix.mutex);
    for (SoundBufferState* b : mix.buffers) {
        if (b->voice.playing) MixVoices(&b->voice, 1, accumulator, frames, kMixRate);
    }
}

HRESULT DirectSoundCreate(const void* device, DirectSound** sound, void*) {
    if (sound == nullptr) return DSERR_INVALIDPARAM;
    *sound = nullptr;
    if (device != nullptr) return DSERR_NODRIVER;
    auto* ds = new DirectSound;
    ds->state_->source = AddAudioSource(
        [ds](int32_t* acc, size_t frames) { ds->MixInto(acc, static_cast<uint32_t>(frames)); });
    *sound = ds;
    return DS_OK;
}

}  // namespace platform
