/*
 * Lays out labelled pictures and font samples in rows on one sheet and saves it as a PNG. AddImage
 * and AddFont only queue entries; Write loads or renders them in that order. It works in two
 * passes, because the sheet's height is known only once every picture has been placed.
 */
#include "contact_sheet.h"

#include <algorithm>

#include "canvas.h"
#include "engine/fonts/ImageFont.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "glyphs.h"
#include "palette.h"

namespace contentgen {

namespace {
constexpr int kSheetWidth = 2000;
constexpr int kMaxThumb = 240;  // larger pictures are shown shrunk, small ones doubled
constexpr int kLabelHeight = 14;
constexpr int kGap = 10;

// A checkerboard behind each picture shows its transparency.
void Checker(Canvas& c, int x, int y, int w, int h) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const bool dark = ((i / 8) + (j / 8)) & 1;
            c.Blend(x + i, y + j, dark ? Hex(0xC8C8C8) : Hex(0xE8E8E8), 1.0f);
        }
}
}  // namespace

constexpr const char* kSample = "Gather 3 Flowers! Grandma's garden: 0123456789";

// The sample drawn in the panels' text colour over the sheet's own background colour.
std::unique_ptr<ImageLib::Image> FontSample(const std::string& description) {
    Plinth::ImageFont font(nullptr, description);
    const int w = font.TextWidth(kSample) + 8, h = font.GetHeight() + 8;
    // The 8 pixels are a margin of 4 on each side, so a size of 8 or less means the font measured
    // nothing and there is no sample to show.
    if (w <= 8 || h <= 8) return nullptr;
    Plinth::MemoryImage dest;
    dest.Allocate(w, h);
    Plinth::Graphics g(&dest);
    g.SetColor(Plinth::Color(0xFF3A3F38u));
    g.FillRect(0, 0, w, h);
    g.SetFont(&font);
    g.SetColor(Plinth::Color(0xFFFFF6DCu));
    g.DrawText(kSample, 4, 4 + font.GetAscent());
    auto out = ImageLib::NewImage(size_t(w), size_t(h));
    if (!out) return out;
    const uint32_t* px = dest.GetPixels();
    // Forces every pixel opaque, so the checkerboard does not show through the sample.
    for (size_t i = 0; i < out->PixelCount(); ++i) out->bits[i] = px[i] | 0xFF000000u;
    return out;
}

void ContactSheet::AddImage(const std::string& label, const std::string& file) {
    entries_.push_back({label, file, false});
}

void ContactSheet::AddFont(const std::string& label, const std::string& description) {
    entries_.push_back({label, description, true});
}

bool ContactSheet::Write(const std::string& path) const {
    GlyphRenderer labels("DejaVu Sans", 10);
    struct Placed {
        std::unique_ptr<ImageLib::Image> image;
        int x, y, w, h;
        std::string label;
    };
    std::vector<Placed> placed;
    int x = kGap, y = kGap, rowHeight = 0;
    for (const Entry& e : entries_) {
        auto image = e.font ? FontSample(e.file) : ImageLib::ReadPngFile(e.file);
        if (!image) continue;
        // The longer side decides: 480 pixels give 0.5, 160 give 1.5, and 120 or fewer reach the
        // cap of 2. Font samples keep their real size.
        const float scale =
            e.font ? 1.0f : std::min(2.0f, float(kMaxThumb) / float(std::max(image->width, image->height)));
        // At least one pixel is kept, since a 1000 by 2 strip scales by 0.24 and its height would
        // truncate to 0.
        const int w = std::max(1, int(image->width * scale)), h = std::max(1, int(image->height * scale));
        // Label width is estimated at 6 pixels a character, so a long label under a small picture
        // widens the box and keeps clear of the next one.
        const int labelWidth = int(e.label.size()) * 6 + 4;
        const int boxWidth = std::max(w, labelWidth);
        // A box that would pass the right margin starts a new row, below the tallest box of the
        // current one.
        if (x + boxWidth > kSheetWidth - kGap) {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        placed.push_back({std::move(image), x, y, w, h, e.label});
        x += boxWidth + kGap;
        rowHeight = std::max(rowHeight, h + kLabelHeight + 2);
    }
    const int height = y + rowHeight + kGap;
    Canvas sheet(kSheetWidth, height);
    // A constant distance of -1 is inside everywhere, so this covers the whole sheet.
    sheet.Fill([](float, float) { return -1.0f; }, Hex(0x3A3F38));
    for (const Placed& p : placed) {
        Checker(sheet, p.x, p.y + kLabelHeight, p.w, p.h);
        // Nearest-neighbour shrinking keeps thin paths and cels visible.
        for (int j = 0; j < p.h; ++j)
            for (int i = 0; i < p.w; ++i) {
                // Maps back to the source by integer division: at half size column 3 reads source
                // column 6, at double size column 1. As i stays below p.w, the result stays inside
                // the picture.
                const int sx = i * p.image->width / p.w, sy = j * p.image->height / p.h;
                const uint32_t v = p.image->Row(sy)[sx];
                sheet.Blend(
                    p.x + i, p.y + kLabelHeight + j,
                    Rgba{((v >> 16) & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f, (v & 0xFF) / 255.0f, 1.0f},
                    (v >> 24) / 255.0f);
            }
        labels.DrawText(sheet, p.x, p.y + 10, p.label, Hex(0xF3E3BE));
    }
    auto image = sheet.ToImage();
    return image && ImageLib::SavePngFile(path, *image);
}

}  // namespace contentgen
