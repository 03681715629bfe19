// Sound effects and music. The first byte picks the reader (modulo 7): the sound manager's WAV,
// AU and Ogg Vorbis loaders on the headless audio device, or a music track (module, streamed
// WAV, Ogg Vorbis, MP3); the rest is the file. A track that opens plays, looping, for a second.
#include <memory>
#include <vector>

#include "engine/audio/DSoundManager.h"
#include "fuzz/fuzz_target.h"
#include "platform/dsound/audio_device.h"
#include "platform/music/music_tracks.h"

namespace {

constexpr size_t kBlockFrames = 1024;
constexpr int kBlocks = 44;

template <typename Track>
void PlayFor(Track& track) {
    std::vector<int32_t> accumulator(kBlockFrames * 2);
    for (int i = 0; i < kBlocks && track.Playing(); ++i) track.Render(accumulator.data(), kBlockFrames);
}

Plinth::DSoundManager& Sounds() {
    static int window;
    static const std::unique_ptr<Plinth::DSoundManager> manager = [] {
        platform::SetAudioBackend(platform::AudioBackend::Headless);
        Plinth::DSoundManager::SetAppDataFolder(kandrel::fuzz::ScratchFolder() + "/appdata/");
        return std::make_unique<Plinth::DSoundManager>(&window, false);
    }();
    return *manager;
}

}  // namespace

KANDREL_FUZZ_TARGET(audio) {
    if (size < 1) return 0;
    static const char* const kExtensions[] = {".wav", ".au", ".ogg", ".mod", ".wav", ".ogg", ".mp3"};
    const int kind = data[0] % 7;
    const std::string path = kandrel::fuzz::WriteInputFile(data + 1, size - 1, kExtensions[kind]);
    switch (kind) {
        case 0: Sounds().LoadWavFile(1, path); break;
        case 1: Sounds().LoadAuFile(1, path); break;
        case 2: Sounds().LoadOggFile(1, path); break;
        case 3:
            if (auto module = platform::ModuleTrack::Load(path)) {
                module->Play(0, true);
                PlayFor(*module);
            }
            break;
        default:
            if (auto stream = platform::StreamTrack::Open(path)) {
                stream->Play(true, true);
                PlayFor(*stream);
            }
            break;
    }
    Sounds().ReleaseSound(1);
    return 0;
}
