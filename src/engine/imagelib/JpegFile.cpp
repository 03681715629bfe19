/*
 * Reads and writes JPEG files through libjpeg. For reading, ReadJpegFile sets up the error and
 * source records and Decode drives the library, which calls back into FillInput and SkipInput for
 * bytes and stores rows in the image. For saving, Encode compresses into memory, and SaveJpegFile
 * writes the file only after that has succeeded. A fatal library error runs ErrorExit, which jumps
 * to the setjmp at the top of Decode or Encode; these then return false, and their callers release
 * the library's state.
 */
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstdlib>
#include <vector>

#include "engine/imagelib/ByteSource.h"
#include "engine/imagelib/ImageLib.h"
#include "platform/system/debug.h"
#include "platform/system/file.h"

namespace ImageLib {

namespace {

// libjpeg's error exit jumps back to the recovery point; as with PNG, the frames holding one keep
// nothing with a destructor, and what must survive an error lives in these records.
struct JpegErrors {
    // Must stay the first member: ErrorExit casts the library's jpeg_error_mgr pointer back to the
    // whole record.
    jpeg_error_mgr manager;
    jmp_buf recovery;
};

struct JpegSource {
    // First for the same reason, as FillInput casts cinfo->src back to JpegSource.
    jpeg_source_mgr manager;
    ByteSource* in;
    // Kept in the record because the library goes on reading these bytes after FillInput has
    // returned.
    JOCTET endMarker[2];
};

struct JpegRead {
    ByteSource in;
    std::unique_ptr<Image> image;
};

struct JpegWrite {
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<JSAMPLE> row;
};

void OutputMessage(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    // The temporary strings are gone by the end of this statement, before ErrorExit jumps.
    platform::DebugOutput(std::string("JPEG: ") + text + "\n");
}

void ErrorExit(j_common_ptr cinfo) {
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->recovery, 1);
}

jpeg_error_mgr* InstallErrors(JpegErrors& errors) {
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = ErrorExit;
    errors.manager.output_message = OutputMessage;
    return &errors.manager;
}

// Nothing to prepare: the source record starts zeroed, so the library finds no bytes and calls
// FillInput first.
void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
    if (src->in->Fill()) {
        src->manager.next_input_byte = src->in->Data();
        src->manager.bytes_in_buffer = src->in->Available();
        // The whole window is handed over at once and marked consumed, so the next call refills
        // it. The pointer stays good until then, because the library asks again only when it has
        // used up these bytes.
        src->in->Consume(src->in->Available());
    } else {
        // A cut file decodes as far as it goes; the library fills the rest.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->endMarker[0] = 0xFF;
        src->endMarker[1] = JPEG_EOI;
        src->manager.next_input_byte = src->endMarker;
        src->manager.bytes_in_buffer = 2;
    }
    return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count) {
    auto* src = &cinfo->src[0];
    if (count <= 0) return;
    // A skip may span several windows: with 100 bytes left and 250 to skip, 100 are dropped, the
    // window is refilled and 150 remain. Past the end of the file the two marker bytes keep the
    // count falling, so the loop ends.
    while (count > static_cast<long>(src->bytes_in_buffer)) {
        count -= static_cast<long>(src->bytes_in_buffer);
        FillInput(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<size_t>(count);
}

bool Decode(jpeg_decompress_struct& cinfo, JpegErrors& errors, JpegSource& source, JpegRead& state) {
    // Must come before the first library call, since an error without a recovery point set would
    // jump nowhere valid.
    if (setjmp(errors.recovery)) return false;
    jpeg_create_decompress(&cinfo);
    source.manager.init_source = InitSource;
    source.manager.fill_input_buffer = FillInput;
    source.manager.skip_input_data = SkipInput;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = TermSource;
    source.in = &state.in;
    cinfo.src = &source.manager;
    jpeg_read_header(&cinfo, TRUE);
    // Tested before jpeg_start_decompress, which allocates working memory according to the
    // picture's size.
    if (!ImageSizeAllowed(cinfo.image_width, cinfo.image_height)) return false;
    // Grey and colour pictures decode straight into our pixel order with an opaque alpha byte.
    const bool direct = cinfo.out_color_space == JCS_RGB || cinfo.out_color_space == JCS_GRAYSCALE;
    if (direct) cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    const int components = cinfo.output_components;
    // Rows are written straight into the image, so a pixel must take exactly four bytes.
    if (direct && components != 4) return false;
    state.image = NewImageToFill(cinfo.output_width, cinfo.output_height);
    if (!state.image) return false;
    // The line comes from the library's own pool and is released with cinfo, even after an error
    // jump.
    JSAMPARRAY line = direct ? nullptr
                             : (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                          cinfo.output_width * components, 1);
    // jpeg_read_scanlines advances output_scanline, which is what ends this loop.
    while (cinfo.output_scanline < cinfo.output_height) {
        uint32_t* out = state.image->Row(static_cast<int>(cinfo.output_scanline));
        if (direct) {
            JSAMPROW row = reinterpret_cast<JSAMPROW>(out);
            jpeg_read_scanlines(&cinfo, &row, 1);
            continue;
        }
        jpeg_read_scanlines(&cinfo, line, 1);
        const JSAMPLE* p = line[0];
        for (JDIMENSION x = 0; x < cinfo.output_width; ++x, p += components) {
            const uint32_t r = p[0];
            const uint32_t g = components >= 3 ? p[1] : r;
            const uint32_t b = components >= 3 ? p[2] : r;
            out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

bool Encode(jpeg_compress_struct& cinfo, JpegErrors& errors, const Image& image, JpegWrite& state) {
    if (setjmp(errors.recovery)) return false;
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &state.buffer, &state.size);
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that has to be set first, and the quality
    // afterwards.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 80, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // The row lives in state because a jump out of this function would skip the destructor of a
    // local vector.
    state.row.resize(static_cast<size_t>(image.width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint32_t* in = image.Row(static_cast<int>(cinfo.next_scanline));
        JSAMPLE* out = state.row.data();
        // Alpha is dropped; the three colour bytes go out as red, green, blue.
        for (int x = 0; x < image.width; ++x) {
            *out++ = static_cast<JSAMPLE>(in[x] >> 16);
            *out++ = static_cast<JSAMPLE>(in[x] >> 8);
            *out++ = static_cast<JSAMPLE>(in[x]);
        }
        JSAMPROW row = state.row.data();
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

}  // namespace

std::unique_ptr<Image> ReadJpegFile(const std::string& path) {
    JpegRead state;
    if (!state.in.Open(path)) return nullptr;
    jpeg_decompress_struct cinfo{};
    JpegErrors errors{};
    JpegSource source{};
    cinfo.err = InstallErrors(errors);
    const bool ok = Decode(cinfo, errors, source, state);
    // Needed on success and failure alike. cinfo started zeroed, so this also holds when creation
    // itself failed.
    jpeg_destroy_decompress(&cinfo);
    if (!ok) return nullptr;
    // image is a member, not a local variable, so it would not be moved without the explicit call.
    return std::move(state.image);
}

bool SaveJpegFile(const std::string& path, const Image& image) {
    if (!image.bits || image.width <= 0 || image.height <= 0) return false;
    JpegWrite state;
    jpeg_compress_struct cinfo{};
    JpegErrors errors{};
    cinfo.err = InstallErrors(errors);
    const bool ok = Encode(cinfo, errors, image, state);
    jpeg_destroy_compress(&cinfo);
    std::string bytes;
    if (ok) bytes.assign(reinterpret_cast<const char*>(state.buffer), state.size);
    // jpeg_mem_dest allocates with malloc, so the buffer is released with free, after its bytes
    // have been copied.
    std::free(state.buffer);
    return ok && platform::WriteFileAtomically(path, bytes);
}

}  // namespace ImageLib
