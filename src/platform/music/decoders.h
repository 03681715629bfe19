#pragma once
// Decoders from files to 16-bit signed interleaved PCM: Ogg Vorbis (Tremor), MP3 (libmpg123) and
// WAV (our reader; 8-bit data is widened).
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class PcmDecoder {
public:
    virtual ~PcmDecoder() = default;
    virtual int Channels() const = 0;
    virtual uint32_t Rate() const = 0;
    // Length in frames; negative when unknown.
    virtual int64_t TotalFrames() = 0;
    // Up to bytes of 16-bit samples; 0 at the end, negative on error.
    virtual long Read(void* buffer, int bytes) = 0;
    virtual bool SeekFrame(int64_t frame) = 0;
};

// Null when the file is missing or not of the decoder's format.
std::unique_ptr<PcmDecoder> OpenOggDecoder(const std::string& path);
std::unique_ptr<PcmDecoder> OpenMp3Decoder(const std::string& path);
std::unique_ptr<PcmDecoder> OpenWavDecoder(const std::string& path);
// By the file's extension ("wav", "ogg", "mp3", any case); null for others.
std::unique_ptr<PcmDecoder> OpenDecoderByExtension(const std::string& path);

}  // namespace platform
