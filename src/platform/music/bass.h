#pragma once
// The module and stream player in the shape of the BASS library (version 2 calling forms).
// Tracker modules play through libxmp; WAV, Ogg Vorbis and MP3 files stream through our WAV
// reader, Tremor and libmpg123. Everything mixes into the one audio device.
#include <cstdint>

namespace platform::bass {

using DWORD = uint32_t;
using QWORD = uint64_t;
using BOOL = int;
using HMUSIC = DWORD;
using HSTREAM = DWORD;

enum : DWORD {
    BASS_SAMPLE_LOOP = 4,
    BASS_MUSIC_LOOP = 4,
    BASS_MUSIC_RAMP = 0x200,
};
enum : DWORD {
    BASS_CONFIG_BUFFER = 0,
    BASS_CONFIG_GVOL_SAMPLE = 4,
    BASS_CONFIG_GVOL_STREAM = 5,
    BASS_CONFIG_GVOL_MUSIC = 6,
};
enum : DWORD {
    BASS_ACTIVE_STOPPED = 0,
    BASS_ACTIVE_PLAYING = 1,
    BASS_ACTIVE_STALLED = 2,
    BASS_ACTIVE_PAUSED = 3
};

BOOL BASS_Init(int device, DWORD frequency, DWORD flags, void* window, const void* classId);
BOOL BASS_Free();
BOOL BASS_Stop();
BOOL BASS_Start();
BOOL BASS_SetVolume(DWORD volume);
BOOL BASS_MusicSetAmplify(HMUSIC music, DWORD amplify);
DWORD BASS_SetConfig(DWORD option, DWORD value);
BOOL BASS_ChannelStop(DWORD handle);
BOOL BASS_ChannelPause(DWORD handle);
BOOL BASS_ChannelResume(DWORD handle);
// volume 0..100 or -1 (unchanged); pan -100..100 or -101 (unchanged); frequency -1 or 0 unchanged.
BOOL BASS_ChannelSetAttributes(DWORD handle, int frequency, int volume, int pan);
BOOL BASS_ChannelSetPosition(DWORD handle, QWORD position);
DWORD BASS_ChannelIsActive(DWORD handle);
HMUSIC BASS_MusicLoad(BOOL memory, const void* file, DWORD offset, DWORD length, DWORD flags,
                      DWORD frequency);
BOOL BASS_MusicPlay(HMUSIC music);
// position: order in the low word, row in the high word.
BOOL BASS_MusicPlayEx(HMUSIC music, DWORD position, int flags, BOOL reset);
BOOL BASS_MusicFree(HMUSIC music);
HSTREAM BASS_StreamCreateFile(BOOL memory, const void* file, DWORD offset, DWORD length, DWORD flags);
BOOL BASS_StreamFree(HSTREAM stream);
BOOL BASS_StreamPlay(HSTREAM stream, BOOL flush, DWORD flags);

}  // namespace platform::bass
