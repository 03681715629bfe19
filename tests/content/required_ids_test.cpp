// Every id the game reads is in the pack: the list in required_ids.txt against the game's own
// skin over the pack (manifest, skin and string table).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "engine/imagelib/ImageLib.h"
#include "framework/plinth/Skin.h"
#include "pack.h"

namespace contenttest {
namespace {

class RequiredIds : public PackSkin {
protected:
    void SetUp() override {
        PackSkin::SetUp();
        ASSERT_NO_THROW(skin->load_resources("Loading")) << resources.ErrorText();
        ASSERT_NO_THROW(skin->load_resources("Common")) << resources.ErrorText();
        required = ReadRequired();
        ASSERT_GT(required.size(), 400u);
    }
    // Why the id is missing, or empty when it is there.
    std::string Missing(const Required& r) const;

    std::vector<Required> required;
};

std::string RequiredIds::Missing(const Required& r) const {
    auto image = [&](const std::string& id) {
        return skin->find_image(id).GetImage() ? "" : "no image " + id + ". ";
    };
    if (r.kind == "image") return image(r.id);
    if (r.kind == "font") return skin->find_font(r.id) ? "" : "no font";
    if (r.kind == "anim") {
        // A play time of 0 would run every cel for the fallback 100 ms.
        return image(r.id) + (skin->get_float(r.id, "play_time") > 0 ? "" : "no @play_time");
    }
    if (r.kind == "button" || r.kind == "check") {
        std::string out;
        for (const char* face : {"normal", "active", "selected", "disabled"}) {
            out += image(r.id + "/" + face);
            if (r.kind == "check") out += image(r.id + "/checked-" + face);
        }
        return out;
    }
    if (r.kind == "screen") {
        const zelvo::plinth::Point size = skin->dimensions(r.id);
        if (!skin->has_attribute(r.id, "position")) return "no @position";
        return size.x > 0 && size.y > 0 ? "" : "no @dimensions";
    }
    if (r.kind == "skin") return skin->has(r.id) ? "" : "not in the skin";
    if (r.kind == "text") {
        if (!skin->has_text(r.id)) return "not in the strings";
        // A text equal to its key cannot be told from a missing one on the screen.
        const std::string text = skin->text(r.id);
        return text.empty() || text == r.id ? "shows its key" : "";
    }
    if (r.kind == "logo") {
        std::string path;
        if (!skin->get_string(r.id, "path", path)) return "no @path";
        // The logos' paths are relative to the program folder, not to the data folder.
        return ImageLib::LoadImageFile(InPack(path), false) ? "" : "cannot load " + path;
    }
    if (r.kind == "sound") return std::ifstream(InPack("data/sounds/" + r.id + ".wav")) ? "" : "no file";
    if (r.kind == "file") return std::ifstream(InPack(r.id)) ? "" : "no file";
    return "unknown kind " + r.kind;
}

TEST_F(RequiredIds, EveryIdTheGameReadsIsInThePack) {
    for (const Required& r : required) {
        const std::string why = Missing(r);
        EXPECT_EQ(why, "") << "required_ids.txt line " << r.line << ": " << r.kind << " " << r.id;
    }
}

// The checker itself must notice a hole, or a passing run says nothing.
TEST_F(RequiredIds, AMissingIdOfEveryKindIsReported) {
    const char* kinds[] = {"image", "font", "anim", "button", "check", "screen",
                           "skin",  "text", "logo", "sound",  "file"};
    for (const char* kind : kinds) EXPECT_NE(Missing({kind, "root/no_such_thing", 1}), "") << kind;
    // Present as an image, but without its play time.
    EXPECT_EQ(Missing({"anim", "root/buyers/gold", 1}), "no @play_time");
    // Present with a position, but without dimensions.
    EXPECT_EQ(Missing({"screen", "root/main_menu/play", 1}), "no @dimensions");
}

// Every text of the strings file is one the game reads, so a typo in a key cannot hide.
TEST_F(RequiredIds, EveryStringIsAKeyTheGameReads) {
    std::set<std::string> known;
    for (const Required& r : required)
        if (r.kind == "text") known.insert(r.id);
    for (const auto& [key, value] : Flatten(InPack("xml/en/en.xml"))) {
        if (key.rfind("root/start_location/", 0) == 0) continue;  // dialogues: checked with the story
        EXPECT_TRUE(known.count(key)) << key << " is read by nothing";
    }
}

// The start-location dialogues name their pictures; a stage without one shows its location's.
TEST_F(RequiredIds, EveryDialoguePictureExists) {
    const std::string prefix = "root/start_location/";
    int pictures = 0;
    for (const auto& [key, value] : Flatten(InPack("xml/en/en.xml"))) {
        if (key.rfind(prefix, 0) != 0) continue;
        const size_t at = key.find("/@");
        const std::string name = key.substr(at + 2);
        if (name.rfind("image", 0) == 0) {
            EXPECT_TRUE(skin->find_image(prefix + value).GetImage()) << key << " names " << value;
            ++pictures;
        }
        if (name == "text" || name == "ph0") {
            const std::string location =
                key.substr(prefix.size(), key.find('/', prefix.size()) - prefix.size());
            EXPECT_TRUE(skin->find_image(prefix + location).GetImage()) << location;
        }
    }
    EXPECT_GT(pictures, 0);
}

}  // namespace
}  // namespace contenttest
