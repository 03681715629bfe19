#pragma once
// The framework skin the board-mechanics tests run under, loaded through the framework's own
// skin and resource manager from files written once per test program:
// - the cell skin "root/cell_skin/test" (flowers) and "root/cell_skin/test_size": cells of
//   40 x 30 with no gap, every flower a plain opaque picture of the cell's size, selection
//   pictures of 4 x 2;
// - the floating-points font (white glyphs "+0123456789", 3 x 5 pixels each, ascent 4);
// - the comb scale 0.5;
// - the butterflies' gold (6 x 4, offset (3, -2), flying to (700, 20)) and their path from
//   (0, 0) to (30, 0); the comb path from (0, 0) to (20, 10), the coins' from (0, 0) to (10, 10);
// - star animations "root/gold_star/t0" .. "t3" and "root/gather_effect/t0" .. "t3" (one 2 x 2
//   cel, 0.1 s) and the star path from (0, 0) to (4, 0).
#include <string>
#include <vector>

#include "../../engine/fonts/font_test_util.h"
#include "framework/plinth/ResourceManager.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "support/test_env.h"

namespace kandrel::test {

struct TestCellSkin {
    static constexpr const char* kFlowers = "test";
    static constexpr const char* kSizes = "test_size";
    static constexpr int kCellWidth = 40;
    static constexpr int kCellHeight = 30;
    static constexpr uint32_t kSelectionUp = 0xFFFF0000u;
    static constexpr uint32_t kSelectionDown = 0xFF0000FFu;
    // State 0 normal, 1 ill, 2 dead.
    static uint32_t FlowerColour(int kind, int state = 0) {
        return 0xFF000000u | static_cast<uint32_t>(0x101010 * (kind + 1)) |
               static_cast<uint32_t>(state * 0x400000);
    }
};

class TestSkinPack {
public:
    static constexpr const char* kGlyphs = "+0123456789";
    static constexpr int kGlyphWidth = 3;
    static constexpr int kGlyphHeight = 5;
    static constexpr uint32_t kGold = 0xFFFFD700u;
    static constexpr uint32_t kStar = 0xFFFFFF80u;

    TestSkinPack() {
        const Files& files = WrittenFiles();
        zelvo::plinth::set_resources_file(files.resources);
        zelvo::plinth::set_skin_file(files.skin);
        zelvo::plinth::set_texts_file(files.texts);
        zelvo::plinth::create_skin_and_load(&resources_, "Common");
    }
    // The skin stays installed without its pictures: what later reads it finds none rather than
    // this fixture's freed ones.
    ~TestSkinPack() { zelvo::plinth::create_skin(nullptr); }
    TestSkinPack(const TestSkinPack&) = delete;
    TestSkinPack& operator=(const TestSkinPack&) = delete;

private:
    struct Files {
        std::string resources, skin, texts;
    };

