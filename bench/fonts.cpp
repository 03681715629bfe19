// Text drawing with a two-layer image font and a system font, and palette conversion of a
// 512 x 512 image.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_display.h"
#include "case_failures.h"
#include "engine/fonts/ImageFont.h"
#include "engine/fonts/SysFont.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/imagelib/ImageLib.h"

namespace {

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 12;
constexpr int kGlyphs = 95;  // the printable ASCII characters

// A glyph sheet with soft edges and a description: a main layer and a shadow layer under it.
std::string WriteFont() {
    const auto dir = std::filesystem::temp_directory_path() / "kandrel_bench_fonts";
    std::filesystem::create_directories(dir);
    auto sheet = ImageLib::NewImage(kGlyphWidth * kGlyphs, kGlyphHeight);
    for (int y = 0; y < kGlyphHeight; ++y)
        for (int x = 0; x < kGlyphWidth * kGlyphs; ++x) {
            const int gx = x % kGlyphWidth;
            const uint32_t alpha =
                (gx == 0 || gx == kGlyphWidth - 1) ? 0 : ((x * 37 + y * 11) % 3 == 0 ? 128 : 255);
            sheet->Row(y)[x] = alpha << 24 | 0xFFFFFF;
        }
    ImageLib::SavePngFile((dir / "sheet.png").string(), *sheet);
    std::string chars, rects, widths;
    for (int i = 0; i < kGlyphs; ++i) {
        const char c = char(32 + i);
        // Quotes go inside the other kind; a backslash is escaped.
        if (c == '\'')
            chars += "\"'\" ";
        else if (c == '"')
            chars += "'\"' ";
        else if (c == '\\')
            chars += "'\\\\' ";
        else
            chars += "'" + std::string(1, c) + "' ";
        rects += "(" + std::to_string(i * kGlyphWidth) + " 0 " + std::to_string(kGlyphWidth) + " " +
                 std::to_string(kGlyphHeight) + ") ";
        widths += std::to_string(kGlyphWidth - 1) + " ";
    }
    std::ofstream out(dir / "font.txt");
    out << "SetDefaultPointSize 12;\nCreateLayer Main;\nLayerSetImage Main 'sheet.png';\n"
        << "LayerSetImageMap Main (" << chars << ") (" << rects << ");\n"
        << "LayerSetCharWidths Main (" << chars << ") (" << widths << ");\n"
        << "LayerSetAscent Main 10;\nCreateLayerFrom Shadow Main;\nLayerSetBaseOrder Shadow -1;\n"
        << "LayerSetOffset Shadow (1 1);\nLayerSetColorMult Shadow (0 0 0 0.5);\n";
    return (dir / "font.txt").string();
}

std::string Line(int length) {
    std::string text;
    for (int i = 0; i < length; ++i) text += char(33 + (i * 7) % 94);
    return text;
}

// 1000 characters in 20 lines of 50, each character in both layers.
void BM_ImageFontTwoLayers1000Glyphs(benchmark::State& state) {
    static const std::string file = WriteFont();
    Plinth::ImageFont font(nullptr, file);
    if (!font.IsLoaded()) FailCase(state, font.GetFontData()->mErrorText);
    Plinth::MemoryImage dest;
    dest.Allocate(800, 600);
    Plinth::Graphics g(&dest);
    g.SetFont(&font);
    g.SetColor(Plinth::Color(255, 220, 120));
    const std::string line = Line(50);
    for (auto _ : state) {
        for (int row = 0; row < 20; ++row) g.DrawText(line, 10, 20 + row * 14);
        benchmark::DoNotOptimize(dest.PeekPixels());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ImageFontTwoLayers1000Glyphs)->Unit(benchmark::kMicrosecond);

// The system font draws only onto display surfaces: the screen of a 32-bit headless display.
void BM_SysFont1000Glyphs(benchmark::State& state) {
    Plinth::SysFont font(nullptr, "SansSerif", 10);
    const auto display = OpenBenchDisplay(32, 800, 600);
    Plinth::Graphics g(display->ScreenImage());
    g.SetFont(&font);
    const std::string line = Line(50);
    for (auto _ : state) {
        for (int row = 0; row < 20; ++row) g.DrawText(line, 10, 20 + row * 14);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SysFont1000Glyphs)->Unit(benchmark::kMicrosecond);

// 512 x 512 pixels of 200 colours into a palette image; the pixels are set again each round,
// which the second benchmark measures alone.
std::vector<uint32_t> PalettePixels() {
    std::vector<uint32_t> pixels(512 * 512);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | uint32_t((i * 2654435761u) % 200) * 0x010305u;
    return pixels;
}

void BM_PaletteConversion512(benchmark::State& state) {
    const std::vector<uint32_t> pixels = PalettePixels();
    Plinth::MemoryImage image;
    for (auto _ : state) {
        image.SetPixels(pixels.data(), 512, 512, false);
        benchmark::DoNotOptimize(image.ConvertToPalette());
    }
}
BENCHMARK(BM_PaletteConversion512)->Unit(benchmark::kMicrosecond);

void BM_SetPixels512(benchmark::State& state) {
    const std::vector<uint32_t> pixels = PalettePixels();
    Plinth::MemoryImage image;
    for (auto _ : state) {
        image.SetPixels(pixels.data(), 512, 512, false);
        benchmark::DoNotOptimize(image.PeekPixels());
    }
}
BENCHMARK(BM_SetPixels512)->Unit(benchmark::kMicrosecond);

}  // namespace
