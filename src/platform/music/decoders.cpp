/*
 * Opens Ogg Vorbis, MP3 and WAV files behind one interface that delivers interleaved 16-bit
 * samples. OpenWith returns a decoder only when its Open succeeded, and the other methods depend
 * on that. Read counts in bytes of output, gives 0 at the end and a negative value on failure,
 * while lengths and seeks count in frames, one sample per channel.
 */
#include "platform/music/decoders.h"

#include <mpg123.h>
#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/dsound/wave_file.h"
#include "platform/system/file.h"

namespace platform {
namespace {

class OggDecoder : public PcmDecoder {
public:
    ~OggDecoder() override {
        if (open_) ov_clear(&vf_);  // closes the file too
    }
    bool Open(const std::string& path) {
        FILE* f = std::fopen(NativePath(path).c_str(), "rb");
        if (f == nullptr) return false;
        // After a failed ov_open the file still belongs to the caller; after success vf_ owns it.
        if (ov_open(f, &vf_, nullptr, 0) != 0) {
            std::fclose(f);
            return false;
        }
        // Set before the remaining checks, so the destructor still cleans up if one of them fails.
        open_ = true;
        vorbis_info* info = ov_info(&vf_, -1);
        if (info == nullptr || info->channels < 1) return false;
        channels_ = info->channels;
        rate_ = info->rate > 0 ? static_cast<uint32_t>(info->rate) : 0;
        return true;
    }
    int Channels() const override { return channels_; }
    uint32_t Rate() const override { return rate_; }
    int64_t TotalFrames() override { return ov_pcm_total(&vf_, -1); }
    // One call may return fewer bytes than asked without being at the end, so a caller has to
    // repeat it to fill a buffer.
    long Read(void* buffer, int bytes) override {
        int section = 0;
        return ov_read(&vf_, static_cast<char*>(buffer), bytes, &section);
    }
    bool SeekFrame(int64_t frame) override { return ov_pcm_seek(&vf_, frame) == 0; }

private:
    OggVorbis_File vf_{};
    bool open_ = false;
    int channels_ = 0;
    uint32_t rate_ = 0;
};

class Mp3Decoder : public PcmDecoder {
public:
    ~Mp3Decoder() override {
        if (mh_ != nullptr) mpg123_delete(mh_);
    }
    bool Open(const std::string& path) {
        static std::once_flag once;
        // mpg123 wants its global setup done once before the first handle, even if several threads
        // open files together.
        std::call_once(once, [] { mpg123_init(); });
        mh_ = mpg123_new(nullptr, nullptr);
        if (mh_ == nullptr) return false;
        mpg123_param(mh_, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        if (mpg123_open(mh_, NativePath(path).c_str()) != MPG123_OK) return false;
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        if (mpg123_getformat(mh_, &rate, &channels, &encoding) != MPG123_OK || rate <= 0) return false;
        // Keep this format for the whole file, as 16-bit samples.
        mpg123_format_none(mh_);
        if (mpg123_format(mh_, rate, channels, MPG123_ENC_SIGNED_16) != MPG123_OK) return false;
        channels_ = channels;
        rate_ = static_cast<uint32_t>(rate);
        return channels_ == 1 || channels_ == 2;
    }
    int Channels() const override { return channels_; }
    uint32_t Rate() const override { return rate_; }
    int64_t TotalFrames() override {
        // Scans the whole file so that the length is exact rather than an estimate; this costs
        // time on long files.
        mpg123_scan(mh_);
        return mpg123_length(mh_);
    }
    long Read(void* buffer, int bytes) override {
        size_t done = 0;
        const int r = mpg123_read(mh_, buffer, static_cast<size_t>(std::max(bytes, 0)), &done);
        // The end can be reported together with the last samples. Those are delivered first, and
        // the next call returns 0.
        if (r == MPG123_OK || r == MPG123_NEW_FORMAT || (r == MPG123_DONE && done > 0))
            return static_cast<long>(done);
        return r == MPG123_DONE ? 0 : -1;
    }
    bool SeekFrame(int64_t frame) override {
        return mpg123_seek(mh_, static_cast<off_t>(frame), SEEK_SET) >= 0;
    }

private:
    mpg123_handle* mh_ = nullptr;
    int channels_ = 0;
    uint32_t rate_ = 0;
};

class WavDecoder : public PcmDecoder {
public:
    bool Open(const std::string& path) {
        if (!file_.Open(path, FileAccess::Read, FileCreation::OpenExisting, false)) return false;
        if (ReadWavHeader(file_, header_) != WavStatus::Ok) return false;
        // Only layouts that Read can convert pass. These checks also keep blockAlign_ above zero,
        // which TotalFrames divides by.
        if ((header_.channels != 1 && header_.channels != 2) ||
            (header_.bitsPerSample != 8 && header_.bitsPerSample != 16) || header_.samplesPerSec == 0)
            return false;
        // Bytes per frame in the file: 2 channels of 16 bits give 4.
        blockAlign_ = header_.channels * header_.bitsPerSample / 8;
        return true;
    }
    int Channels() const override { return header_.channels; }
    uint32_t Rate() const override { return header_.samplesPerSec; }
    // An incomplete frame at the end is dropped: 10 bytes at 4 per frame count as 2 frames.
    int64_t TotalFrames() override { return header_.dataSize / blockAlign_; }
    long Read(void* buffer, int bytes) override {
        const int64_t framesLeft = TotalFrames() - frame_;
        // The buffer is measured in 16-bit output, whatever the file holds. For 8-bit mono, 4096
        // bytes ask for 2048 frames, which take 2048 bytes from the file and return 4096.
        int64_t frames = std::min<int64_t>(bytes / (2 * header_.channels), framesLeft);
        if (frames <= 0) return 0;
        const int64_t rawBytes = frames * blockAlign_;
        // frame_ is the only record of the position, so each read seeks from it and SeekFrame just
        // changes the number. After a failed read it has not moved.
        if (file_.Seek(header_.dataOffset + frame_ * blockAlign_, 0) < 0) return -1;
        auto* out = static_cast<uint8_t*>(buffer);
        if (header_.bitsPerSample == 16) {
            if (file_.Read(out, rawBytes) != rawBytes) return -1;
        } else {
            raw_.resize(static_cast<size_t>(rawBytes));
            if (file_.Read(raw_.data(), rawBytes) != rawBytes) return -1;
            auto* samples = static_cast<int16_t*>(buffer);
            // 8-bit WAV samples are unsigned with silence at 128: 128 becomes 0, 255 becomes 32512
            // and 0 becomes -32768.
            for (int64_t i = 0; i < rawBytes; ++i) samples[i] = static_cast<int16_t>((raw_[i] - 128) << 8);
        }
        frame_ += frames;
        return static_cast<long>(frames * 2 * header_.channels);
    }
    bool SeekFrame(int64_t frame) override {
        // The position just past the last frame is allowed, and the next Read then returns 0.
        if (frame < 0 || frame > TotalFrames()) return false;
        frame_ = frame;
        return true;
    }

private:
    NativeFile file_;
    WavHeader header_;
    int blockAlign_ = 2;
    int64_t frame_ = 0;
    std::vector<uint8_t> raw_;
};

// On failure the half-opened decoder is destroyed here, and its destructor releases whatever Open
// had acquired.
template <typename D>
std::unique_ptr<PcmDecoder> OpenWith(const std::string& path) {
    auto d = std::make_unique<D>();
    if (!d->Open(path)) return nullptr;
    return d;
}

}  // namespace

std::unique_ptr<PcmDecoder> OpenOggDecoder(const std::string& path) { return OpenWith<OggDecoder>(path); }
std::unique_ptr<PcmDecoder> OpenMp3Decoder(const std::string& path) { return OpenWith<Mp3Decoder>(path); }
std::unique_ptr<PcmDecoder> OpenWavDecoder(const std::string& path) { return OpenWith<WavDecoder>(path); }

// Goes by the name alone, ignoring case. A dot in a directory name does no harm: "a.b/song" yields
// "b/song", which matches nothing and gives null.
std::unique_ptr<PcmDecoder> OpenDecoderByExtension(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos) return nullptr;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "wav") return OpenWavDecoder(path);
    if (ext == "ogg") return OpenOggDecoder(path);
    if (ext == "mp3") return OpenMp3Decoder(path);
    return nullptr;
}

}  // namespace platform