    static const Files& WrittenFiles() {
        static const Files files = [] {
            const std::string dir = MakeTempDir("testskin");
            std::string manifest = "<ResourceManifest><Resources id=\"Common\">";
            int count = 0;
            const auto image = [&](const std::string& id, int w, int h, uint32_t colour) {
                const std::string file = "i" + std::to_string(count++) + ".png";
                fonttest::WritePng(dir, file, w, h,
                                   std::vector<uint32_t>(static_cast<size_t>(w * h), colour));
                manifest += "<Image id=\"" + id + "\" path=\"" + dir + "/" + file + "\"/>";
            };
            const int cw = TestCellSkin::kCellWidth;
            const int ch = TestCellSkin::kCellHeight;
            for (int kind = 0; kind < 8; ++kind) {
                static const char* const states[] = {"normal", "ill", "dead"};
                for (int state = 0; state < 3; ++state) {
                    image(std::string("root/cell_skin/test/cell_type_") + std::to_string(kind + 1) + "/" +
                              states[state],
                          cw, ch, TestCellSkin::FlowerColour(kind, state));
                }
            }
            image("root/cell_skin/cell_type_grass", cw, ch, 0xFF30C030u);
            const std::string sizes = "root/cell_skin/test_size/";
            image(sizes + "selection_up", 4, 2, TestCellSkin::kSelectionUp);
            image(sizes + "selection_down", 4, 2, TestCellSkin::kSelectionDown);
            image(sizes + "cut/selection_up", 4, 2, 0xFFFF00FFu);
            image(sizes + "cut/selection_down", 4, 2, 0xFFFF00FEu);
            image(sizes + "weed", 2, 2, 0xFF00A000u);
            image(sizes + "web", 2, 2, 0xFFE0E0E0u);
            image(sizes + "ice", 2, 2, 0xFFA0E0FFu);
            image(sizes + "butterfly", 2, 2, 0xFFFF80C0u);
            image("root/butterfly/gold", 6, 4, kGold);
            // Paths: each drawn point's pixel value gives its place in the path.
            const auto path = [&](const std::string& id, int w, int h,
                                  const std::vector<std::pair<int, int>>& points) {
                std::vector<uint32_t> pixels(static_cast<size_t>(w * h), 0);
                for (size_t i = 0; i < points.size(); ++i) {
                    pixels[static_cast<size_t>(points[i].second * w + points[i].first)] =
                        0xFF000001u + static_cast<uint32_t>(i);
                }
                const std::string file = "p" + std::to_string(count++) + ".png";
                fonttest::WritePng(dir, file, w, h, pixels);
                manifest += "<Image id=\"" + id + "\" path=\"" + dir + "/" + file + "\"/>";
            };
            path("root/buyers/comb_path", 21, 11, {{0, 0}, {20, 10}});
            path("root/buyers/gold_path", 11, 11, {{0, 0}, {10, 10}});
            path("root/gathered_flowers_control/star_path", 5, 1, {{0, 0}, {4, 0}});
            // Star animations of one 2 x 2 cel each, playing for 0.1 s.
            for (int look = 0; look < 4; ++look) {
                image("root/gold_star/t" + std::to_string(look), 2, 2, kStar);
                image("root/gather_effect/t" + std::to_string(look), 2, 2, kStar);
            }
            path("root/butterfly/butterfly_path", 31, 1, {{0, 0}, {30, 0}});
            const int glyphs = static_cast<int>(std::string(kGlyphs).size());
            fonttest::WritePng(
                dir, "glyphs.png", glyphs * kGlyphWidth, kGlyphHeight,
                std::vector<uint32_t>(static_cast<size_t>(glyphs * kGlyphWidth * kGlyphHeight), 0xFFFFFFFFu));
            std::string widths = "2 4";
            for (const char* g = kGlyphs; *g; ++g)
                widths += std::string(" ") + *g + " " + std::to_string(kGlyphWidth);
            fonttest::WriteFile(dir, "widths.txt", widths);
            manifest += "<Font id=\"root/float_points/font\" path=\"" + dir + "/widths.txt\" image=\"" + dir +
                        "/glyphs.png\"/></Resources></ResourceManifest>";
            return Files{fonttest::WriteFile(dir, "resources.xml", manifest),
                         fonttest::WriteFile(dir, "skin.xml",
                                             "<root><cell_skin><test_size><cell dimensions=\"" +
                                                 std::to_string(cw) + " " + std::to_string(ch) +
                                                 "\" offset=\"0 0\"/><selection_up offset=\"-2 -12\"/>"
                                                 "<selection_down offset=\"-2 10\"/></test_size></cell_skin>"
                                                 "<combs scale=\"0.5\"/><butterfly><gold offset=\"3 -2\"/>"
                                                 "</butterfly><bouquets><gold_target position=\"700 20\"/>"
                                                 "</bouquets>" +
                                                 StarTimes() + "</root>"),
                         dir + "/none.xml"};
        }();
        return files;
    }

    static std::string StarTimes() {
        std::string xml = "<gold_star>";
        for (int look = 0; look < 4; ++look) xml += "<t" + std::to_string(look) + " play_time=\"0.1\"/>";
        xml += "</gold_star><gather_effect>";
        for (int look = 0; look < 4; ++look) xml += "<t" + std::to_string(look) + " play_time=\"0.1\"/>";
        return xml + "</gather_effect>";
    }

    zelvo::plinth::ResourceManager resources_{nullptr};
};

}  // namespace kandrel::test
