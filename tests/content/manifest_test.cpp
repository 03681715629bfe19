// The pack through the engine's own readers: the manifest, every group, every image, font,
// sound and the music.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/DSoundManager.h"
#include "engine/fonts/ImageFont.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageSource.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Skin.h"
#include "pack.h"
#include "platform/music/decoders.h"
#include "platform/music/music_tracks.h"
#include "support/test_env.h"

namespace contenttest {
namespace {

// "Files" holds the pictures the game loads by file name; it is never loaded as a group.
constexpr const char* kGroups[] = {"Loading", "Common", "Files"};

class PackManifest : public PackSkin {
protected:
    // The game's own loading order: the loading screen's group, then everything else.
    void LoadAll() {
        ASSERT_NO_THROW(skin->load_resources("Loading")) << resources.ErrorText();
        ASSERT_NO_THROW(skin->load_resources("Common")) << resources.ErrorText();
        ASSERT_TRUE(resources.LoadGroup("Files")) << resources.ErrorText();
    }
};

TEST_F(PackManifest, EveryGroupLoadsAndEveryImageKeepsItsColours) {
    for (const char* group : kGroups) EXPECT_GT(resources.CountGroupResources(group), 0) << group;
    LoadAll();
    for (const auto& [id, res] : resources.Images()) {
        const auto& image = static_cast<const Plinth::ResourceManager::ImageRes&>(*res);
        // A palette would band the soft shading of the art.
        EXPECT_FALSE(image.mPalettize) << id << " lacks nopal=\"1\"";
        EXPECT_TRUE(res->mAttributes.count("nopal") && res->mAttributes.at("nopal") == "1") << id;
        EXPECT_NE(image.mImage.GetImage(), nullptr) << id;
    }
    // The loading screen draws before "Common" is there: its bar and font are in "Loading".
    EXPECT_EQ(resources.Images().at("root/loading/progress")->mGroup, "Loading");
    EXPECT_EQ(resources.Fonts().at("root/loading/font")->mGroup, "Loading");
    EXPECT_EQ(resources.Images().at("cursor/pointer")->mGroup, "Common");
    EXPECT_EQ(resources.Images().at("cursor/hand")->mGroup, "Common");
}

// Every font is an image font that draws: the system font would come out blank in memory images.
// Fonts made with an outline keep it dark under any text colour; the plain ones, for dark text on
// light paper, have none.
TEST_F(PackManifest, EveryFontDrawsItsTextWithADarkOutline) {
    LoadAll();
    std::set<std::string> checked;
    int plain = 0;
    for (const auto& [id, res] : resources.Fonts()) {
        const std::string kRef = "!ref:";
        const Plinth::ResourceManager::BaseRes* made = res.get();
        if (made->mPath.rfind(kRef, 0) == 0)
            made = resources.Fonts().at(made->mPath.substr(kRef.size())).get();
        const bool outlined = !made->mAttributes.count("outline") || made->mAttributes.at("outline") != "0";
        Plinth::Font* font = skin->font(id);
        auto* image = dynamic_cast<Plinth::ImageFont*>(font);
        ASSERT_NE(image, nullptr) << id;
        EXPECT_GT(font->GetHeight(), 8) << id;
        EXPECT_GT(font->GetAscent(), 0) << id;
        const int width = font->TextWidth("Gather 3 Flowers!");
        EXPECT_GT(width, 60) << id;
        EXPECT_GT(font->TextWidth("WW"), font->TextWidth("ii")) << id;

        Plinth::MemoryImage dest;
        dest.Allocate(width + 8, font->GetHeight() + 8);
        Plinth::Graphics g(&dest);
        g.SetFont(font);
        g.SetColor(Plinth::Color(255, 255, 255));
        g.DrawText("Gather 3 Flowers!", 4, 4 + font->GetAscent());
        int white = 0, dark = 0;
        const uint32_t* px = dest.GetPixels();
        for (int i = 0; i < dest.GetWidth() * dest.GetHeight(); ++i) {
            if ((px[i] >> 24) < 200) continue;
            if (((px[i] >> 16) & 0xFF) > 220 && ((px[i] >> 8) & 0xFF) > 220 && (px[i] & 0xFF) > 220) ++white;
            if (((px[i] >> 16) & 0xFF) < 80 && ((px[i] >> 8) & 0xFF) < 80) ++dark;
        }
        // The pixels drawn in a font's colour of its own ("r g b").
        const auto in_colour = [&](const std::string& colour) {
            int r = 0, gr = 0, b = 0;
            EXPECT_EQ(std::sscanf(colour.c_str(), "%d %d %d", &r, &gr, &b), 3) << id;
            const auto near = [](uint32_t channel, int want) {
                return std::abs(int(channel & 0xFF) - want) <= 8;
            };
            int count = 0;
            for (int i = 0; i < dest.GetWidth() * dest.GetHeight(); ++i)
                count +=
                    (px[i] >> 24) >= 200 && near(px[i] >> 16, r) && near(px[i] >> 8, gr) && near(px[i], b);
            return count;
        };
        // A font with a halo draws its outline in that colour, light around the text colour.
        const auto halo = made->mAttributes.find("halo");
        if (halo != made->mAttributes.end()) {
            EXPECT_TRUE(outlined) << id;
            EXPECT_GT(white, 30) << id << ": the glyphs take the text colour";
            EXPECT_GT(in_colour(halo->second), 30) << id << ": the outline takes the halo's colour";
            EXPECT_EQ(dark, 0) << id;
            checked.insert(id);
            continue;
        }
        // A font with ink of its own draws its letters in that colour whatever the text colour.
        const auto ink = made->mAttributes.find("ink");
        if (ink != made->mAttributes.end()) {
            const int inked = in_colour(ink->second);
            EXPECT_EQ(white, 0) << id;
            EXPECT_GT(inked, 30) << id << ": the glyphs take the font's ink";
            if (outlined) {
                EXPECT_GT(dark, 30) << id;
            }
            checked.insert(id);
            continue;
        }
        EXPECT_GT(white, 30) << id << ": the glyphs take the text colour";
        if (outlined) {
            EXPECT_GT(dark, 30) << id << ": the outline stays dark under any text colour";
        } else {
            EXPECT_EQ(dark, 0) << id;
            ++plain;
        }
        checked.insert(id);
    }
    EXPECT_GE(checked.size(), 5u);
    EXPECT_GT(plain, 0);
}

// What a load of the start's groups gives: every picture with its alpha analysis and cels, and a
// line of text drawn with every font.
struct Loaded {
    std::map<std::string, std::vector<uint32_t>> pictures;
    std::map<std::string, std::string> shapes;
    std::map<std::string, std::vector<uint32_t>> texts;
};

// The start's groups as the loading screen loads them, into a table of pictures of their own.
Loaded LoadTheStart(int readers) {
    Loaded out;
    Plinth::SharedImageTable table;
    Plinth::ImageSource::SetCurrent(&table);
    {
        zelvo::plinth::ResourceManager manager(nullptr);
        manager.SetImageReaders(readers);
        EXPECT_TRUE(manager.LoadManifest("xml/resource.xml")) << manager.ErrorText();
        for (const char* group : {"Loading", "Common"}) {
            manager.start_loading(group);
            int loaded = 0;
            while (manager.load_next()) ++loaded;
            EXPECT_EQ(loaded, manager.total_count()) << group;
        }
        for (const auto& [id, res] : manager.Images()) {
            Plinth::MemoryImage* image =
                static_cast<const Plinth::ResourceManager::ImageRes&>(*res).mImage.GetImage();
            if (!image) continue;
            const uint32_t* pixels = image->GetPixels();
            out.pictures[id].assign(pixels, pixels + size_t(image->GetWidth()) * image->GetHeight());
            out.shapes[id] = std::to_string(image->GetWidth()) + "x" + std::to_string(image->GetHeight()) +
                             " cels " + std::to_string(image->mCelColumns) + "x" +
                             std::to_string(image->mCelRows) +
                             (image->mHasTransparent ? " transparent" : "") +
                             (image->mHasTranslucent ? " translucent" : "");
        }
        for (const auto& [id, res] : manager.Fonts()) {
            Plinth::Font* font = manager.FindFont(id);
            if (!font) continue;
            Plinth::MemoryImage dest;
            dest.Allocate(font->TextWidth("Gather 3 Flowers!") + 8, font->GetHeight() + 8);
            dest.ClearPixels();
            Plinth::Graphics g(&dest);
            g.SetFont(font);
            g.SetColor(Plinth::Color(255, 240, 0));
            g.DrawText("Gather 3 Flowers!", 4, 4 + font->GetAscent());
            out.texts[id].assign(dest.GetPixels(),
                                 dest.GetPixels() + size_t(dest.GetWidth()) * dest.GetHeight());
        }
    }
    Plinth::ImageSource::SetCurrent(nullptr);
    return out;
}

TEST_F(PackManifest, FilesReadAheadLoadTheStartAsReadingEachInItsTurnDoes) {
    const Loaded inTurn = LoadTheStart(0);
    const Loaded ahead = LoadTheStart(4);
    EXPECT_GT(inTurn.pictures.size(), 250u);
    EXPECT_GT(inTurn.texts.size(), 30u);
    EXPECT_EQ(ahead.shapes, inTurn.shapes);
    for (const auto& [id, pixels] : inTurn.pictures)
        EXPECT_TRUE(ahead.pictures.count(id) && ahead.pictures.at(id) == pixels) << id;
    for (const auto& [id, pixels] : inTurn.texts)
        EXPECT_TRUE(ahead.texts.count(id) && ahead.texts.at(id) == pixels) << id;
}

// A font copied from another ("!ref:<id>") finds it loaded only in its own group or in
// "Loading", which is loaded first whether or not the loading screen shows.
TEST_F(PackManifest, EveryFontReferencePointsIntoItsOwnGroupOrLoading) {
    constexpr std::string_view kRef = "!ref:";
    int refs = 0;
    for (const auto& [id, res] : resources.Fonts()) {
        if (res->mPath.rfind(kRef, 0) != 0) continue;
        ++refs;
        const std::string target = res->mPath.substr(kRef.size());
        const auto found = resources.Fonts().find(target);
        ASSERT_NE(found, resources.Fonts().end()) << id << " refers to the unknown font " << target;
        const std::string& group = found->second->mGroup;
        EXPECT_TRUE(group == res->mGroup || group == "Loading")
            << id << " in " << res->mGroup << " refers to " << target << " in " << group;
    }
    EXPECT_GT(refs, 0);
}

TEST_F(PackManifest, EverySoundFileLoadsAndIsShortAndSoft) {
    int id = 0;
    for (const Required& r : ReadRequired()) {
        if (r.kind != "sound") continue;
        const std::string path = "data/sounds/" + r.id;
        EXPECT_TRUE(sounds->LoadSound(id % 32, path)) << path;
        const std::string bytes = kandrel::test::ReadFileBytes(InPack(path + ".wav"));
        ASSERT_GT(bytes.size(), 44u) << path;
        // 16-bit mono at 22050 Hz: a few seconds at most.
        EXPECT_LT(bytes.size(), 22050u * 2 * 3) << path;
        int peak = 0;
        for (size_t i = 44; i + 1 < bytes.size(); i += 2)
            peak = std::max(peak, std::abs(int(int16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)))));
        EXPECT_GT(peak, 3000) << path << " is silent";
        EXPECT_LT(peak, 16000) << path << " is too loud";
        ++id;
    }
    EXPECT_GT(id, 30);
}

