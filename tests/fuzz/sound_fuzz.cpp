// Sound effect files through the sound manager's loaders on the headless audio device. The first
// byte picks the loader (modulo 3: WAV, AU, Ogg Vorbis); the rest is the file.
#include <memory>

#include "engine/audio/DSoundManager.h"
#include "fuzz/fuzz_target.h"
#include "platform/dsound/audio_device.h"

KANDREL_FUZZ_TARGET(sound) {
    if (size < 1) return 0;
    static int window;
    static const std::unique_ptr<Plinth::DSoundManager> manager = [] {
        platform::SetAudioBackend(platform::AudioBackend::Headless);
        Plinth::DSoundManager::SetAppDataFolder(kandrel::fuzz::ScratchFolder() + "/appdata/");
        return std::make_unique<Plinth::DSoundManager>(&window, false);
    }();
    static const char* const kExtensions[] = {".wav", ".au", ".ogg"};
    const int format = data[0] % 3;
    const std::string path = kandrel::fuzz::WriteInputFile(data + 1, size - 1, kExtensions[format]);
    switch (format) {
        case 0: manager->LoadWavFile(1, path); break;
        case 1: manager->LoadAuFile(1, path); break;
        default: manager->LoadOggFile(1, path); break;
    }
    manager->ReleaseSound(1);
    return 0;
}
