// Decoding a 1024 x 768 PNG and JPEG through ImageLib beside a plain loop over the same library.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <jpeglib.h>
#include <vector>

#include "case_failures.h"
#include "engine/imagelib/ImageLib.h"

namespace {

// Times decoding one generated picture four ways: through ImageLib and through direct libpng or
// libjpeg calls, for PNG and JPEG. The first case to run builds the picture and saves both files
// to the temporary folder, and later cases reuse them. Each iteration opens and decodes its file
// anew, so file reading and memory allocation count in the time. All cases report pixels as items,
// which makes their rates comparable.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

struct Files {
    ~Files() {
        std::filesystem::remove(png);
        std::filesystem::remove(jpeg);
    }
    std::string png;
    std::string jpeg;
};

// A picture with smooth areas and fine detail, so that both coders do real work.
const Files& TestFiles() {
    static const Files files = [] {
        auto image = ImageLib::NewImage(kWidth, kHeight);
        uint32_t seed = 1;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // The fixed seed gives the same picture on every run; the unsigned product wraps
                // modulo 2^32.
                seed = seed * 1103515245u + 12345u;
                const uint32_t noise = (seed >> 16) & 15;
                // The mask wraps bright sums instead of spilling into the next channel: at x =
                // 1023 with noise 15, 255 + 15 = 270 becomes 14.
                const uint32_t r = (x / 4 + noise) & 0xFF;
                const uint32_t g = (y / 3 + noise) & 0xFF;
                const uint32_t b = ((x ^ y) & 0x3F) + 96;
                image->Row(y)[x] = 0xFF000000u | r << 16 | g << 8 | b;
            }
        }
        const std::string dir = std::filesystem::temp_directory_path().string();
        Files f{dir + "/kandrel_bench_decode.png", dir + "/kandrel_bench_decode.jpg"};
        if (!ImageLib::SavePngFile(f.png, *image) || !ImageLib::SaveJpegFile(f.jpeg, *image)) std::abort();
        return f;
    }();
    return files;
}

void ReadPngFile(benchmark::State& state) {
    // Called ahead of the timed loop, so making the files is not measured.
    const std::string path = TestFiles().png;
    for (auto _ : state) {
        auto image = ImageLib::ReadPngFile(path);
        if (!image) FailCase(state, "read failed");
        benchmark::DoNotOptimize(image->bits.get());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void PlainLibpng(benchmark::State& state) {
    const std::string path = TestFiles().png;
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // With no error handler given above, libpng reports a fatal error by jumping back here.
        if (setjmp(png_jmpbuf(png))) std::abort();
        png_init_io(png, f);
        png_read_info(png, info);
        png_set_expand(png);
        // An image without alpha gets an opaque fourth byte; with the BGR order set next, 8-bit
        // pixels lie in memory as B, G, R, A.
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(png);
        // Must follow the transformations and precede the row size query, which then counts the
        // filler: 1024 pixels of 4 bytes make 4096.
        png_read_update_info(png, info);
        const size_t rowBytes = png_get_rowbytes(png, info);
        std::vector<uint8_t> pixels(rowBytes * kHeight);
        std::vector<png_bytep> rows(kHeight);
        for (int y = 0; y < kHeight; ++y) rows[y] = pixels.data() + y * rowBytes;
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void ReadJpegFile(benchmark::State& state) {
    const std::string path = TestFiles().jpeg;
    for (auto _ : state) {
        auto image = ImageLib::ReadJpegFile(path);
        if (!image) FailCase(state, "read failed");
        benchmark::DoNotOptimize(image->bits.get());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void PlainLibjpeg(benchmark::State& state) {
    const std::string path = TestFiles().jpeg;
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        jpeg_decompress_struct cinfo{};
        jpeg_error_mgr err{};
        // Set before the decompressor is created, since creating it can already report errors; the
        // standard handler ends the process on a fatal one.
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_stdio_src(&cinfo, f);
        jpeg_read_header(&cinfo, TRUE);
        jpeg_start_decompress(&cinfo);
        // The output size and component count are settled once decompression has started; three
        // components give 1024 * 3 = 3072 bytes.
        const size_t rowBytes = size_t{cinfo.output_width} * cinfo.output_components;
        std::vector<uint8_t> pixels(rowBytes * cinfo.output_height);
        // Reading advances output_scanline, so it both ends the loop and picks the next row's
        // place in the buffer.
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = pixels.data() + cinfo.output_scanline * rowBytes;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        std::fclose(f);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

BENCHMARK(ReadPngFile)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainLibpng)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadJpegFile)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainLibjpeg)->Unit(benchmark::kMillisecond);

}  // namespace
