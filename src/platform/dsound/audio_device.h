#pragma once
// The one audio output: S16 stereo at 44100 Hz. Producers (the sound buffers and the music
// players) register a mixing source; the device pulls from all of them. The SDL device is opened
// lazily, the first time a source asks for it. The headless backend opens no device: tests
// render by calling RenderAudio.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace platform {

enum class AudioBackend { Sdl, Headless };
void SetAudioBackend(AudioBackend backend);
AudioBackend GetAudioBackend();

// Adds frames (stereo pairs) into the accumulator. Runs on the device's thread.
using AudioSource = std::function<void(int32_t* accumulator, size_t frames)>;
int AddAudioSource(AudioSource source);
// After it returns, the source is never called again. Removing the last source closes the
// device (waiting for an open under way), as CloseAudioDevice does.
void RemoveAudioSource(int id);

// Starts opening the SDL device when the backend is Sdl and it is not open yet, without waiting
// for it. False when it cannot open (a failed open is not retried until CloseAudioDevice).
bool EnsureAudioDevice();
// Whether the device is open, once an open under way has finished.
bool IsAudioDeviceOpen();
// Closes the device (and SDL's audio subsystem); the next EnsureAudioDevice reopens it.
void CloseAudioDevice();

// Mixes every source into out (frames stereo pairs) with the wave volume as final gain.
void RenderAudio(int16_t* out, size_t frames);

// The system wave-out volume, 0..65535, applied as the final gain.
void SetWaveOutVolume(uint32_t value);
uint32_t GetWaveOutVolume();

}  // namespace platform
