#pragma once
// Helpers of the content-pack checks: where the generated pack lies, the game's own readers set
// up over it, and the list of ids the game reads.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/DSoundManager.h"
#include "framework/plinth/ResourceManager.h"
#include "framework/plinth/XmlNode.h"

namespace zelvo::plinth {
class Skin;
}

namespace contenttest {

// The program folder the build generated the pack into.
std::string ProgramDir();
// A file of the program folder.
std::string InPack(const std::string& relative);

// The parser's error for a file, empty when it reads to its end.
std::string ParseError(const std::string& file);
// The keys of a file as the skin reader flattens it.
std::map<std::string, std::string> Flatten(const std::string& file);

// The node of that name below a node, or null; an attribute or the empty text.
const zelvo::plinth::xml::Node* Child(const zelvo::plinth::xml::Node& node, const std::string& name);
std::string Attr(const zelvo::plinth::xml::Node& node, const std::string& name);
bool Has(const zelvo::plinth::xml::Node& node, const std::string& name);

// Number lists as the game reads them (one separator after each number).
std::vector<int> Numbers(const std::string& text);
// Strict integer: the whole text is one decimal number.
bool StrictInt(const std::string& text, int& value);

// The required ids: one "<kind> <id>" a line.
struct Required {
    std::string kind, id;
    int line;
};
std::vector<Required> ReadRequired();

// The game's skin over the pack, as the game creates it in its program folder, with the sounds
// going to a headless sound manager.
class PackSkin : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    zelvo::plinth::Skin* skin = nullptr;
    zelvo::plinth::ResourceManager resources{nullptr};
    std::unique_ptr<Plinth::DSoundManager> sounds;

private:
    std::string previous_;
    std::string previous_cache_;
    int window_ = 0;
};

}  // namespace contenttest
