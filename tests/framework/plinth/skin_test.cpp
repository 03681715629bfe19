/*
 * Checks skin lookups against small XML files written to a temporary folder. The fixture writes
 * the skin, texts and resources files, hands their paths to process-level setters and only then
 * creates the skin, so the setters have to run before create_skin. Some tests read that skin, some
 * rewrite the files in place and create it again, and others build a Skin of their own from
 * explicit paths. The number table pins the parsing rules on which positions, sizes and colours
 * rest; later tests turn to resource groups, damaged files and cached images.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "../../engine/fonts/font_test_util.h"
#include "engine/app/PlinthAppBase.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/framework_env.h"
#include "framework/plinth/NumberList.h"
#include "framework/plinth/ResourceManager.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "support/test_env.h"
#include "zelvo/text_template.h"

namespace {

using kandrel::test::MakeTempDir;
using zelvo::plinth::Point;
using zelvo::plinth::Skin;

// Counts the group loads that reach the manager.
class CountingResources : public zelvo::plinth::ResourceManager {
public:
    CountingResources() : zelvo::plinth::ResourceManager(nullptr) {}
    bool LoadGroup(const std::string& group) override {
        // Counted before the base class runs, so a load that fails counts as well as one that
        // works.
        ++loads;
        return zelvo::plinth::ResourceManager::LoadGroup(group);
    }
    int loads = 0;
};

class SkinTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = MakeTempDir("skin");
        // The attributes mix separators and trailing text to exercise the lenient readers. The two
        // menu elements are siblings of one name: position sits on the first and play lies under
        // the second, so root/menu and root/menu/play resolve only if a lookup considers both.
        fonttest::WriteFile(
            dir, "skin.xml",
            "<root>\n"
            " <app title=\"Kandrel &amp; co\"/>\n"
            " <menu position=\"10 20\" dimensions=\"100x200\" offset=\"10, 20\" big=\"true\"\n"
            "       one=\"1\" n=\"12abc\" f=\" 2.5px\" path=\"menu/bg.png\"/>\n"
            " <menu><play position=\"3,4\" color=\"255 0 0 128\"/></menu>\n"
            "</root>\n");
        // The cr entity is not one of those XML predefines; the skin is expected to turn it into a
        // line feed.
        fonttest::WriteFile(dir, "texts.xml",
                            "<strings><menu><play>Play</play><hello>Hello, %name%!</hello>"
                            "<lines>one&cr;two &lt;b&gt;</lines></menu></strings>");
        zelvo::plinth::set_skin_file(dir + "/skin.xml");
        zelvo::plinth::set_texts_file(dir + "/texts.xml");
        zelvo::plinth::set_language("en");
        // The manifest has no groups, so image and font ids are unknown unless a test writes
        // another manifest to the same path.
        zelvo::plinth::set_resources_file(
            fonttest::WriteFile(dir, "resources.xml", "<ResourceManifest></ResourceManifest>"));
        zelvo::plinth::create_skin(&resources);
        skin = zelvo::plinth::skin();
    }

    std::string dir;
    CountingResources resources;
    // Borrowed from skin(), not owned. A test that creates the skin again must fetch this pointer
    // again before using it.
    Skin* skin = nullptr;
};

TEST(SkinNumbers, OneSeparatorAfterEachNumber) {
    struct Case {
        const char* text;
        std::vector<int> numbers;
    };
    // Each number may be followed by one separator character, and spaces before the next number
    // are skipped. So "10, 20" reads both, while in "10 ,20" the space is the separator, the comma
    // cannot begin a number, and reading stops at {10}. A number too large for int also ends the
    // reading, which is why the 1 after 99999999999 is not returned. The limit of 3 cuts "1 2 3 4"
    // short.
    const Case cases[] = {
        {"10 20", {10, 20}},
        {"10,20", {10, 20}},
        {"10, 20", {10, 20}},
        {"100x200", {100, 200}},
        {"10 ,20", {10}},
        {"  -5 +6", {-5, 6}},
        {"", {}},
        {"abc", {}},
        {"1 2 3 4", {1, 2, 3}},
        {"7", {7}},
        {"7,", {7}},
        {"1  2", {1, 2}},
        {"99999999999 1", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(zelvo::plinth::read_number_list(c.text, 3), c.numbers) << c.text;
}

TEST_F(SkinTest, PointsAndColoursNeedTheirExactCount) {
    struct Case {
        const char* value;
        Point point;
        Plinth::Color color;
    };
    const Plinth::Color black(0, 0, 0, 255);
    // A point takes exactly two numbers, otherwise it stays at its default. A colour takes three,
    // with alpha 255, or four, and ignores a fifth; with fewer it is opaque black. "255 0" is
    // therefore a point but no colour, and "100 200 300" the reverse. The expected colour for that
    // row is built from the same 300, so both sides go through the same packing.
    const Case cases[] = {
        {"10 20", {10, 20}, black},
        {"100x200", {100, 200}, black},
        {"10 ,20", {}, black},
        {"100 200 300", {}, Plinth::Color(100, 200, 300, 255)},
        {"100", {}, black},
        {"255 0 0", {}, Plinth::Color(255, 0, 0, 255)},
        {"255 0 0 128", {}, Plinth::Color(255, 0, 0, 128)},
        {"255 0 0 128 7", {}, Plinth::Color(255, 0, 0, 128)},
        {"255 0", {255, 0}, black},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // One value fills all four attributes, so a single element shows how each reader treats
        // the same text.
        fonttest::WriteFile(dir, "one.xml",
                            std::string("<root><x position=\"") + c.value + "\" dimensions=\"" + c.value +
                                "\" offset=\"" + c.value + "\" color=\"" + c.value + "\"/></root>");
        // No manager and no texts file are needed, because only attributes of the skin file are
        // read here.
        Skin one(nullptr, dir + "/one.xml", "", "");
        EXPECT_EQ(one.position("root/x"), c.point);
        EXPECT_EQ(one.dimensions("root/x"), c.point);
        EXPECT_EQ(one.offset("root/x"), c.point);
        const Plinth::Color got = one.color("root/x");
        EXPECT_EQ(got.ToInt(), c.color.ToInt());
    }
}

TEST_F(SkinTest, ReadsTypedAttributesWithLenientDefaults) {
    EXPECT_EQ(skin->attribute("root/app", "title"), "Kandrel & co");
    EXPECT_EQ(skin->position("root/menu"), (Point{10, 20}));
    EXPECT_EQ(skin->dimensions("root/menu"), (Point{100, 200}));
    EXPECT_EQ(skin->offset("root/menu"), (Point{10, 20}));
    EXPECT_EQ(skin->position("root/menu/play"), (Point{3, 4}));
    // Alpha is the top byte of the packed value: "255 0 0 128" gives 0x80 for alpha, then 0xFF for
    // red and zeros for green and blue.
    EXPECT_EQ(skin->color("root/menu/play").ToInt(), 0x80FF0000u);
    // The number is read from the front and the rest dropped: "12abc" gives 12, and below " 2.5px"
    // gives 2.5.
    EXPECT_EQ(skin->get_int("root/menu", "n"), 12);
    EXPECT_FLOAT_EQ(skin->get_float("root/menu", "f"), 2.5f);
    EXPECT_TRUE(skin->get_bool("root/menu", "big"));
    // The attribute holds "1", which does not count as true, unlike the "true" of the line before.
    EXPECT_FALSE(skin->get_bool("root/menu", "one"));
    // The path attribute gets data/ put in front. Without the attribute the prefix alone comes
    // back, as checked further down.
    EXPECT_EQ(skin->file_path("root/menu"), "data/menu/bg.png");
    // In has(), an attribute is addressed inside the path itself, with @ before its name.
    EXPECT_TRUE(skin->has("root/menu/@one"));
    EXPECT_TRUE(skin->has_attribute("root/menu", "big"));

    // Missing keys.
    EXPECT_FALSE(skin->has_attribute("root/menu", "none"));
    EXPECT_EQ(skin->attribute("root/none", "x"), "");
    EXPECT_EQ(skin->get_int("root/none", "x"), 0);
    EXPECT_EQ(skin->get_float("root/none", "x"), 0.0f);
    EXPECT_FALSE(skin->get_bool("root/none", "x"));
    EXPECT_EQ(skin->position("root/none"), Point{});
    EXPECT_EQ(skin->color("root/none").ToInt(), 0xFF000000u);
    EXPECT_EQ(skin->file_path("root/none"), "data/");
    // Filled beforehand to show that a failed get_string leaves the caller's value untouched, so
    // callers can preset a default.
    std::string out = "kept";
    EXPECT_FALSE(skin->get_string("root/none", "x", out));
    EXPECT_EQ(out, "kept");
    EXPECT_TRUE(skin->get_string("root/menu", "one", out));
    EXPECT_EQ(out, "1");
}

TEST_F(SkinTest, TextsDecodeEscapesAndShowTheirKeyWhenMissing) {
    EXPECT_EQ(skin->text("strings/menu/play"), "Play");
    EXPECT_EQ(skin->text("strings/menu/lines"), "one\ntwo <b>");
    EXPECT_FALSE(skin->has_text("strings/menu/quit"));
    EXPECT_EQ(skin->text("strings/menu/quit"), "strings/menu/quit");
    zelvo::TextTemplate values;
    values.set_text("%name%", "Ann");
    EXPECT_EQ(skin->format_text("strings/menu/hello", values), "Hello, Ann!");
    // The key that stands in for a missing text is not run through the template: %name% stays as
    // it is instead of becoming Ann.
    EXPECT_EQ(skin->format_text("strings/%name%", values), "strings/%name%");
    EXPECT_EQ(skin->language(), "en");
}

TEST_F(SkinTest, ResourceLookupsThrowOnlyWhereAsked) {
    // The find_ lookups report an unknown id by an empty image or a null font; image() and font()
    // throw for the same ids.
    EXPECT_EQ(skin->find_image("root/menu/background").GetImage(), nullptr);
    EXPECT_EQ(skin->find_font("root/font"), nullptr);
    try {
        skin->image("root/menu/background");
        ADD_FAILURE() << "no throw";
    } catch (const Plinth::ResourceManagerException& e) {
        // rfind with position 0 tests for a prefix, so the message may go on after the id.
        EXPECT_EQ(e.mText.rfind("Image resource not found: root/menu/background", 0), 0u) << e.mText;
    }
    EXPECT_THROW(skin->font("root/font"), Plinth::ResourceManagerException);
}

TEST_F(SkinTest, LoadResourcesSkipsALoadedGroupAndThrowsTheManagersError) {
    fonttest::WritePng(dir, "a.png", 1, 1, {0xFF0000FFu});
    // Common names the picture just written and Broken one that does not exist, so one group can
    // load while the other fails. The file replaces the fixture's manifest at the same path, so no
    // setter needs to be called again.
    fonttest::WriteFile(dir, "resources.xml",
                        "<ResourceManifest><Resources id=\"Common\"><Image id=\"a\" path=\"" + dir +
                            "/a.png\"/></Resources><Resources id=\"Broken\"><Image id=\"b\" path=\"" + dir +
                            "/missing.png\"/></Resources></ResourceManifest>");
    zelvo::plinth::create_skin_and_load(&resources, "Common");
    skin = zelvo::plinth::skin();
    EXPECT_EQ(resources.loads, 1);
    EXPECT_NE(skin->find_image("a").GetImage(), nullptr);
    skin->load_resources("Common");
    // Still 1: the skin found the group loaded and did not ask the manager a second time.
    EXPECT_EQ(resources.loads, 1);

    try {
        skin->load_resources("Broken");
        ADD_FAILURE() << "no throw";
    } catch (const std::runtime_error& e) {
        // The exception carries the manager's own error text, and the same text must reach the
        // log.
        EXPECT_EQ(std::string(e.what()), resources.ErrorText());
        EXPECT_NE(std::string(e.what()).find("missing.png"), std::string::npos);
        EXPECT_NE(kandrel::test::FrameworkLogText().find(e.what()), std::string::npos);
    }
}

// A damaged file is named with its fault in the skin's faults and in the log; a whole one, or
// none at all, is no fault. What came before the damage is kept.
TEST_F(SkinTest, FilesThatDoNotReadWholeAreNamedWithTheirFault) {
    struct Case {
        const char* skin;
        const char* texts;
        const char* resources;
        // SKIN, TEXTS and RESOURCES stand for the file paths, which are known only once the files
        // are written.
        std::vector<std::string> faults;
    };
    const Case cases[] = {
        {"<root><a x=\"1\"/></root>", "<s><t>T</t></s>", "<ResourceManifest></ResourceManifest>", {}},
        // Cut inside a tag, cut between elements, garbage.
        {"<root><a x=\"1\"/><b y=\"2",
         "<s><t>T</t></s>",
         "<ResourceManifest></ResourceManifest>",
         {"Skin file SKIN: Unexpected End of File on line 1"}},
        {"<root><a x=\"1\"/>\n",
         "<s><t>T</t>",
         "<ResourceManifest></ResourceManifest>",
         {"Skin file SKIN: Unexpected End of File on line 2",
          "Texts file TEXTS: Unexpected End of File on line 1"}},
        {"<root><a x=\"1\"/></root>",
         "\x01\x02garbage>",
         "<ResourceManifest></ResourceManifest>",
         {"Texts file TEXTS: Illegal Character on line 1"}},
        {"<root><a x=\"1\"/></root>",
         "<s><t>T</t></s>",
         // A manifest may end with its last group open; cut inside an element it fails.
         "<ResourceManifest><Resources id=\"Common\"><Ima",
         {"Resources file RESOURCES: Unexpected End of File on Line 1 in File 'RESOURCES'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skin + std::string(" | ") + c.texts + " | " + c.resources);
        const std::string skin_file = fonttest::WriteFile(dir, "skin.xml", c.skin);
        const std::string texts_file = fonttest::WriteFile(dir, "texts.xml", c.texts);
        const std::string resources_file = fonttest::WriteFile(dir, "resources.xml", c.resources);
        zelvo::plinth::create_skin(&resources);
        std::vector<std::string> expected;
        for (std::string fault : c.faults) {
            // A name can occur twice in one fault, as RESOURCES does, so replacing repeats until
            // none is left. The search restarts at the front, so it ends only if the path does not
            // contain the name itself.
            for (const auto& [name, path] : {std::pair<std::string, std::string>{"SKIN", skin_file},
                                             {"TEXTS", texts_file},
                                             {"RESOURCES", resources_file}})
                for (size_t at = fault.find(name); at != std::string::npos; at = fault.find(name))
                    fault.replace(at, name.size(), path);
            expected.push_back(fault);
            EXPECT_NE(kandrel::test::FrameworkLogText().find(fault), std::string::npos) << fault;
        }
        // Comparing the whole list also pins the order, skin before texts, and shows that no
        // faults carry over from the previous row.
        EXPECT_EQ(zelvo::plinth::skin()->faults(), expected);
        EXPECT_EQ(zelvo::plinth::skin()->attribute("root/a", "x"), "1");
    }
    // A missing file is left to the program's content check.
    Skin missing(nullptr, dir + "/none.xml", dir + "/none.xml", "en");
    EXPECT_TRUE(missing.faults().empty());
}

// Tools read the skin without a resource manager: lookups throw as for a missing id.
TEST(SkinWithoutResources, LookupsThrowInsteadOfDereferencingNothing) {
    Skin skin(nullptr, "", "", "en");
    EXPECT_EQ(skin.find_image("root/a").GetImage(), nullptr);
    try {
        skin.image("root/a");
        ADD_FAILURE() << "no throw";
    } catch (const Plinth::ResourceManagerException& e) {
        EXPECT_STREQ(e.what(), "Image resource not found: root/a");
    }
    try {
        skin.font("root/f");
        ADD_FAILURE() << "no throw";
    } catch (const Plinth::ResourceManagerException& e) {
        EXPECT_STREQ(e.what(), "Font resource not found: root/f");
    }
    // Loading a group without a manager cannot succeed, so it throws instead of returning quietly.
    EXPECT_THROW(skin.load_resources("Common"), std::runtime_error);
}

TEST_F(SkinTest, ImageFilesAreLoadedOnceUnlessUncached) {
    Plinth::PlinthAppBase app;
    const std::string data = "data/";
    // file_path gives a path relative to the working folder, so the picture has to lie under data/
    // there, at the place named by the fixture's root/menu.
    std::filesystem::create_directories(data + "menu");
    fonttest::WritePng(data + "menu", "bg.png", 2, 1, {0xFF112233u, 0xFF445566u});
    Skin::ImageFile first = skin->load_image_file("root/menu");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetWidth(), 2);
    EXPECT_EQ(skin->load_image_file("root/menu"), first);
    // The true argument bypasses the cache and yields a separate image, while the handle from
    // before stays valid.
    Skin::ImageFile fresh = skin->load_image_file("root/menu", true);
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, first);
    // A failed load gives an empty handle, cached as well.
    EXPECT_FALSE(skin->load_image_file("root/none"));
    std::filesystem::remove_all(data);
    // The skin outlives the local app, so both handles and the cached images are let go while app
    // still exists.
    first.reset();
    fresh.reset();
    skin->clear_image_cache();
}

}  // namespace
