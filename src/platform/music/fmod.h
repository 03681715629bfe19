/*
 * Declares a C-style sound interface built on opaque sample and song handles and integer channels.
 * A sample is loaded or allocated, played on a channel, and steered through the channel number
 * that FSOUND_PlaySound returns. Songs skip channels and are controlled by their own handle. Most
 * signed char results are 1 for success and 0 for failure.
 */
#pragma once
// Samples, channels and songs in the shape of the FMOD library. Samples load from WAV, Ogg
// Vorbis and MP3 files into memory; songs are tracker modules played through libxmp.
#include <cstdint>

namespace platform::fmod {

// Opaque to callers: create and release these only through the functions below.
struct FSOUND_SAMPLE;
struct FSOUND_STREAM;
struct FMUSIC_MODULE;

// Bit flags, combined with | into a sample's mode.
enum : unsigned {
    FSOUND_LOOP_OFF = 0x1,
    FSOUND_LOOP_NORMAL = 0x2,
    FSOUND_LOOP_BIDI = 0x4,
    FSOUND_8BITS = 0x8,
    FSOUND_16BITS = 0x10,
    FSOUND_MONO = 0x20,
    FSOUND_STEREO = 0x40,
    FSOUND_UNSIGNED = 0x80,
    FSOUND_SIGNED = 0x100,
};
// Asks FSOUND_PlaySound to pick a channel; it equals that function's failure result, so check the
// result before reusing it as a channel.
constexpr int FSOUND_FREE = -1;

signed char FSOUND_SetBufferSize(int milliseconds);
signed char FSOUND_SetHWND(void* window);
signed char FSOUND_Init(int mixRate, int maxChannels, unsigned flags);
void FSOUND_Close();
FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* name, unsigned mode, int memoryLength);
// length is in frames, unlike the byte counts of FSOUND_Sample_Lock.
FSOUND_SAMPLE* FSOUND_Sample_Alloc(int index, int length, unsigned mode, int frequency, int volume, int pan,
                                   int priority);
// Also silences every channel playing the sample; null is ignored.
void FSOUND_Sample_Free(FSOUND_SAMPLE* sample);
// offset and length in bytes.
signed char FSOUND_Sample_Lock(FSOUND_SAMPLE* sample, int offset, int length, void** part1, void** part2,
                               unsigned* length1, unsigned* length2);
// Has nothing to write back, as the lock hands out the sample's own memory.
signed char FSOUND_Sample_Unlock(FSOUND_SAMPLE* sample, void* part1, void* part2, unsigned length1,
                                 unsigned length2);
// In samples.
signed char FSOUND_Sample_SetLoopPoints(FSOUND_SAMPLE* sample, int loopStart, int loopEnd);
// In frames; 0 for null.
unsigned FSOUND_Sample_GetLength(FSOUND_SAMPLE* sample);
signed char FSOUND_Sample_GetDefaults(FSOUND_SAMPLE* sample, int* frequency, int* volume, int* pan,
                                      int* priority);
unsigned FSOUND_Sample_GetMode(FSOUND_SAMPLE* sample);
// Returns the channel, or -1 for a null or empty sample or a negative channel other than
// FSOUND_FREE.
int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample);
signed char FSOUND_StopSound(int channel);
signed char FSOUND_SetVolume(int channel, int volume);  // 0..255
signed char FSOUND_SetPaused(int channel, signed char paused);
signed char FSOUND_SetLoopMode(int channel, unsigned loopMode);
signed char FSOUND_IsPlaying(int channel);
FSOUND_STREAM* FSOUND_Stream_OpenFile(const char* name, unsigned mode, int memoryLength);
signed char FSOUND_Stream_Close(FSOUND_STREAM* stream);
int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream);
FMUSIC_MODULE* FMUSIC_LoadSong(const char* name);
// The handle is invalid afterwards; a null or unlisted one gives 0.
signed char FMUSIC_FreeSong(FMUSIC_MODULE* song);
signed char FMUSIC_PlaySong(FMUSIC_MODULE* song);
signed char FMUSIC_StopSong(FMUSIC_MODULE* song);
// Takes a loop mode: FSOUND_LOOP_OFF plays the song once, anything else repeats it.
signed char FMUSIC_SetLooping(FMUSIC_MODULE* song, unsigned char looping);
// Negative orders are ignored, yet still return 1 for a valid song.
signed char FMUSIC_SetOrder(FMUSIC_MODULE* song, int order);
signed char FMUSIC_SetPaused(FMUSIC_MODULE* song, signed char paused);
signed char FMUSIC_SetMasterVolume(FMUSIC_MODULE* song, int volume);  // 0..256
signed char FMUSIC_IsPlaying(FMUSIC_MODULE* song);

}  // namespace platform::fmod
