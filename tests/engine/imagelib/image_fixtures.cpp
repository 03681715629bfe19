/*
 * Builds PNG, JPEG, GIF and TGA files in memory for the image tests. PNG and JPEG go through
 * libpng and libjpeg, whose errors jump back into the encoder and leave it as a runtime_error. GIF
 * data passes through LzwEncode, then PackCodes, then BuildGif, and the caller must use one code
 * size throughout. The GIF and TGA builders write their fields unchecked, so tests can also make
 * files that readers should refuse.
 */
#include "engine/imagelib/image_fixtures.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <map>
#include <stdexcept>

#include "engine/imagelib/ImageLib.h"
#include "support/test_env.h"

namespace imagetest {

std::string WriteTempFile(const std::string& name, const std::string& bytes) {
    const std::string path = kandrel::test::MakeTempDir("img") + "/" + name;
    kandrel::test::WriteFileBytes(path, bytes);
    return path;
}

std::vector<uint32_t> PixelsOf(const ImageLib::Image& image) {
    return std::vector<uint32_t>(image.bits.get(), image.bits.get() + image.PixelCount());
}

namespace {
// The io pointer is the std::string that EncodePng registers with png_set_write_fn; libpng calls
// this for successive pieces of the file.
void AppendToString(png_structp png, png_bytep data, size_t n) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}
// Has to be supplied although it does nothing: given a null flush function, libpng may fall back
// to its own, which takes the io pointer for a FILE.
void NoFlush(png_structp) {}
}  // namespace

std::string EncodePng(const PngSpec& s) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by longjmp, so the jump target must be set before the calls below that
    // can fail.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("test PNG encoding failed");
    }
    png_set_write_fn(png, &out, AppendToString, NoFlush);
    png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colorType,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty()) {
        std::vector<png_color> colors;
        // Takes whole triples; one or two leftover bytes are dropped.
        for (size_t i = 0; i + 2 < s.palette.size(); i += 3)
            colors.push_back({s.palette[i], s.palette[i + 1], s.palette[i + 2]});
        png_set_PLTE(png, info, colors.data(), static_cast<int>(colors.size()));
    }
    // A PNG has one tRNS chunk, holding either alphas per palette entry or a single colour. If
    // both are set in the spec, the palette alphas win.
    if (!s.paletteAlpha.empty()) {
        png_set_tRNS(png, info, s.paletteAlpha.data(), static_cast<int>(s.paletteAlpha.size()), nullptr);
    } else if (s.colorKey) {
        png_color_16 key{};
        key.red = s.keyRed;
        key.green = s.keyGreen;
        key.blue = s.keyBlue;
        key.gray = s.keyGrey;
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    // These are pointers into the spec, not copies. png_write_image reads s.height of them, and a
    // full packed row from each, so the spec must hold that much.
    for (const auto& r : s.rows) rows.push_back(const_cast<png_bytep>(r.data()));
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> PackBits(const std::vector<int>& values, int bits) {
    // Rounds up to whole bytes: 21 values of 4 bits are 84 bits and take 11 bytes.
    std::vector<uint8_t> out((values.size() * bits + 7) / 8, 0);
    for (size_t i = 0; i < values.size(); ++i) {
        const size_t bit = i * bits;
        // With 4 bits, value 0 is shifted by 4 and value 1 by 0. This holds for widths that divide
        // 8, where no value crosses a byte, and for values that fit their width; larger ones would
        // spill into neighbours.
        out[bit / 8] |= static_cast<uint8_t>(values[i] << (8 - bits - bit % 8));
    }
    return out;
}

namespace {
struct JpegTestError {
    // Must stay the first member, because JpegTestExit casts the library's pointer to it back to
    // the whole struct.
    jpeg_error_mgr mgr;
    jmp_buf jump;
};
// libjpeg does not expect error_exit to return, and the default one ends the process; the jump
// goes back to EncodeJpeg instead.
void JpegTestExit(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegTestError*>(c->err)->jump, 1); }
}  // namespace

