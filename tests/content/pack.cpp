/*
 * Gives the content tests their view of the generated pack: paths into it, small readers for its
 * XML and number lists, and a fixture with a live skin. The free functions keep no state, and each
 * call that takes a file reads it afresh. The fixture changes process-wide settings, so its set-up
 * saves the current folder and the sound data folder, and its tear-down puts them back.
 */
#include "pack.h"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "engine/resources/XMLParser.h"
#include "framework/plinth/NumberList.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "platform/dsound/audio_device.h"
#include "platform/system/folders.h"
#include "support/test_env.h"

namespace contenttest {

std::string ProgramDir() { return KANDREL_PROGRAM_DIR; }
std::string InPack(const std::string& relative) { return ProgramDir() + "/" + relative; }

std::string ParseError(const std::string& file) {
    Plinth::XMLParser parser;
    if (!parser.OpenFile(file)) return "cannot open " + file;
    Plinth::XMLToken t;
    // Tokens are thrown away; the loop ends at the end of the file or at an error, and only
    // HasFailed tells which.
    while (parser.ReadNext(t)) {}
    return parser.HasFailed() ? parser.ErrorText() + " on line " + std::to_string(parser.Line()) : "";
}

std::map<std::string, std::string> Flatten(const std::string& file) {
    std::map<std::string, std::string> keys;
    zelvo::plinth::flatten_skin_file(file, keys);
    return keys;
}

const zelvo::plinth::xml::Node* Child(const zelvo::plinth::xml::Node& node, const std::string& name) {
    // Looks at direct children only and returns the first match; the tree keeps ownership, so the
    // pointer must not outlive it.
    for (const auto& c : node.children)
        if (c->name == name) return c.get();
    return nullptr;
}

std::string Attr(const zelvo::plinth::xml::Node& node, const std::string& name) {
    const auto it = node.attributes.find(name);
    // A missing attribute and an empty one look the same here; Has tells them apart.
    return it == node.attributes.end() ? std::string() : it->second;
}

bool Has(const zelvo::plinth::xml::Node& node, const std::string& name) {
    return node.attributes.count(name) != 0;
}

std::vector<int> Numbers(const std::string& text) { return zelvo::plinth::read_number_list(text, SIZE_MAX); }

bool StrictInt(const std::string& text, int& value) {
    // Parsing stops at the first character that doesn't fit, so "12px" leaves 12 in value yet
    // returns false; use value only on true.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::vector<Required> ReadRequired() {
    std::vector<Required> out;
    std::ifstream in(std::string(KANDREL_CONTENT_TEST_DIR) + "/required_ids.txt");
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before the skip, so blank and # lines keep the reported number equal to the
        // file's own.
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        Required r{"", "", number};
        words >> r.kind >> r.id;
        out.push_back(r);
    }
    return out;
}

void PackSkin::SetUp() {
    // Saved before the first assertion, because TearDown runs even when SetUp fails.
    previous_ = platform::CurrentFolder();
    previous_cache_ = Plinth::DSoundManager::AppDataFolder();
    // The game runs in its program folder: manifest and skin paths are relative to it.
    ASSERT_TRUE(platform::SetCurrentFolder(ProgramDir()));
    platform::SetAudioBackend(platform::AudioBackend::Headless);
    Plinth::DSoundManager::SetAppDataFolder(kandrel::test::MakeTempDir("sounds") + "/");
    sounds = std::make_unique<Plinth::DSoundManager>(&window_, false);
    resources.SetSoundManager(sounds.get());
    // create_skin is handed no paths, so language and files must be set before it.
    zelvo::plinth::set_language("en");
    zelvo::plinth::set_resources_file("xml/resource.xml");
    zelvo::plinth::set_skin_file("xml/en/skin_en.xml");
    zelvo::plinth::set_texts_file("xml/en/en.xml");
    zelvo::plinth::create_skin(&resources);
    skin = zelvo::plinth::skin();
    ASSERT_NE(skin, nullptr);
    ASSERT_FALSE(resources.HasFailed()) << resources.ErrorText();
}

void PackSkin::TearDown() {
    platform::SetCurrentFolder(previous_);
    Plinth::DSoundManager::SetAppDataFolder(previous_cache_);
}

}  // namespace contenttest
