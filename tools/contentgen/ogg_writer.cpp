/*
 * Encodes mono 16-bit samples into a complete Ogg Vorbis file held in a string. Samples go through
 * the Vorbis analysis in small blocks, finished blocks become packets, and packets are gathered
 * into Ogg pages that are appended to the result. The three header packets must come before any
 * audio. The encoder's objects build on one another, so they are cleared in the reverse order of
 * their set-up.
 */
#include "ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace contentgen {

namespace {

constexpr float kQuality = 0.4f;
constexpr int kSerial = 0x4B44;  // fixed, so equal input gives equal bytes
constexpr int kBlock = 1024;

// A page only points into the stream's buffers, so its bytes are copied before the next call on
// the stream.
void Append(std::string& out, const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
}

}  // namespace

std::string OggVorbisFile(const std::vector<int16_t>& samples, int rate) {
    std::string out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, rate, kQuality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, kSerial);
    ogg_packet header, commentPacket, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    // Flushing here closes the header pages, so that audio starts on a fresh page, as Vorbis in
    // Ogg requires.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);

    size_t done = 0;
    bool ended = false;
    while (!ended) {
        // 2500 samples go in as 1024, 1024 and 452; the next count is 0 and ends the input.
        const size_t count = std::min<size_t>(kBlock, samples.size() - done);
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);  // the end of the stream
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            // Scales to the range the encoder expects: -32768 becomes -1.0 and 32767 just under
            // 1.0.
            for (size_t i = 0; i < count; ++i) buffer[0][i] = samples[done + i] / 32768.0f;
            vorbis_analysis_wrote(&dsp, int(count));
            done += count;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    Append(out, page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        // Stops the loop even if the last page has not come out yet; the flush below writes what
        // the stream still holds.
        if (count == 0) ended = true;
    }
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace contentgen
