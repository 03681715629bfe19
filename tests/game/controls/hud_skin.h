#pragma once
// A skin for the HUD controls' tests: solid pictures and sprite sheets under chosen ids, the
// 3 x 5 block font of the board tests under chosen ids, the hint tooltips' frame and font, and
// the caller's skin and texts files,
// loaded through the framework's skin and resource manager from a temporary folder.
#include <cstdint>
#include <string>
#include <vector>

#include "../../engine/fonts/font_test_util.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/ResourceManager.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "support/test_env.h"

namespace kandrel::test {

// What the engine leaves of the skin image's top-left pixel drawn on a clear target.
inline uint32_t DrawnPixel(const std::string& id) {
    Plinth::MemoryImage target;
    target.Allocate(1, 1);
    Plinth::Graphics g(&target);
    g.DrawImageAt(zelvo::plinth::skin()->image(id).GetImage(), 0, 0);
    return target.GetPixels()[0];
}

class HudSkin {
public:
    static constexpr const char* kGlyphs = "+-0123456789";
    static constexpr int kGlyphWidth = 3;
    static constexpr int kGlyphHeight = 5;

    struct Picture {
        std::string id;
        int width;
        int height;
        uint32_t color;
        int cels = 1;  // a strip of cels left to right
    };

    HudSkin(std::vector<Picture> pictures, std::vector<std::string> fonts, const std::string& skin_xml,
            const std::string& texts_xml = "<root/>")
        : dir_(MakeTempDir("hudskin")) {
        pictures.push_back({"root/tooltips/tooltip", 6, 5, 0xFF202020u});
        fonts.push_back("root/tooltips/tooltip/font");
        const int count = static_cast<int>(std::string(kGlyphs).size());
        // Each glyph a white bar on top and its number (1 based) in binary down the middle column,
        // so that goldens tell the characters apart.
        std::vector<uint32_t> glyphs(static_cast<size_t>(count * kGlyphWidth * kGlyphHeight), 0);
        for (int g = 0; g < count; ++g) {
            for (int x = 0; x < kGlyphWidth; ++x)
                glyphs[static_cast<size_t>(g * kGlyphWidth + x)] = 0xFFFFFFFFu;
            for (int bit = 0; bit < kGlyphHeight - 1; ++bit)
                if ((g + 1) >> bit & 1)
                    glyphs[static_cast<size_t>((bit + 1) * count * kGlyphWidth + g * kGlyphWidth + 1)] =
                        0xFFFFFFFFu;
        }
        fonttest::WritePng(dir_, "glyphs.png", count * kGlyphWidth, kGlyphHeight, glyphs);
        std::string widths = "2 4";
        for (const char* g = kGlyphs; *g; ++g)
            widths += std::string(" ") + *g + " " + std::to_string(kGlyphWidth);
        fonttest::WriteFile(dir_, "widths.txt", widths);
        std::string manifest = "<ResourceManifest><Resources id=\"Hud\">";
        for (const std::string& font : fonts)
            manifest += "<Font id=\"" + font + "\" path=\"" + dir_ + "/widths.txt\" image=\"" + dir_ +
                        "/glyphs.png\"/>";
        int n = 0;
        for (const Picture& p : pictures) {
            const std::string file = "p" + std::to_string(n++) + ".png";
            fonttest::WritePng(
                dir_, file, p.width * p.cels, p.height,
                std::vector<uint32_t>(static_cast<size_t>(p.width * p.cels * p.height), p.color));
            manifest += "<Image id=\"" + p.id + "\" path=\"" + dir_ + "/" + file + "\" cols=\"" +
                        std::to_string(p.cels) + "\"/>";
        }
        manifest += "</Resources></ResourceManifest>";
        zelvo::plinth::set_resources_file(fonttest::WriteFile(dir_, "resources.xml", manifest));
        zelvo::plinth::set_skin_file(fonttest::WriteFile(dir_, "skin.xml", skin_xml));
        zelvo::plinth::set_texts_file(fonttest::WriteFile(dir_, "texts.xml", texts_xml));
        zelvo::plinth::create_skin_and_load(&resources_, "Hud");
    }
    // The skin stays installed without its pictures: what later reads it finds none rather than
    // this fixture's freed ones.
    ~HudSkin() { zelvo::plinth::create_skin(nullptr); }
    HudSkin(const HudSkin&) = delete;
    HudSkin& operator=(const HudSkin&) = delete;

private:
    std::string dir_;
    zelvo::plinth::ResourceManager resources_{nullptr};
};

}  // namespace kandrel::test
