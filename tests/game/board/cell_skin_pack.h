#pragma once
// A small skin for the board's pictures: every image a cell skin and the back board read, as
// tiny PNGs in a temporary folder, loaded through the framework's own skin and resource manager.
#include <cstdint>
#include <string>
#include <vector>

#include "../../engine/fonts/font_test_util.h"
#include "framework/plinth/ResourceManager.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "support/test_env.h"

namespace kandrel::test {

// Flower pictures are 6 x 6: the corners are clear, (1, 0) is just under half opaque and (2, 0)
// just over, the rest opaque in the kind's colour.
inline uint32_t FlowerColour(int kind, int state) {
    const uint32_t rgb = state == 2   ? 0x404040u + static_cast<uint32_t>(kind)
                         : state == 1 ? 0xC0C000u + static_cast<uint32_t>(kind * 20)
                                      : (static_cast<uint32_t>(40 + kind * 30) << 16) |
                                            (static_cast<uint32_t>(200 - kind * 20) << 8) |
                                            static_cast<uint32_t>(30 + kind * 25);
    return 0xFF000000u | rgb;
}

inline std::vector<uint32_t> FlowerPixels(uint32_t colour) {
    std::vector<uint32_t> pixels(36, colour);
    pixels[0] = pixels[5] = pixels[30] = pixels[35] = 0;
    pixels[1] = (colour & 0xFFFFFFu) | 0x7F000000u;
    pixels[2] = (colour & 0xFFFFFFu) | 0x80000000u;
    return pixels;
}

// A clear 6 x 6 picture with a 2 x 2 mark at (2, 2).
inline std::vector<uint32_t> MarkPixels(uint32_t colour) {
    std::vector<uint32_t> pixels(36, 0);
    pixels[14] = pixels[15] = pixels[20] = pixels[21] = colour;
    return pixels;
}

constexpr uint32_t kWeed = 0xFF00A000, kWeb = 0xFFE0E0E0, kIce = 0xFFA0E0FF, kButterfly = 0xFFFF80C0;
constexpr uint32_t kGrass = 0xFF30C030;
// Back-board looks n = 0 .. 3: the border's opaque core is 0xFF1000n0, its shadow half opaque.
inline uint32_t BorderCore(int look) { return 0xFF100000u | static_cast<uint32_t>(look << 4); }
inline uint32_t Centre(int look) { return 0xFF806000u | static_cast<uint32_t>(look << 4); }

class CellSkinPack {
public:
    // Size sets: "small" (cells 6 x 6, gaps 1 x 1) and "big" (50 x 40, gaps 2 x 4); flower set
    // "garden". Without `with_butterfly` the size sets lack their butterfly picture.
    explicit CellSkinPack(bool with_butterfly = true) : dir_(MakeTempDir("cellskin")) {
        std::string manifest = "<ResourceManifest><Resources id=\"Common\">";
        const auto image = [&](const std::string& id, int w, int h, const std::vector<uint32_t>& pixels) {
            const std::string file = "i" + std::to_string(count_++) + ".png";
            fonttest::WritePng(dir_, file, w, h, pixels);
            manifest += "<Image id=\"" + id + "\" path=\"" + dir_ + "/" + file + "\"/>";
        };
        for (int kind = 0; kind < 8; ++kind) {
            for (int state = 0; state < 3; ++state) {
                static const char* const names[] = {"normal", "ill", "dead"};
                image("root/cell_skin/garden/cell_type_" + std::to_string(kind + 1) + "/" + names[state], 6,
                      6, FlowerPixels(FlowerColour(kind, state)));
            }
        }
        image("root/cell_skin/cell_type_grass", 6, 6, std::vector<uint32_t>(36, kGrass));
        for (const std::string set : {"small", "big"}) {
            const std::string s = "root/cell_skin/" + set;
            image(s + "/selection_up", 6, 3, std::vector<uint32_t>(18, 0xFFFFFF00u));
            image(s + "/selection_down", 6, 3, std::vector<uint32_t>(18, 0xFFFFFF01u));
            image(s + "/cut/selection_up", 6, 3, std::vector<uint32_t>(18, 0xFFFF0000u));
            image(s + "/cut/selection_down", 6, 3, std::vector<uint32_t>(18, 0xFFFF0001u));
            image(s + "/weed", 6, 6, MarkPixels(kWeed));
            image(s + "/web", 6, 6, MarkPixels(kWeb));
            image(s + "/ice", 6, 6, MarkPixels(kIce));
            if (with_butterfly) image(s + "/butterfly", 6, 6, MarkPixels(kButterfly));
        }
        for (int look = 0; look < 4; ++look) {
            // 16 x 16: a clear edge, a half-opaque shadow ring, an opaque core of 10 x 10.
            std::vector<uint32_t> border(256, 0);
            for (int y = 1; y < 15; ++y) {
                for (int x = 1; x < 15; ++x) {
                    const bool core = x >= 3 && x < 13 && y >= 3 && y < 13;
                    border[static_cast<size_t>(y * 16 + x)] = core ? BorderCore(look) : 0x80000000u;
                }
            }
            image("root/border_and_shadow_" + std::to_string(look), 16, 16, border);
            image("root/center_" + std::to_string(look), 6, 6, std::vector<uint32_t>(36, Centre(look)));
        }
        manifest += "</Resources></ResourceManifest>";
        zelvo::plinth::set_resources_file(fonttest::WriteFile(dir_, "resources.xml", manifest));
        zelvo::plinth::set_skin_file(fonttest::WriteFile(
            dir_, "skin.xml",
            "<root><cell_skin>\n"
            " <small><cell dimensions=\"6 6\" offset=\"1 1\"/><selection_up offset=\"0 -2\"/>"
            "<selection_down offset=\"0,4\"/></small>\n"
            " <big><cell dimensions=\"50 40\" offset=\"2 4\"/></big>\n"
            "</cell_skin></root>\n"));
        zelvo::plinth::set_texts_file(dir_ + "/none.xml");
        zelvo::plinth::create_skin_and_load(&resources_, "Common");
    }

    zelvo::plinth::Skin& skin() const { return *zelvo::plinth::skin(); }
    Plinth::Image* image(const std::string& id) const { return skin().image(id).GetImage(); }

private:
    std::string dir_;
    int count_ = 0;
    zelvo::plinth::ResourceManager resources_{nullptr};
};

}  // namespace kandrel::test
