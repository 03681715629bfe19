/*
 * Turns a tour's snapshots into PNG files: a full-size picture of each, and one sheet of
 * thumbnails in rows of six. Both writers keep the given order and build names with FileName, so a
 * label on the sheet is also the name of the full-size picture. Both read a frame row by row and
 * rely on it holding a whole window of pixels.
 */
#include "gallery/screens_sheet.h"

#include <cstdio>
#include <filesystem>

#include "canvas.h"
#include "engine/imagelib/ImageLib.h"
#include "glyphs.h"

namespace kandrel::test {

namespace {

constexpr int kThumbScale = 4;
constexpr int kThumbWidth = kWindowWidth / kThumbScale;
constexpr int kThumbHeight = kWindowHeight / kThumbScale;
constexpr int kColumns = 6;
constexpr int kGap = 10;
constexpr int kLabelHeight = 16;
constexpr int kLabelPixels = 11;
constexpr uint32_t kBackground = 0x3A3F38;
constexpr uint32_t kLabelColour = 0xF3E3BE;
constexpr uint32_t kOpaque = 0xFF000000u;

// The number counts from 1 and keeps the files in tour order when sorted by name: index 0 with
// "logos" gives "01_logos.png".
std::string FileName(size_t index, const std::string& state) {
    char number[8];
    std::snprintf(number, sizeof number, "%02zu_", index + 1);
    return number + state + ".png";
}

// The frame's colour at a window pixel, as the sheet's canvas takes it.
contentgen::Rgba Pixel(const ScreenSnapshot& shot, int x, int y) {
    return contentgen::Hex(shot.frame[static_cast<size_t>(y) * kWindowWidth + x] & ~kOpaque);
}

}  // namespace

bool WriteScreenPictures(const std::vector<ScreenSnapshot>& shots, const std::string& folder) {
    // Pictures of an earlier tour would stand beside this one's.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    bool written = true;
    for (size_t i = 0; i < shots.size(); ++i) {
        std::unique_ptr<ImageLib::Image> image = ImageLib::NewImage(kWindowWidth, kWindowHeight);
        // The top byte is forced to full alpha; a frame with zeros there would otherwise be saved
        // as transparent.
        for (size_t p = 0; p < image->PixelCount(); ++p) image->bits[p] = shots[i].frame[p] | kOpaque;
        // The save stands first: with written on the left, one failure would skip every later
        // picture.
        written = ImageLib::SavePngFile(folder + "/" + FileName(i, shots[i].name), *image) && written;
    }
    return written;
}

bool WriteScreensSheet(const std::vector<ScreenSnapshot>& shots, const std::string& path) {
    // Rounds up so that a part-filled last row gets its space: 36 snapshots give 41 / 6 = 6 rows,
    // 37 give 42 / 6 = 7.
    const int rows = static_cast<int>((shots.size() + kColumns - 1) / kColumns);
    const int cell_width = kThumbWidth + kGap, cell_height = kThumbHeight + kLabelHeight + kGap;
    contentgen::Canvas sheet(kGap + kColumns * cell_width, kGap + rows * cell_height);
    sheet.Fill([](float, float) { return -1.0f; }, contentgen::Hex(kBackground));
    contentgen::GlyphRenderer labels("DejaVu Sans", kLabelPixels);
    for (size_t i = 0; i < shots.size(); ++i) {
        const int left = kGap + static_cast<int>(i % kColumns) * cell_width;
        const int top = kGap + static_cast<int>(i / kColumns) * cell_height;
        labels.DrawText(sheet, left, top + kLabelPixels, FileName(i, shots[i].name),
                        contentgen::Hex(kLabelColour));
        // Takes the top left pixel of each 4 by 4 block without averaging: thumbnail pixel (1, 2)
        // comes from window pixel (4, 8).
        for (int y = 0; y < kThumbHeight; ++y)
            for (int x = 0; x < kThumbWidth; ++x)
                sheet.at(left + x, top + kLabelHeight + y) =
                    Pixel(shots[i], x * kThumbScale, y * kThumbScale);
    }
    const std::unique_ptr<ImageLib::Image> image = sheet.ToImage();
    return image && ImageLib::SavePngFile(path, *image);
}

}  // namespace kandrel::test
