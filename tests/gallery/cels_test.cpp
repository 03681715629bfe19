// The pack's pictures cut into cels: the game plays them as animations (their skin entry has a
// play time); any other picture is drawn whole, and a strip of cels drawn whole shows every cel
// at once.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/plinth/XmlDocument.h"

namespace kandrel::test {
namespace {

const std::string kPackFolder = KANDREL_PROGRAM_DIR;

// The manifest's pictures cut into more than one row or column, by id.
std::vector<std::string> CutPictures(const zelvo::plinth::xml::Document& manifest) {
    std::vector<std::string> ids;
    const std::function<void(const zelvo::plinth::xml::Node&)> walk =
        [&](const zelvo::plinth::xml::Node& node) {
            if (node.name == "Image") {
                for (const char* cut : {"rows", "cols"}) {
                    const auto found = node.attributes.find(cut);
                    if (found != node.attributes.end() && std::stoi(found->second) > 1) {
                        ids.push_back(node.attributes.at("id"));
                        break;
                    }
                }
            }
            for (const auto& child : node.children) walk(*child);
        };
    for (const auto& node : manifest.nodes()) walk(*node);
    return ids;
}

TEST(ScreensPack, EveryPictureCutIntoCelsIsPlayedAsAnAnimation) {
    const zelvo::plinth::xml::Document manifest(kPackFolder + "/xml/resource.xml");
    const zelvo::plinth::xml::Document skin(kPackFolder + "/xml/en/skin_en.xml");
    const std::vector<std::string> cut = CutPictures(manifest);
    // The pack has animations: the walk found them.
    ASSERT_FALSE(cut.empty());
    for (const std::string& id : cut) {
        const std::shared_ptr<zelvo::plinth::xml::Node> entry = skin.find(id);
        EXPECT_TRUE(entry && entry->attributes.count("play_time") != 0)
            << id << " is cut into cels but drawn whole: every cel shows at once";
    }
}

}  // namespace
}  // namespace kandrel::test