std::string EncodeJpeg(int width, int height, int components, const std::vector<uint8_t>& samples,
                       bool progressive) {
    jpeg_compress_struct c{};
    JpegTestError err{};
    // Fills in the default handlers, so the override of error_exit has to come after it.
    c.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegTestExit;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&c);
        std::free(buffer);
        throw std::runtime_error("test JPEG encoding failed");
    }
    jpeg_create_compress(&c);
    // The library allocates and grows this buffer with malloc, and the caller has to free it.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = width;
    c.image_height = height;
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    // Derives its settings from in_color_space, so that is set first. Quality and progression
    // follow, since the defaults would overwrite them.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    // jpeg_write_scanlines advances next_scanline, which both ends the loop and selects the row.
    while (c.next_scanline < c.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(samples.data() + static_cast<size_t>(c.next_scanline) * width * components);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // Pointer and size are final once jpeg_finish_compress has run; the bytes are copied before
    // the buffer is freed.
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

// Extends the current string while the dictionary knows it and emits its code when it does not.
// For m = 2, the indexes 0 0 0 0 give clear 4, then 0, 6, 0 and end 5: the first pair becomes
// entry 6, which then covers the next two.
Codes LzwEncode(const std::vector<uint8_t>& indexes, int m, bool deferredClear) {
    const int clear = 1 << m;
    Codes out;
    // Maps a prefix code and the index after it to the code of the longer string.
    std::map<std::pair<int, int>, int> dict;
    int width = m + 1;
    // Skips the clear code and the end code, which is clear + 1.
    int next = clear + 2;
    bool full = false;
    out.push_back({clear, width});
    if (indexes.empty()) {
        out.push_back({clear + 1, width});
        return out;
    }
    int current = indexes[0];
    for (size_t i = 1; i < indexes.size(); ++i) {
        const int k = indexes[i];
        auto it = dict.find({current, k});
        if (it != dict.end()) {
            current = it->second;
            continue;
        }
        out.push_back({current, width});
        if (!full) {
            dict[{current, k}] = next++;
            // A decoder defines each entry one code later than the encoder, so the width grows one
            // entry late. For m = 2, defining entry 7 keeps three bits, and defining entry 8 makes
            // next 9 and the width 4.
            if (next > (1 << width) && width < 12) ++width;
            // Entry 4095 has just been defined, the last that fits 12 bits.
            if (next == 4096) {
                if (deferredClear) {
                    // Lookups go on with the frozen dictionary and codes stay 12 bits wide.
                    full = true;
                } else {
                    // The clear code still has the old width; the reset applies to the codes after
                    // it.
                    out.push_back({clear, width});
                    dict.clear();
                    width = m + 1;
                    next = clear + 2;
                }
            }
        }
        current = k;
    }
    // The loop emits a string only on a mismatch, so the last one is still pending here.
    out.push_back({current, width});
    out.push_back({clear + 1, width});
    return out;
}

std::string PackCodes(const Codes& codes) {
    std::string bytes;
    uint32_t acc = 0;
    int n = 0;
    for (const auto& [code, width] : codes) {
        // At most 7 bits are left over from before, so a 12-bit code fits easily. Codes 4, 0 and 6
        // of three bits give 0x184: byte 0x84 goes out and one bit stays.
        acc |= static_cast<uint32_t>(code) << n;
        n += width;
        while (n >= 8) {
            bytes += static_cast<char>(acc & 0xFF);
            acc >>= 8;
            n -= 8;
        }
    }
    if (n > 0) bytes += static_cast<char>(acc & 0xFF);
    std::string out;
    // A sub-block's length is a single byte, so 600 bytes become blocks of 255, 255 and 90.
    for (size_t i = 0; i < bytes.size(); i += 255) {
        const size_t len = std::min<size_t>(255, bytes.size() - i);
        out += static_cast<char>(len);
        out += bytes.substr(i, len);
    }
    out += '\0';
    return out;
}

namespace {
void U16(std::string& s, int v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
// The GIF size field n stands for 2 << n colours: 24 bytes are eight colours and give 2. Other
// sizes round up, and a reader would then take the bytes after the table for colours.
int TableBits(size_t bytes) {
    int bits = 0;
    while ((size_t{2} << bits) * 3 < bytes) ++bits;
    return bits;
}
}  // namespace

std::string BuildGif(const GifSpec& s) {
    std::string out = "GIF89a";
    U16(out, s.width);
    U16(out, s.height);
    out += static_cast<char>(s.globalTable.empty() ? 0 : 0x80 | TableBits(s.globalTable.size()));
    out += '\0';
    out += '\0';
    out.append(s.globalTable.begin(), s.globalTable.end());
    if (s.comment) {
        // Zero bytes are appended as single characters, because appending a literal stops at its
        // first zero.
        out += "!\xFE";
        out += "\x05hello";
        out += '\0';
        out += "!\xFF\x0BNETSCAPE2.0\x03\x01";
        out += '\0';
        out += '\0';
        out += '\0';
    }
    if (s.transparent >= 0) {
        out += "!\xF9\x04";
        // The low bit says that the transparent index is valid; the two zeros after it are the
        // delay.
        out += '\x01';
        out += '\0';
        out += '\0';
        out += static_cast<char>(s.transparent);
        out += '\0';
    }
    out += ',';
    U16(out, 0);
    U16(out, 0);
    U16(out, s.width);
    U16(out, s.height);
    int flags = s.interlaced ? 0x40 : 0;
    if (!s.localTable.empty()) flags |= 0x80 | TableBits(s.localTable.size());
    out += static_cast<char>(flags);
    out.append(s.localTable.begin(), s.localTable.end());
    out += static_cast<char>(s.minCodeSize);
    out += s.data;
    out += ';';
    return out;
}

std::vector<int> InterlacedRows(int height) {
    std::vector<int> rows;
    // First row and row distance of the four interlace passes; height 5 gives 0, 4, 2, 1, 3.
    const int start[4] = {0, 4, 2, 1};
    const int step[4] = {8, 8, 4, 2};
    for (int p = 0; p < 4; ++p)
        for (int y = start[p]; y < height; y += step[p]) rows.push_back(y);
    return rows;
}

std::string BuildTga(int width, int height, int bitsPerPixel, int descriptor, const std::string& pixels) {
    // The zero fill also means no id text and no colour map, so the pixels start right after the
    // header.
    std::string out(18, '\0');
    out[2] = 2;  // uncompressed true colour
    out[12] = static_cast<char>(width & 0xFF);
    out[13] = static_cast<char>(width >> 8);
    out[14] = static_cast<char>(height & 0xFF);
    out[15] = static_cast<char>(height >> 8);
    out[16] = static_cast<char>(bitsPerPixel);
    out[17] = static_cast<char>(descriptor);
    return out + pixels;
}

std::string PixelBytes(const std::vector<uint32_t>& pixels) {
    std::string out;
    // Lowest byte first: 0x80112233 becomes 33 22 11 80, the blue, green, red, alpha order of TGA.
    for (uint32_t p : pixels)
        for (int i = 0; i < 4; ++i) out += static_cast<char>((p >> (8 * i)) & 0xFF);
    return out;
}

}  // namespace imagetest
