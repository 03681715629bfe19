/*
 * Reads and writes PNG files through libpng. ReadPngFile and SavePngFile own the library's
 * structures and the state records, while Decode and Encode make the calls that can fail. The
 * library moves bytes through ReadBytes and WriteBytes, which find their record by the pointer
 * registered with it. An error goes through OnError back to the setjmp in Decode or Encode, which
 * returns false so that the caller can clean up. A saved picture is gathered in memory first, so a
 * failed encode never touches the file.
 */
#include <png.h>

#include <csetjmp>
#include <vector>

#include "engine/imagelib/ByteSource.h"
#include "engine/imagelib/ImageLib.h"
#include "platform/system/debug.h"
#include "platform/system/file.h"

namespace ImageLib {

namespace {

// libpng unwinds with longjmp: the functions that hold a recovery point keep no objects with
// destructors in their own frame; everything that must outlive an error lives in these records.
struct PngRead {
    ByteSource in;
    std::unique_ptr<Image> image;
    std::vector<png_bytep> rows;
};

struct PngWrite {
    std::string bytes;
    std::vector<png_const_bytep> rows;
};

void OnError(png_structp png, png_const_charp message) {
    // The string must be destroyed before the jump on the next line, which would skip its
    // destructor.
    platform::DebugOutput(std::string("PNG: ") + message + "\n");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}  // libpng carries on; nothing to act on

void ReadBytes(png_structp png, png_bytep out, size_t count) {
    auto* state = static_cast<PngRead*>(png_get_io_ptr(png));
    // A short read is fatal, so a cut PNG gives no picture at all.
    if (state->in.Read(out, count) != count) png_error(png, "file ends early");
}

void WriteBytes(png_structp png, png_bytep data, size_t count) {
    auto* state = static_cast<PngWrite*>(png_get_io_ptr(png));
    state->bytes.append(reinterpret_cast<const char*>(data), count);
}

void FlushBytes(png_structp) {}

bool Decode(png_structp png, png_infop info, PngRead& state) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &state, ReadBytes);
    // Makes the library itself refuse oversized headers; NewImageToFill then applies the limit on
    // total pixels.
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_read_info(png, info);
    // Every colour type, depth and interlace method comes out as 8-bit B, G, R, A.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // The library writes this many bytes into each row, so any other size would overrun or leave
    // gaps in rows of width * 4 bytes.
    if (png_get_rowbytes(png, info) != size_t{width} * 4) png_error(png, "unexpected row layout");
    state.image = NewImageToFill(width, height);
    if (!state.image) png_error(png, "image too large");
    state.rows.resize(height);
    // png_read_image takes pointers to all rows at once because an interlaced picture revisits
    // them in several passes.
    for (png_uint_32 y = 0; y < height; ++y) state.rows[y] = reinterpret_cast<png_bytep>(state.image->Row(y));
    png_read_image(png, state.rows.data());
    // Reads on to the closing chunk, so damage after the pixels also fails the load.
    png_read_end(png, nullptr);
    return true;
}

bool Encode(png_structp png, png_infop info, const Image& image, PngRows rows, PngWrite& state) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &state, WriteBytes, FlushBytes);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color_8 significant{};
    significant.red = significant.green = significant.blue = significant.alpha = 8;
    png_set_sBIT(png, info, &significant);
    if (rows == PngRows::Unfiltered) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    // Image words lie in memory as blue, green, red, alpha, while the file stores red first. This
    // must be set before the first row is written.
    png_set_bgr(png);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(image.Row(y)));
    png_write_end(png, info);
    return true;
}

}  // namespace

std::unique_ptr<Image> ReadPngFile(const std::string& path) {
    PngRead state;
    if (!state.in.Open(path)) return nullptr;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!png) return nullptr;
    png_infop info = png_create_info_struct(png);
    // Without an info structure Decode is skipped, and the read structure is still destroyed
    // below.
    const bool ok = info && Decode(png, info, state);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!ok) return nullptr;
    // The explicit move is needed because image is a member of state, not a local variable.
    return std::move(state.image);
}

bool SavePngFile(const std::string& path, const Image& image, PngRows rows) {
    if (!image.bits || image.width <= 0 || image.height <= 0) return false;
    PngWrite state;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    const bool ok = info && Encode(png, info, image, rows, state);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return ok && platform::WriteFileAtomically(path, state.bytes);
}

}  // namespace ImageLib