TEST(PackMusic, EveryPlayListTrackPlaysAndLoops) {
    const std::string list = kandrel::test::ReadFileBytes(InPack("data/music/play_list.txt"));
    ASSERT_FALSE(list.empty());
    size_t start = 0;
    int tracks = 0;
    while (start < list.size()) {
        size_t end = list.find('\n', start);
        if (end == std::string::npos) end = list.size();
        const std::string line = list.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        auto track = platform::ModuleTrack::Load(InPack(line));
        ASSERT_NE(track, nullptr) << line;
        track->Play(0, true);
        std::vector<int32_t> mix(2 * 44100, 0);
        track->Render(mix.data(), mix.size() / 2);
        int64_t energy = 0;
        for (int32_t v : mix) energy += std::abs(v);
        EXPECT_GT(energy, 0) << line << " is silent";
        ++tracks;
    }
    EXPECT_GE(tracks, 1);
}

// The options screen previews the music volume with "root/sounds/slider" + ".ogg".
TEST(PackMusic, TheSliderPreviewDecodesAsOggVorbis) {
    auto decoder = platform::OpenOggDecoder(InPack("data/sounds/slider.ogg"));
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->Channels(), 1);
    std::vector<int16_t> pcm(4096);
    long total = 0;
    int peak = 0;
    for (long got; (got = decoder->Read(pcm.data(), int(pcm.size() * 2))) > 0; total += got / 2)
        for (long i = 0; i < got / 2; ++i) peak = std::max(peak, std::abs(int(pcm[size_t(i)])));
    // A couple of seconds of tune.
    EXPECT_GT(total, long(decoder->Rate()) * 2);
    EXPECT_GT(peak, 3000);
}

}  // namespace
}  // namespace contenttest
