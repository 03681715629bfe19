#pragma once
// The framework skin the board-mechanics tests run under: the floating-points font (white
// glyphs "+0123456789", 3 x 5 pixels each, ascent 4) and the comb scale, loaded through the
// framework's own skin and resource manager from a temporary folder.
#include <string>
#include <vector>

#include "../../engine/fonts/font_test_util.h"
#include "framework/plinth/ResourceManager.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "support/test_env.h"

namespace kandrel::test {

class TestSkinPack {
public:
    static constexpr const char* kGlyphs = "+0123456789";
    static constexpr int kGlyphWidth = 3;
    static constexpr int kGlyphHeight = 5;

    TestSkinPack() : dir_(MakeTempDir("testskin")) {
        const int count = static_cast<int>(std::string(kGlyphs).size());
        fonttest::WritePng(
            dir_, "glyphs.png", count * kGlyphWidth, kGlyphHeight,
            std::vector<uint32_t>(static_cast<size_t>(count * kGlyphWidth * kGlyphHeight), 0xFFFFFFFFu));
        std::string widths = "2 4";
        for (const char* g = kGlyphs; *g; ++g)
            widths += std::string(" ") + *g + " " + std::to_string(kGlyphWidth);
        fonttest::WriteFile(dir_, "widths.txt", widths);
        zelvo::plinth::set_resources_file(fonttest::WriteFile(
            dir_, "resources.xml",
            "<ResourceManifest><Resources id=\"Common\"><Font id=\"root/float_points/font\" path=\"" + dir_ +
                "/widths.txt\" image=\"" + dir_ + "/glyphs.png\"/></Resources></ResourceManifest>"));
        zelvo::plinth::set_skin_file(
            fonttest::WriteFile(dir_, "skin.xml", "<root><combs scale=\"0.5\"/></root>"));
        zelvo::plinth::set_texts_file(dir_ + "/none.xml");
        zelvo::plinth::create_skin_and_load(&resources_, "Common");
    }

private:
    std::string dir_;
    zelvo::plinth::ResourceManager resources_{nullptr};
};

}  // namespace kandrel::test
