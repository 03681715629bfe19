#pragma once
// Sound object and buffers in the shape the engine expects of DirectSound: static PCM buffers
// with volume, pan, frequency and looping, mixed by our own mixer into the one audio device.
#include <cstdint>

#include "platform/system/dxresult.h"

namespace platform {

enum : uint32_t { DSSCL_NORMAL = 1, DSSCL_PRIORITY = 2, DSSCL_EXCLUSIVE = 3, DSSCL_WRITEPRIMARY = 4 };

enum : uint32_t {
    DSBCAPS_PRIMARYBUFFER = 0x1,
    DSBCAPS_STATIC = 0x2,
    DSBCAPS_LOCHARDWARE = 0x4,
    DSBCAPS_LOCSOFTWARE = 0x8,
    DSBCAPS_CTRL3D = 0x10,
    DSBCAPS_CTRLFREQUENCY = 0x20,
    DSBCAPS_CTRLPAN = 0x40,
    DSBCAPS_CTRLVOLUME = 0x80,
    DSBCAPS_CTRLPOSITIONNOTIFY = 0x100,
    DSBCAPS_STICKYFOCUS = 0x4000,
    DSBCAPS_GLOBALFOCUS = 0x8000,
};

enum : uint32_t { DSBPLAY_LOOPING = 0x1 };
enum : uint32_t { DSBSTATUS_PLAYING = 0x1, DSBSTATUS_BUFFERLOST = 0x2, DSBSTATUS_LOOPING = 0x4 };
enum : uint32_t { DSBLOCK_FROMWRITECURSOR = 0x1, DSBLOCK_ENTIREBUFFER = 0x2 };

constexpr int32_t DSBVOLUME_MIN = -10000;
constexpr int32_t DSBVOLUME_MAX = 0;
constexpr int32_t DSBPAN_LEFT = -10000;
constexpr int32_t DSBPAN_CENTER = 0;
constexpr int32_t DSBPAN_RIGHT = 10000;
constexpr uint32_t DSBFREQUENCY_ORIGINAL = 0;
constexpr uint32_t DSBFREQUENCY_MIN = 100;
constexpr uint32_t DSBFREQUENCY_MAX = 100000;
constexpr uint32_t DSBSIZE_MIN = 4;
constexpr uint32_t DSBSIZE_MAX = 0x0FFFFFFF;

constexpr uint16_t WAVE_FORMAT_PCM = 1;

struct WaveFormat {
    uint16_t formatTag = WAVE_FORMAT_PCM;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

struct SoundBufferDesc {
    uint32_t size = 20;  // kept for the callers' sake; not checked
    uint32_t flags = 0;
    uint32_t bufferBytes = 0;
    const WaveFormat* format = nullptr;  // null for the primary buffer
};

struct SoundBufferState;
class DirectSound;

// A reference-counted sound buffer. Secondary buffers hold 8-bit unsigned or 16-bit signed PCM,
// mono or stereo; duplicates share the sample data.
class SoundBuffer {
public:
    uint32_t AddRef();
    uint32_t Release();

    HRESULT GetFormat(WaveFormat* format) const;
    HRESULT SetFormat(const WaveFormat& format);  // primary buffer only
    HRESULT Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                 uint32_t* bytes2, uint32_t flags);
    HRESULT Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2);
    HRESULT Play(uint32_t reserved, uint32_t priority, uint32_t flags);
    HRESULT Stop();
    HRESULT SetCurrentPosition(uint32_t bytePosition);
    HRESULT GetCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor) const;
    HRESULT GetStatus(uint32_t* status) const;
    HRESULT SetVolume(int32_t volume);
    HRESULT GetVolume(int32_t* volume) const;
    HRESULT SetPan(int32_t pan);
    HRESULT GetPan(int32_t* pan) const;
    HRESULT SetFrequency(uint32_t frequency);
    HRESULT GetFrequency(uint32_t* frequency) const;

private:
    friend class DirectSound;
    explicit SoundBuffer(SoundBufferState* state);
    ~SoundBuffer();
    SoundBufferState* state_;
};

struct DirectSoundState;

// The sound object: creates and duplicates buffers and feeds the playing ones to the device.
class DirectSound {
public:
    uint32_t AddRef();
    uint32_t Release();

    HRESULT SetCooperativeLevel(void* window, uint32_t level);
    HRESULT CreateSoundBuffer(const SoundBufferDesc& desc, SoundBuffer** buffer);
    HRESULT DuplicateSoundBuffer(SoundBuffer* original, SoundBuffer** duplicate);

    // Mixes the playing buffers into a stereo accumulator at the device rate. The device calls this;
    // tests call it directly to run without a device.
    void MixInto(int32_t* accumulator, uint32_t frames);

private:
    friend HRESULT DirectSoundCreate(const void* device, DirectSound** sound, void* outer);
    friend class SoundBuffer;
    DirectSound();
    ~DirectSound();
    DirectSoundState* state_;
};

// Creates the sound object on the default device (device must be null). The audio device itself
// is opened lazily, when the first buffer plays.
HRESULT DirectSoundCreate(const void* device, DirectSound** sound, void* outer);

}  // namespace platform
