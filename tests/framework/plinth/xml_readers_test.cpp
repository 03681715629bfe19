/*
 * Checks two readers of XML files: one keeps the tree of nodes and finds them by path, the other
 * flattens attributes into a map from path to value. Fixtures are written to temporary files
 * because both load by file name. A failed load leaves either reader empty.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/plinth/XmlDocument.h"
#include "framework/plinth/XmlProperties.h"
#include "support/test_env.h"

namespace {

using kandrel::test::MakeTempDir;
using kandrel::test::WriteFileBytes;

std::string WriteFixture(const std::string& text) {
    const std::string path = MakeTempDir("xml") + "/f.xml";
    WriteFileBytes(path, text);
    return path;
}

// Numbers carry trailing letters and a leading space on purpose: "12abc" must read as 12 and "
// 1.5x" as 1.5.
const char* kLevels =
    "<?xml version=\"1.0\"?>\n"
    "<levels lives=\"5\">\n"
    "  <adventure><level id=\"1\"><goal>12abc</goal><goal>3</goal></level>"
    "<level id=\"2\"><speed> 1.5x</speed></level></adventure>\n"
    "  <survival/>\n"
    "</levels>\n";

TEST(XmlDocument, FindsTheFirstNodeOfEachNameDownThePath) {
    zelvo::plinth::xml::Document doc(WriteFixture(kLevels));
    ASSERT_EQ(doc.nodes().size(), 1u);
    auto level = doc.find("levels/adventure/level");
    ASSERT_TRUE(level);
    EXPECT_EQ(level->attributes.at("id"), "1");
    ASSERT_EQ(level->children.size(), 2u);
    EXPECT_EQ(level->children[0]->text_as_int(), 12);
    // Backslashes separate path steps just as slashes do.
    EXPECT_EQ(doc.find("levels\\adventure\\level\\goal")->text, "12abc");
    EXPECT_FLOAT_EQ(doc.find("levels/adventure")->children[1]->children[0]->text_as_float(), 1.5f);
    EXPECT_TRUE(doc.find("levels/survival"));
    EXPECT_FALSE(doc.find("levels/shop"));
    // A path starts at the top node, so "adventure" alone is not searched for deeper down.
    EXPECT_FALSE(doc.find("adventure"));
    EXPECT_FALSE(doc.find("levels/adventure/level/goal/x"));
}

TEST(XmlDocument, LoadReplacesTheTreeAndAnswersFalseForAMissingFile) {
    zelvo::plinth::xml::Document doc(WriteFixture(kLevels));
    EXPECT_FALSE(doc.load(MakeTempDir("xml") + "/missing.xml"));
    EXPECT_TRUE(doc.nodes().empty());
    zelvo::plinth::xml::Node empty;
    EXPECT_EQ(empty.text_as_int(), 0);
}

TEST(XmlProperties, FlattensAttributesBelowTheRoot) {
    zelvo::plinth::XmlProperties props;
    ASSERT_TRUE(
        props.load(WriteFixture("<root><shop price=\"10\"/><shop price=\"20\" x=\"1\"/>"
                                "<a><b c=\"d\"/></a></root>")));
    EXPECT_TRUE(props.loaded());
    // Both shops flatten to one key, and the later value replaces the 10.
    EXPECT_EQ(props["shop/@price"], "20");
    EXPECT_EQ(props["a/b/@c"], "d");
    EXPECT_FALSE(props.has("missing/@x"));
    // Reading an absent key through [] inserts it with an empty value, so has() must be asked
    // first.
    EXPECT_EQ(props["missing/@x"], "");
    EXPECT_TRUE(props.has("missing/@x"));
    EXPECT_FALSE(props.load(MakeTempDir("xml") + "/none.xml"));
    EXPECT_FALSE(props.loaded());
    EXPECT_TRUE(props.values().empty());
}

}  // namespace
