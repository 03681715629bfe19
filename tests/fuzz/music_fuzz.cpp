// Music files: tracker modules and streamed WAV, Ogg Vorbis or MP3. The first byte picks the kind
// (modulo 4: module, WAV, Ogg, MP3); the rest is the file. A track that opens is played, looping,
// for a second of output.
#include <vector>

#include "fuzz/fuzz_target.h"
#include "platform/music/music_tracks.h"

namespace {

constexpr size_t kBlockFrames = 1024;
constexpr int kBlocks = 44;

template <typename Track>
void PlayFor(Track& track) {
    std::vector<int32_t> accumulator(kBlockFrames * 2);
    for (int i = 0; i < kBlocks && track.Playing(); ++i) track.Render(accumulator.data(), kBlockFrames);
}

}  // namespace

KANDREL_FUZZ_TARGET(music) {
    if (size < 1) return 0;
    static const char* const kExtensions[] = {".mod", ".wav", ".ogg", ".mp3"};
    const int kind = data[0] % 4;
    const std::string path = kandrel::fuzz::WriteInputFile(data + 1, size - 1, kExtensions[kind]);
    if (kind == 0) {
        if (auto module = platform::ModuleTrack::Load(path)) {
            module->Play(0, true);
            PlayFor(*module);
        }
    } else if (auto stream = platform::StreamTrack::Open(path)) {
        stream->Play(true, true);
        PlayFor(*stream);
    }
    return 0;
}
