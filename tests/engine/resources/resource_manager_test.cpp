/*
 * Drives ResourceManager with manifests and pictures written into a temporary folder: a manifest
 * becomes records first, then groups of those records are loaded whole or step by step. The
 * fixture's manager reports to a fake sound manager, whose list of calls shows which sounds were
 * asked for and in what order. Results are read back by id as handles, sound numbers and fonts,
 * and failures as exact error texts. Tests that need a clean error state or their own number of
 * readers build further managers. Different reader counts share one set of expectations, since
 * reading ahead may change no result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../fonts/font_test_util.h"
#include "engine/resources/SoundManager.h"
#include "engine/fonts/ImageFont.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/imagelib/ImageLib.h"
#include "engine/resources/ResourceManager.h"
#include "platform/system/crand.h"
#include "support/test_env.h"

namespace Plinth {
namespace {

// Records what the manager asks of the sound manager; files whose name holds "missing" fail.
class FakeSounds : public SoundManager {
public:
    bool IsReady() override { return true; }
    int FindOrLoadSound(const std::string&) override { return -1; }
    // The call is written down before the name is judged, so a load that fails shows in the list
    // too. A manager that stops at an earlier error leaves no entry, and that is how a test tells
    // the two apart.
    bool LoadSound(int id, const std::string& file) override {
        calls.push_back("load " + std::to_string(id) + " " + file);
        return file.find("missing") == std::string::npos;
    }
    void ReleaseSound(int) override {}
    void SetVolume(double) override {}
    // std::to_string prints a double with six decimals, so a volume of 1 is expected as
    // "1.000000". An entry appears only when the manager calls, which lets a test see that a sound
    // without a volume attribute gets no such call.
    bool SetSoundDefaultVolume(int id, double volume) override {
        calls.push_back("volume " + std::to_string(id) + " " + std::to_string(volume));
        return true;
    }
    bool SetSoundDefaultPan(int id, int pan) override {
        calls.push_back("pan " + std::to_string(id) + " " + std::to_string(pan));
        return true;
    }
    SoundInstance* CreateInstance(int) override { return nullptr; }
    void ReleaseAllSounds() override {}
    void ReleaseAllInstances() override {}
    double GetSystemWaveVolume() override { return 1; }
    void SetSystemWaveVolume(double) override {}
    void NoOperation() override {}
    void SetCooperativeWindow(AudioWindow, bool) override {}
    void HaltAllInstances() override {}

    std::vector<std::string> calls;
};

class ResourceManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = kandrel::test::MakeTempDir("res");
        manager.SetSoundManager(&sounds);
    }
    std::string Manifest(const std::string& body) {
        // The number goes up with each call, so a test that writes many manifests gets a file for
        // each. Error texts quote the path, which is why callers keep the returned string.
        return fonttest::WriteFile(dir, "resource" + std::to_string(++count) + ".xml", body);
    }
    std::string Png(const std::string& name, int w, int h, uint32_t pixel) {
        return fonttest::WritePng(dir, name, w, h, std::vector<uint32_t>(size_t(w) * h, pixel));
    }
    std::string In(const std::string& name) const { return dir + "/" + name; }

    std::string dir;
    int count = 0;
    // Declared before the manager on purpose of lifetime: members are destroyed in reverse order,
    // so the manager, which gets a pointer to this in SetUp, goes first and never outlives it.
    FakeSounds sounds;
    ResourceManager manager{nullptr};
};

// None, one, and more than a short list has files.
constexpr int kReaderCounts[] = {0, 1, 3};

// Pixels of no pattern a reader could get right by chance.
std::vector<uint32_t> Scrambled(size_t count) {
    std::vector<uint32_t> pixels(count);
    // The product is cut to 32 bits: 0 gives 0, 1 gives 0x9E3779B9 and 2 gives 0x3C6EF372. The
    // factor is odd, so no two indexes below 2^32 share a value, and a pixel out of place shows.
    // The top byte varies as well, so alpha is tested along with colour.
    for (size_t i = 0; i < count; ++i) pixels[i] = uint32_t(i * 0x9E3779B9u);
    return pixels;
}

TEST_F(ResourceManagerTest, ManifestFileErrors) {
    // A file that is not there is reported without the line and file suffix that the cases below
    // end with.
    const std::string missing = In("none.xml");
    EXPECT_FALSE(manager.LoadManifest(missing));
    EXPECT_EQ(manager.ErrorText(), "Resource file not found: " + missing);

    struct Case {
        const char* body;
        const char* error;  // before the line and file suffix
        int line;
    } cases[] = {
        {"", "", 1},
        {"<!-- nothing -->\n", "", 2},
        {"\n<Foo/>", "Expecting ResourceManifest tag", 2},
        {"<ResourceManifest>\n<Resources>\n</Resources></ResourceManifest>", "No id specified.", 2},
        {"<ResourceManifest>\n<Group id=\"a\"/></ResourceManifest>", "Invalid Section 'Group'", 2},
        {"<ResourceManifest>\njunk<Resources id=\"a\"/></ResourceManifest>", "Element Not Expected 'junk'",
         2},
        {"<ResourceManifest><Resources id=\"a\">\n<Thing/></Resources></ResourceManifest>",
         "Invalid Section 'Thing'", 2},
        {"<ResourceManifest><Resources id=\"a\">\n<Image path=\"x.png\"><Sound path=\"s\"/></Image>",
         "Unexpected element found.", 2},
        {"<ResourceManifest><Resources id=\"a\">\n<Image id=\"x\"/></Resources></ResourceManifest>",
         "No path specified.", 2},
        {"<ResourceManifest><Resources id=\"a\">\n<Image path=\"a.png\" anim=\"bounce\"/>",
         "Invalid animation type.", 2},
        {"<ResourceManifest><Resources id=\"a\">\n<Image path=\"a.png\"/>\n<Image path=\"sub/a.gif\"/>",
         "Resource already defined.", 3},
    };
    for (const Case& c : cases) {
        // Each case gets a new manager, because a manager holds on to its first error and an old
        // one could answer for a later case.
        ResourceManager fresh(nullptr);
        const std::string path = Manifest(c.body);
        EXPECT_FALSE(fresh.LoadManifest(path)) << c.body;
        EXPECT_EQ(fresh.ErrorText(),
                  std::string(c.error) + " on Line " + std::to_string(c.line) + " in File '" + path + "'")
            << c.body;
    }
}

TEST_F(ResourceManagerTest, RecordsTakeDefaultsPrefixesAndAttributes) {
    // Ids are the prefix and the file name without folder and extension, and the default folder
    // goes in front of the path with its backslash turned: "a/b.png" becomes IMG_b at
    // images/a/b.png. A written id takes the prefix too, as IMG_Screen does. The second
    // SetDefaults names only a prefix, so the folder stays in force for click.ogg.
    const std::string path = Manifest(
        "<ResourceManifest>\n"
        "<Resources id=\"Common\">\n"
        "  <SetDefaults path=\"images\\\" idprefix=\"IMG_\"/>\n"
        "  <Image path=\"a/b.png\" rows=\"2\" cols=\"0\" nopal a4r4g4b4 alphaimage=\"b_a.png\" noalpha />\n"
        "  <Image path=\"!program\" id=\"Screen\"/>\n"
        "  <Image path=\"c.png\" anim=\"Loop\" framedelay=\"3\" framemap=\"0,2,1\" perframedelay=\"5,,7\" "
        "cols=\"3\"/>\n"
        "  <SetDefaults idprefix=\"SND_\"/>\n"
        "  <Sound path=\"click.ogg\" volume=\"0.5\" pan=\"-20\"/>\n"
        "  <Font path=\"!ref:IMG_b\" id=\"Copy\" tags=\"bold, shadow\"/>\n"
        "</Resources>\n"
        "<Resources id=\"Other\">\n"
        "  <Image path=\"d.png\"/>\n");  // left open at the end of the file
    ASSERT_TRUE(manager.LoadManifest(path)) << manager.ErrorText();
    const auto& images = manager.Images();
    ASSERT_EQ(images.count("IMG_b"), 1u);
    const auto& b = static_cast<const ResourceManager::ImageRes&>(*images.at("IMG_b"));
    EXPECT_EQ(b.mPath, "images/a/b.png");
    EXPECT_EQ(b.mGroup, "Common");
    EXPECT_EQ(b.mAlphaImage, "images/b_a.png");
    EXPECT_FALSE(b.mPalettize);
    EXPECT_TRUE(b.mA4R4G4B4);
    EXPECT_EQ(b.mRows, 2);
    EXPECT_EQ(b.mCols, 1);  // a cel count below one is taken as one
    EXPECT_EQ(b.mAttributes.count("noalpha"), 1u);
    const auto& screen = static_cast<const ResourceManager::ImageRes&>(*images.at("IMG_Screen"));
    EXPECT_TRUE(screen.mFromProgram);
    const auto& c = static_cast<const ResourceManager::ImageRes&>(*images.at("IMG_c"));
    EXPECT_EQ(c.mAnimation.mKind, CelAnimation::Loop);
    EXPECT_EQ(c.mAnimation.mFrameDelay, 3);
    EXPECT_EQ(c.mAnimation.mFrameMap, (std::vector<int>{0, 2, 1}));
    // The blank entry in "5,,7" falls back to framedelay, which is 3 here.
    EXPECT_EQ(c.mAnimation.mPerFrameDelay, (std::vector<int>{5, 3, 7}));
    const auto& sound = static_cast<const ResourceManager::SoundRes&>(*manager.Sounds().at("SND_click"));
    EXPECT_EQ(sound.mPath, "images/click.ogg");
    EXPECT_DOUBLE_EQ(sound.mVolume, 0.5);
    EXPECT_EQ(sound.mPan, -20);
    const auto& font = static_cast<const ResourceManager::FontRes&>(*manager.Fonts().at("SND_Copy"));
    EXPECT_EQ(font.mTags, "bold, shadow");
    // The SND_ prefix was set inside Common and still applies here, so defaults outlast the
    // section that set them.
    EXPECT_EQ(manager.Images().at("SND_d")->mGroup, "Other");
    EXPECT_EQ(manager.CountGroupResources("Common"), 4);  // the "!program" image is not counted
    // An empty name counts the records of both groups, this time with the "!program" image: five
    // in Common and one in Other.
    EXPECT_EQ(manager.CountGroupResources(""), 6);
}

TEST_F(ResourceManagerTest, CelCountsAndDelaysFromTheManifestAreBounded) {
    const std::string path = Manifest(
        "<ResourceManifest><Resources id=\"G\">\n"
        "<Image path=\"r.png\" rows=\"2147483647\" cols=\"16384\" anim=\"pingpong\"/>\n"
        "<Image path=\"d.png\" cols=\"3\" anim=\"loop\" framedelay=\"2147483647\"/>\n"
        "<Image path=\"p.png\" cols=\"3\" anim=\"once\" perframedelay=\"2147483647,2147483647,5\"/>\n"
        "</Resources></ResourceManifest>");
    ASSERT_TRUE(manager.LoadManifest(path)) << manager.ErrorText();
    auto image = [&](const char* id) -> const ResourceManager::ImageRes& {
        return static_cast<const ResourceManager::ImageRes&>(*manager.Images().at(id));
    };
    // Rows and columns are limited one by one, before the animation is worked out, so the frame
    // count below follows from the limited size and not from the number in the manifest.
    EXPECT_EQ(image("r").mRows, ResourceManager::kMaxCelsPerSide);
    EXPECT_EQ(image("r").mCols, ResourceManager::kMaxCelsPerSide);
    // A ping-pong run goes there and back without showing either end twice: three cels would play
    // 0, 1, 2, 1, which is 2 * 3 - 2 = 4 frames.
    EXPECT_EQ(image("r").mAnimation.mFrameCount, 2 * ResourceManager::kMaxCelsPerSide - 2);
    // Three frames of INT32_MAX each do not fit an int, so the sum stops at INT32_MAX instead of
    // wrapping to a negative time. The next image reaches the same limit through its list of
    // single delays.
    EXPECT_EQ(image("d").mAnimation.mTotalTime, INT32_MAX);
    EXPECT_EQ(image("p").mAnimation.mTotalTime, INT32_MAX);
    // Only the sum is limited. The single delays stay as written, the 5 after two full ones
    // included.
    EXPECT_EQ(image("p").mAnimation.mPerFrameDelay, (std::vector<int>{INT32_MAX, INT32_MAX, 5}));
}

TEST_F(ResourceManagerTest, ParseIntListReadsAfterEveryComma) {
    // There is one entry more than there are commas, so even an empty text gives one.
    EXPECT_EQ(ParseIntList(""), (std::vector<int>{0}));
    // Four commas make five entries. The space before the 5 is skipped, and a place without a
    // number reads as 0, whether it is empty or holds "x".
    EXPECT_EQ(ParseIntList("4, 5,,x,-3"), (std::vector<int>{4, 5, 0, 0, -3}));
    // A number too large for an int is held at the largest one.
    EXPECT_EQ(ParseIntList("99999999999"), (std::vector<int>{2147483647}));
}

TEST_F(ResourceManagerTest, GroupsLoadStepWiseInIdOrderImagesSoundsFonts) {
    Png("b.png", 2, 2, 0xFF00FF00);
    Png("a.png", 3, 1, 0x80FF0000);
    fonttest::WriteFile(dir, "f.txt", "CreateLayer Main; LayerSetAscent Main 3;");
    const std::string path = Manifest(
        "<ResourceManifest><Resources id=\"G\">\n"
        "<SetDefaults path=\"" +
        dir +
        "\"/>\n"
        "<Sound path=\"z.wav\" volume=\"1\"/><Sound path=\"y.wav\" pan=\"5\"/>\n"
        "<Font path=\"f.txt\"/><Image path=\"b.png\"/><Image path=\"a.png\"/>\n"
        "<Image path=\"!program\" id=\"P\"/>\n"
        "</Resources><Resources id=\"Empty\"></Resources></ResourceManifest>");
    ASSERT_TRUE(manager.LoadManifest(path)) << manager.ErrorText();
    EXPECT_TRUE(manager.LoadGroup("Empty"));
    EXPECT_TRUE(manager.GroupIsLoaded("Empty"));

    // The manifest lists sounds first, then the font, then b before a, so the order seen below can
    // only come from the manager. Each step notes which images have a picture, how many sound
    // calls were made so far and whether the font is there.
    manager.BeginGroupLoad("G");
    std::vector<std::string> steps;
    while (manager.LoadNextResource()) {
        std::string state;
        for (const char* id : {"a", "b"}) state += manager.FindImageHandle(id).GetImage() ? id : "-";
        state += " " + std::to_string(sounds.calls.size()) + (manager.FindFont("f") ? " f" : " -");
        steps.push_back(state);
    }
    // Two images, two sounds and a font make five steps; the "!program" image takes none. Each
    // sound adds two calls, its load and its one attribute, so the count goes 0, 2, 4. Sound
    // numbers follow the order of loading, which makes y 0 and z 1.
    EXPECT_EQ(steps, (std::vector<std::string>{"a- 0 -", "ab 0 -", "ab 2 -", "ab 4 -", "ab 4 f"}));
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"load 0 " + dir + "/y.wav", "pan 0 5",
                                                      "load 1 " + dir + "/z.wav", "volume 1 1.000000"}));
    EXPECT_FALSE(manager.GroupIsLoaded("G"));  // step-wise loading leaves that to the caller
    // LoadNextResource returns false at the end and on an error alike, so this check is what tells
    // a finished group from a broken one.
    EXPECT_FALSE(manager.HasFailed());
    EXPECT_EQ(manager.SoundOrThrow("z"), 1);
    EXPECT_EQ(manager.FontOrThrow("f")->GetAscent(), 3);
    SharedImageHandle a = manager.ImageOrThrow("a");
    EXPECT_EQ(a->mWidth, 3);
    // The image was not declared nopal, so its pixels may be held in palette form; either form
    // counts as loaded.
    EXPECT_TRUE(a->HasPaletteForm() || a->PeekPixels());
    // The manager has a record for P but gave it no picture, so asking for it throws although its
    // group went through without an error.
    EXPECT_THROW(manager.ImageOrThrow("P"), ResourceManagerException);

    // Unloading gives no ids back: a reload numbers the sounds on.
    manager.UnloadGroup("G");
    EXPECT_FALSE(manager.FindImageHandle("a").GetImage());
    EXPECT_EQ(manager.FindFont("f"), nullptr);
    ASSERT_TRUE(manager.LoadGroup("G"));
    EXPECT_EQ(manager.SoundOrThrow("y"), 2);
    EXPECT_EQ(manager.SoundOrThrow("z"), 3);
    EXPECT_TRUE(manager.GroupIsLoaded("G"));
}

// An empty default path means no folder at all; a volume of 0 is a volume; the colour an image
// asks its alpha file to be read with is for that image alone.
TEST_F(ResourceManagerTest, EmptyDefaultPathZeroVolumeAndTheAlphaColourOfOneImage) {
    Png("c.png", 2, 2, 0xFF00FF00);
    const std::string path = Manifest(
        "<ResourceManifest><Resources id=\"G\">\n"
        "<SetDefaults path=\"" +
        dir +
        "\"/>\n"
        "<Image path=\"c.png\" alphacolor=\"00FF00\"/>\n"
        "<Sound path=\"quiet.wav\" volume=\"0\"/><Sound path=\"plain.wav\"/>\n"
        "<SetDefaults path=\"\"/>\n"
        "<Sound path=\"loose.wav\"/>\n"
        "</Resources></ResourceManifest>");
    ASSERT_TRUE(manager.LoadManifest(path)) << manager.ErrorText();
    // No slash may be left in front: "/loose.wav" would point at the root of the file system.
    EXPECT_EQ(manager.Sounds().at("loose")->mPath, "loose.wav");
    ASSERT_TRUE(manager.LoadGroup("G")) << manager.ErrorText();
    // The image asked for 00FF00, while this colour is shared by the whole process. If it were
    // left changed, later images without an alphacolor would pick it up.
    EXPECT_EQ(ImageLib::AlphaFileColor, 0xFFFFFFu);
    // In id order loose, plain and quiet get 0, 1 and 2. Only quiet has a volume attribute, so
    // only it is followed by a volume call; 0 has to be told apart from a volume that was not
    // given.
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"load 0 loose.wav", "load 1 " + dir + "/plain.wav",
                                                      "load 2 " + dir + "/quiet.wav", "volume 2 0.000000"}));
}

// A grid of alpha cels has one cel per column and row of the image: cols and rows are not mixed up.
TEST_F(ResourceManagerTest, AnAlphaGridOfOneRowOfTwoCels) {
    Png("cels.png", 4, 2, 0xFF445566);
    fonttest::WritePng(dir, "grid.png", 2, 2, {0xFF0000AA, 0xFF0000BB, 0xFF0000CC, 0xFF0000DD});
    const std::string path = Manifest("<ResourceManifest><Resources id=\"G\">\n<SetDefaults path=\"" + dir +
                                      "\"/>\n"
                                      "<Image path=\"cels.png\" alphagrid=\"grid.png\" cols=\"2\" nopal />\n"
                                      "</Resources></ResourceManifest>");
    ASSERT_TRUE(manager.LoadManifest(path)) << manager.ErrorText();
    ASSERT_TRUE(manager.LoadGroup("G")) << manager.ErrorText();
    // The image is 4 by 2 with two columns and one row, so a cel is 2 by 2, the size of the grid
    // picture. That picture is laid over each cel in turn: the upper row gets alpha AA, BB, AA, BB
    // and the lower CC, DD, CC, DD. With columns and rows swapped a cel would be 4 by 1 and the
    // sizes would not match.
    const uint32_t* cel = manager.ImageOrThrow("cels")->GetPixels();
    EXPECT_EQ(cel[0], 0xAA445566u);
    EXPECT_EQ(cel[3], 0xBB445566u);
    EXPECT_EQ(cel[4], 0xCC445566u);
    EXPECT_EQ(cel[7], 0xDD445566u);
}

TEST_F(ResourceManagerTest, OnlyTheFirstErrorIsKeptUntilTheNextLoadGroup) {
    const std::string path = Manifest(
        "<ResourceManifest><Resources id=\"G\">\n"
        "<Image path=\"" +
        In("absent.png") +
        "\" id=\"img\"/>\n"
        "<Sound path=\"missing.wav\" id=\"snd\"/>\n"
        "</Resources><Resources id=\"S\"><Sound path=\"missing2.wav\"/></Resources></ResourceManifest>");
    ASSERT_TRUE(manager.LoadManifest(path));
    EXPECT_FALSE(manager.LoadGroup("G"));
    EXPECT_EQ(manager.ErrorText(), "Failed to load image: " + In("absent.png"));
    EXPECT_TRUE(sounds.calls.empty());  // loading stopped at the image
    EXPECT_FALSE(manager.GroupIsLoaded("G"));
    // The sound was never tried, so it has no error of its own to give. The exception carries the
    // text kept from the failed image. A plain EXPECT_THROW could not look at that text, hence the
    // catch; FAIL covers the case that nothing is thrown.
    try {
        manager.SoundOrThrow("snd");
        FAIL();
    } catch (const ResourceManagerException& e) {
        EXPECT_EQ(e.mText, "Failed to load image: " + In("absent.png"));  // the earliest error
    }
    EXPECT_FALSE(manager.FindImageHandle("img").GetImage());

    // LoadGroup drops the old error before it starts, otherwise the text below would still name
    // the absent image. The fake refuses the file because its name holds "missing".
    EXPECT_FALSE(manager.LoadGroup("S"));
    EXPECT_EQ(manager.ErrorText(), "Failed to load sound: missing2.wav");
    EXPECT_THROW(manager.FontOrThrow("nope"), ResourceManagerException);
}

TEST_F(ResourceManagerTest, AnEmptyGroupNameLoadsAndUnloadsEverything) {
    Png("one.png", 1, 1, 0xFFFFFFFF);
    const std::string path =
        Manifest("<ResourceManifest><Resources id=\"A\"><Image path=\"" + In("one.png") +
                 "\"/></Resources><Resources id=\"B\"><Sound path=\"s.wav\"/></Resources>"
                 "</ResourceManifest>");
    ASSERT_TRUE(manager.LoadManifest(path));
    ASSERT_TRUE(manager.LoadGroup(""));
    EXPECT_TRUE(manager.FindImageHandle("one").GetImage());
    EXPECT_EQ(manager.SoundOrThrow("s"), 0);
    // The empty name reaches both groups here too: the image of A loses its picture, and the sound
    // of B can no longer be asked for by its id.
    manager.UnloadGroup("");
    EXPECT_FALSE(manager.FindImageHandle("one").GetImage());
    EXPECT_THROW(manager.SoundOrThrow("s"), ResourceManagerException);
}

TEST_F(ResourceManagerTest, AlphaImagesAndGridsGoIntoTheAlphaBytes) {
    Png("pic.png", 4, 2, 0xFF112233);
    fonttest::WritePng(
        dir, "pic_alpha.png", 4, 2,
        {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005, 0xFF000006, 0xFF000007, 0xFF000008});
    Png("cels.png", 4, 2, 0xFF445566);
    fonttest::WritePng(dir, "grid.png", 2, 1, {0xFF0000AA, 0xFF0000BB});
    Png("wrong.png", 3, 3, 0xFFFFFFFF);
    const std::string path =
        Manifest("<ResourceManifest><Resources id=\"G\">\n<SetDefaults path=\"" + dir +
                 "\"/>\n"
                 "<Image path=\"pic.png\" alphaimage=\"pic_alpha.png\" nopal />\n"
                 "<Image path=\"cels.png\" alphagrid=\"grid.png\" cols=\"2\" rows=\"2\" nopal />\n"
                 "</Resources><Resources id=\"Bad\">"
                 "<Image path=\"wrong.png\" id=\"w1\" alphaimage=\"pic_alpha.png\"/>"
                 "</Resources><Resources id=\"BadGrid\">"
                 "<Image path=\"pic.png\" variant=\"g\" id=\"w2\" cols=\"2\" alphagrid=\"wrong.png\"/>"
                 "</Resources></ResourceManifest>");
    ASSERT_TRUE(manager.LoadManifest(path)) << manager.ErrorText();
    ASSERT_TRUE(manager.LoadGroup("G")) << manager.ErrorText();
    // The low byte of each pixel in the alpha file becomes the alpha of the pixel at the same
    // place, and the colour stays: 0xFF112233 with 0xFF000001 gives 0x01112233.
    const uint32_t* pic = manager.ImageOrThrow("pic")->GetPixels();
    EXPECT_EQ(pic[0], 0x01112233u);
    EXPECT_EQ(pic[7], 0x08112233u);
    MemoryImage* cels = manager.ImageOrThrow("cels");
    EXPECT_EQ(cels->mCelColumns, 2);
    const uint32_t* cel = cels->GetPixels();
    // Two columns and two rows cut the 4 by 2 image into cels of 2 by 1, just the size of the grid
    // picture. Its pair AA, BB is repeated in each cel, so alpha depends only on whether x is even
    // or odd.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(cel[y * 4 + x], (x % 2 ? 0xBB445566u : 0xAA445566u)) << x << "," << y;

    EXPECT_FALSE(manager.LoadGroup("Bad"));
    // An alpha image must match the whole picture, and 4 by 2 does not match 3 by 3.
    EXPECT_EQ(manager.ErrorText(),
              "AlphaImage size mismatch between " + In("wrong.png") + " and " + In("pic_alpha.png"));
    EXPECT_FALSE(manager.LoadGroup("BadGrid"));
    // A grid must match one cel: pic.png with two columns has cels of 2 by 2, and the grid offered
    // is 3 by 3.
    EXPECT_EQ(manager.ErrorText(),
              "GridAlphaImage size mismatch between " + In("pic.png") + " and " + In("wrong.png"));
}

TEST_F(ResourceManagerTest, FontsFromDescriptionsWidthTablesAndReferences) {
    Png("glyphs.png", 6, 4, 0xFFFFFFFF);
    fonttest::WriteFile(dir, "widths.txt", "2 3 a 3 b 3");
    fonttest::WriteFile(dir, "desc.txt",
                        "CreateLayer Main; LayerSetAscent Main 9;\n"
                        "CreateLayer Bold; LayerRequireTags Bold ('BOLD'); LayerSetAscent Bold 11;");
    fonttest::WriteFile(dir, "broken.txt", "Nonsense;");
    std::string longTags;
    // Three hundred tags, parted by a comma and a tab, follow a first tag that ends in a newline.
    // This makes the list long and mixes the separators, so a tag lost to a length limit or an
    // unknown blank would be missed below.
    for (int i = 0; i < 300; ++i) longTags += "tag" + std::to_string(i) + ",\t";
    const std::string path = Manifest(
        "<ResourceManifest><Resources id=\"Legacy\">\n"
        "<Font path=\"" +
        In("widths.txt") + "\" id=\"Old\" image=\"" + In("glyphs.png") +
        "\"/>\n"
        "</Resources><Resources id=\"Fonts\">\n<SetDefaults path=\"" +
        dir +
        "\"/>\n"
        "<Font path=\"!ref:Old\" id=\"OldCopy\"/>\n"
        "<Font path=\"desc.txt\" tags=\"bold\n" +
        longTags +
        "\"/>\n"
        "</Resources><Resources id=\"Broken\"><Font path=\"broken.txt\"/></Resources>"
        "<Resources id=\"Dangling\"><Font path=\"!ref:Nobody\" id=\"x\"/></Resources></ResourceManifest>");
    ASSERT_TRUE(manager.LoadManifest(path)) << manager.ErrorText();
    // Legacy has to come first, because OldCopy in Fonts refers to its font. A reference to a name
    // without a font fails the load, as the Dangling group shows at the end.
    ASSERT_TRUE(manager.LoadGroup("Legacy")) << manager.ErrorText();
    ASSERT_TRUE(manager.LoadGroup("Fonts")) << manager.ErrorText();
    auto* desc = static_cast<ImageFont*>(manager.FontOrThrow("desc"));
    // Tags match whatever their case: the manifest says "bold", the description 'BOLD' and this
    // line "Bold". The next line asks for the last of the long list.
    EXPECT_TRUE(desc->HasTag("Bold"));
    EXPECT_TRUE(desc->HasTag("TAG299"));
    desc->EnsureLayersReady();  // tags take effect at the next measurement
    // Main sets an ascent of 9 and Bold one of 11, so 11 shows that the tag let the Bold layer in.
    EXPECT_EQ(desc->GetAscent(), 11);

    // The copy keeps drawing with the widths-table image after the original font is released.
    manager.UnloadGroup("Legacy");
    EXPECT_EQ(manager.FindFont("Old"), nullptr);
    Font* copy = manager.FontOrThrow("OldCopy");
    // The table gives a and b a width of 3 each.
    EXPECT_EQ(copy->TextWidth("ab"), 6);
    MemoryImage dest;
    dest.Allocate(8, 8);
    Graphics g(&dest);
    g.SetFont(copy);
    g.SetColor(Color(255, 255, 255));
    g.DrawText("b", 0, 3);
    // The glyph picture is solid white, so a full alpha byte in the top left pixel shows that b
    // was really painted from it, and not just measured.
    EXPECT_EQ(dest.GetPixels()[0] >> 24, 0xFFu);

    EXPECT_FALSE(manager.LoadGroup("Broken"));
    EXPECT_EQ(manager.ErrorText(), "Failed to load font: " + In("broken.txt"));
    EXPECT_FALSE(manager.LoadGroup("Dangling"));
    EXPECT_EQ(manager.ErrorText(), "Ref font not found: Nobody");
}

// Files read ahead on other threads give the pictures, the order of loading and the error that
// reading each file in its turn gives; a second id of a file shares the first one's picture.
TEST_F(ResourceManagerTest, ReadingAheadKeepsThePicturesTheOrderAndTheFirstError) {
    const std::vector<uint32_t> random = Scrambled(5 * 3);
    for (int readers : kReaderCounts) {
        SCOPED_TRACE("readers " + std::to_string(readers));
        // Files of their own: the process's shared pictures of another round are not found.
        const std::string at = kandrel::test::MakeTempDir("ahead" + std::to_string(readers));
        // There is no plain b.png or c.png, only their alpha files with an underscore, so these
        // two pictures are made from an alpha value and the colour the manifest gives. d.png
        // begins like a PNG and then breaks off, and e.png after it is sound.
        fonttest::WritePng(at, "a.png", 5, 3, random);
        fonttest::WritePng(at, "_b.png", 1, 1, {0xFF000011});
        fonttest::WritePng(at, "_c.png", 1, 1, {0xFF000022});
        fonttest::WriteFile(at, "d.png", "\x89PNG\r\n\x1a\n cut short");
        fonttest::WritePng(at, "e.png", 1, 1, {0xFF123456});
        ResourceManager ahead(nullptr);
        // Set before the group is begun, so that the readers for it are started in this number.
        // The round with 0 has no reader threads and must meet the same expectations as the
        // others.
        ahead.SetImageReaders(readers);
        ASSERT_TRUE(ahead.LoadManifest(
            Manifest("<ResourceManifest><Resources id=\"G\"><SetDefaults path=\"" + at +
                     "\"/>\n"
                     "<Image path=\"a.png\" nopal=\"1\"/><Image path=\"A.PNG\" id=\"a2\" nopal=\"1\"/>\n"
                     "<Image path=\"b.png\" alphacolor=\"00FF00\" nopal=\"1\"/>\n"
                     "<Image path=\"c.png\" alphacolor=\"0000FF\" nopal=\"1\"/>\n"
                     "<Image path=\"d.png\"/><Image path=\"e.png\"/></Resources></ResourceManifest>")));
        ahead.BeginGroupLoad("G");
        std::vector<std::string> steps;
        while (ahead.LoadNextResource()) {
            std::string state;
            for (const char* id : {"a", "a2", "b", "c", "d", "e"})
                state += ahead.FindImageHandle(id).GetImage() ? id : "-";
            steps.push_back(state);
        }
        // Loading stops at d, so there are four steps and e stays empty although its file is good
        // and a reader may have read it already. A picture read ahead does not show before its
        // turn comes.
        EXPECT_EQ(steps, (std::vector<std::string>{"a-----", "aa2----", "aa2b---", "aa2bc--"}));
        EXPECT_EQ(ahead.ErrorText(), "Failed to load image: " + at + "/d.png");
        // A further call after the error does not go on to e.
        EXPECT_FALSE(ahead.LoadNextResource());

        MemoryImage* a = ahead.FindImageHandle("a").GetImage();
        ASSERT_NE(a, nullptr);
        // "A.PNG" differs from "a.png" only in case and still counts as the same file, so both
        // handles lead to one picture and not to equal copies.
        EXPECT_EQ(ahead.FindImageHandle("a2").GetImage(), a);
        // Must hold before the next line, which reads 15 pixels from the pointer.
        ASSERT_EQ(a->mWidth * a->mHeight, 15);
        EXPECT_EQ(std::vector<uint32_t>(a->GetPixels(), a->GetPixels() + 15), random);
        // Alpha 11 comes from the file and 00FF00 from this image's alphacolor; c has 22 and
        // 0000FF. Two colours in one group show that a reader uses the colour of its own file and
        // not a shared one.
        EXPECT_EQ(ahead.FindImageHandle("b")->GetPixels()[0], 0x1100FF00u);
        EXPECT_EQ(ahead.FindImageHandle("c")->GetPixels()[0], 0x220000FFu);
        EXPECT_EQ(ImageLib::AlphaFileColor, 0xFFFFFFu);
    }
}

// A group read ahead, then left while another group loads whole, loads as if it had not been: its
// pictures, its order and its first error; a file both groups name keeps the picture loaded first.
// Readers of a group that never loads, or is unloaded, stop with the manager.
TEST_F(ResourceManagerTest, AGroupReadAheadOfItsLoadLoadsAsAnyOther) {
    const std::vector<uint32_t> random = Scrambled(4 * 3);
    for (int readers : kReaderCounts) {
        SCOPED_TRACE("readers " + std::to_string(readers));
        const std::string at = kandrel::test::MakeTempDir("early" + std::to_string(readers));
        fonttest::WritePng(at, "a.png", 4, 3, random);
        fonttest::WritePng(at, "s.png", 1, 1, {0xFF00AA00});
        fonttest::WriteFile(at, "x.png", "\x89PNG\r\n\x1a\n cut short");
        fonttest::WritePng(at, "o.png", 1, 1, {0xFF0000BB});
        const std::string manifest = Manifest(
            "<ResourceManifest><Resources id=\"G\"><SetDefaults path=\"" + at +
            "\"/>\n<Image path=\"a.png\" nopal=\"1\"/><Image path=\"s.png\" nopal=\"1\"/>\n"
            "<Image path=\"x.png\"/></Resources>\n<Resources id=\"O\"><SetDefaults path=\"" +
            at +
            "\" idprefix=\"o_\"/>\n<Image path=\"o.png\" nopal=\"1\"/><Image path=\"S.PNG\" nopal=\"1\"/>"
            "</Resources></ResourceManifest>");
        {
            ResourceManager early(nullptr);
            early.SetImageReaders(readers);
            ASSERT_TRUE(early.LoadManifest(manifest));
            // Starts the reading of G without loading it. The whole load of O then comes in
            // between and must neither take pictures of G nor lose them.
            early.ReadGroupAhead("G");
            ASSERT_TRUE(early.LoadGroup("O"));
            MemoryImage* shared = early.FindImageHandle("o_S").GetImage();
            ASSERT_NE(shared, nullptr);
            // Read or not, a picture of G is not handed out before the group is loaded.
            EXPECT_EQ(early.FindImageHandle("a").GetImage(), nullptr);

            early.BeginGroupLoad("G");
            std::vector<std::string> steps;
            while (early.LoadNextResource()) {
                std::string state;
                for (const char* id : {"a", "s", "x"})
                    state += early.FindImageHandle(id).GetImage() ? id : "-";
                steps.push_back(state);
            }
            // x.png is broken, so its step returns false and only two are noted.
            EXPECT_EQ(steps, (std::vector<std::string>{"a--", "as-"}));
            EXPECT_EQ(early.ErrorText(), "Failed to load image: " + at + "/x.png");
            MemoryImage* a = early.FindImageHandle("a").GetImage();
            ASSERT_NE(a, nullptr);
            ASSERT_EQ(a->mWidth * a->mHeight, 12);
            EXPECT_EQ(std::vector<uint32_t>(a->GetPixels(), a->GetPixels() + 12), random);
            // O loaded this file first, under the name "S.PNG". G may have read it ahead as well,
            // but it has to take the picture already in use, or the two ids would hold separate
            // copies.
            EXPECT_EQ(early.FindImageHandle("s").GetImage(), shared);
            EXPECT_EQ(early.FindImageHandle("o_o")->GetPixels()[0], 0xFF0000BBu);
        }
        // The manager above has been destroyed with its block. This one never loads G, so the
        // readers started for it have to end when it goes out of scope.
        ResourceManager abandoned(nullptr);
        abandoned.SetImageReaders(readers);
        ASSERT_TRUE(abandoned.LoadManifest(manifest));
        abandoned.ReadGroupAhead("G");
        abandoned.ReadGroupAhead("O");
        // O is unloaded while it has only been read ahead, not loaded. The load after it must
        // still bring the right picture, wherever it now gets it from.
        abandoned.UnloadGroup("O");
        EXPECT_TRUE(abandoned.LoadGroup("O"));
        EXPECT_EQ(abandoned.FindImageHandle("o_o")->GetPixels()[0], 0xFF0000BBu);
    }
}

TEST_F(ResourceManagerTest, DamagedManifestsFailCleanly) {
    const std::string good =
        "<ResourceManifest>\n<Resources id=\"G\">\n<SetDefaults path=\"x\\\" idprefix=\"P_\"/>\n"
        "<Image path=\"a.png\" anim=\"once\" framemap=\"1,2\" rows=\"3\"/>\n<Sound path=\"s.wav\" "
        "volume=\"0.3\"/>\n"
        "<Font path=\"f.txt\" tags=\"a,b\"/>\n</Resources>\n</ResourceManifest>\n";
    // A fixed seed makes the damage the same in every run, so a failure can be repeated.
    platform::CSrand(11);
    // A damaged text may still load: one flipped bit turns rows "3" into "2", which is a good
    // manifest. So no result is demanded, only that a refusal leaves an error behind and that
    // nothing crashes on the way.
    auto check = [&](const std::string& text) {
        ResourceManager fresh(nullptr);
        if (!fresh.LoadManifest(Manifest(text))) {
            EXPECT_TRUE(fresh.HasFailed());
        }
    };
    // Cuts the text at every even length from 0, the empty file, on, so it ends inside tags, names
    // and quoted values.
    for (size_t cut = 0; cut < good.size(); cut += 2) check(good.substr(0, cut));
    for (int round = 0; round < 200; ++round) {
        // Each round starts from the good text, so damage does not pile up. Three single bits are
        // flipped at random places; should two of them hit the same bit, they cancel out.
        std::string text = good;
        for (int flips = 0; flips < 3; ++flips)
            text[size_t(platform::CRand()) % text.size()] ^= char(1 << (platform::CRand() % 8));
        check(text);
    }
}

}  // namespace
}  // namespace Plinth
