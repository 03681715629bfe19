// Every id the game reads is in the pack: the list in required_ids.txt against the manifest, the
// skin and the string table, read the way the game's readers read them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "engine/imagelib/ImageLib.h"
#include "engine/resources/XMLParser.h"
#include "pack.h"

namespace contenttest {
namespace {

struct Manifest {
    std::set<std::string> images, fonts;
};

Manifest ReadManifest() {
    Manifest m;
    Plinth::XMLParser parser;
    EXPECT_TRUE(parser.OpenFile(InPack("xml/resource.xml")));
    Plinth::XMLToken t;
    while (parser.ReadNext(t)) {
        if (t.kind != Plinth::XMLToken::StartTag || !t.attributes.count("id")) continue;
        if (t.value == "Image") m.images.insert(t.attributes.at("id"));
        if (t.value == "Font") m.fonts.insert(t.attributes.at("id"));
    }
    return m;
}

class RequiredIds : public ::testing::Test {
protected:
    void SetUp() override {
        manifest = ReadManifest();
        skin = Flatten(InPack("xml/en/skin_en.xml"));
        texts = Flatten(InPack("xml/en/en.xml"));
        ASSERT_EQ(skin.error, "");
        ASSERT_EQ(texts.error, "");
        required = ReadRequired();
        ASSERT_GT(required.size(), 400u);
    }
    bool HasSkin(const std::string& key) const { return skin.keys.count(key) != 0; }
    // Why the id is missing, or empty when it is there.
    std::string Missing(const Required& r) const;

    Manifest manifest;
    Flat skin, texts;
    std::vector<Required> required;
};

std::string RequiredIds::Missing(const Required& r) const {
    auto image = [&](const std::string& id) { return manifest.images.count(id) ? "" : "no image " + id; };
    if (r.kind == "image") return image(r.id);
    if (r.kind == "font") return manifest.fonts.count(r.id) ? "" : "no font";
    if (r.kind == "anim") {
        if (!manifest.images.count(r.id)) return "no image";
        const auto it = skin.keys.find(r.id + "/@play_time");
        // A play time of 0 would run every cel for the fallback 100 ms.
        return it != skin.keys.end() && std::atof(it->second.c_str()) > 0 ? "" : "no @play_time";
    }
    if (r.kind == "button" || r.kind == "check") {
        std::string out;
        for (const char* face : {"normal", "active", "selected", "disabled"}) {
            out += image(r.id + "/" + face);
            if (r.kind == "check") out += image(r.id + "/checked-" + face);
        }
        return out;
    }
    if (r.kind == "screen")
        return HasSkin(r.id + "/@position") && HasSkin(r.id + "/@dimensions") ? ""
                                                                              : "no @position or @dimensions";
    if (r.kind == "skin") return HasSkin(r.id) ? "" : "not in the skin";
    if (r.kind == "text") {
        const auto it = texts.keys.find(r.id);
        // A missing text shows its own key on the screen.
        if (it == texts.keys.end()) return "not in the strings";
        return it->second.empty() || it->second == r.id ? "shows its key" : "";
    }
    if (r.kind == "logo") {
        const auto it = skin.keys.find(r.id + "/@path");
        if (it == skin.keys.end()) return "no @path";
        return ImageLib::LoadImageFile(InPack(it->second), false) ? "" : "cannot load " + it->second;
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
    texts.keys["root/selfish/@text"] = "root/selfish/@text";
    EXPECT_EQ(Missing({"text", "root/selfish/@text", 1}), "shows its key");
    skin.keys.erase("root/gather_effect/t0/@play_time");
    EXPECT_EQ(Missing({"anim", "root/gather_effect/t0", 1}), "no @play_time");
}

// Every text the strings file holds is one the game reads, so a typo in a key cannot hide.
TEST_F(RequiredIds, EveryStringIsAKeyTheGameReads) {
    std::set<std::string> known;
    for (const Required& r : required)
        if (r.kind == "text") known.insert(r.id);
    for (const auto& [key, value] : texts.keys) {
        if (key.rfind("root/start_location/", 0) == 0) continue;  // dialogues: checked with the story
        EXPECT_TRUE(known.count(key)) << key << " is read by nothing";
    }
}

}  // namespace
}  // namespace contenttest
