/*
 * Checks the text format that describes fonts, from splitting one command into nested lists up to
 * the layers, glyph tables and defines of a loaded font. The parser tests feed text to a parser
 * that only records, so tokenizing is seen apart from what font commands do. The font tests write
 * a description to a temporary folder, load it and compare either the resulting data or the exact
 * error text, which quotes the file's path, the line and the command. Later tests damage a working
 * description in a repeatable way and push defines past their limits, where loading has to stop
 * with an error.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/fonts/FontData.h"
#include "engine/graphics/MemoryImage.h"
#include "font_test_util.h"
#include "platform/system/crand.h"
#include "support/test_env.h"

namespace Plinth {
namespace {

// A parser that records commands instead of running them.
class RecordingParser : public DescParser {
public:
    // Returning true lets the parser go on to the next command, so a whole file ends up in the
    // list in file order.
    bool HandleCommand(const ListDataElement& params) override {
        commands.push_back(DataToString(&params));
        return true;
    }
    std::vector<std::string> commands;
};

// The path is kept beside the data because error texts quote it, and a test can only build the
// expected message if it knows where the description was written.
struct LoadedFont {
    std::unique_ptr<FontData> data = std::make_unique<FontData>();
    std::string path;
};

// The result of Load is dropped on purpose, since tests read mLoaded and mErrorText instead. The
// default folder is made anew at each call; a test whose description names an image passes the
// folder that already holds it.
LoadedFont LoadText(const std::string& text, const std::string& dir = kandrel::test::MakeTempDir("font")) {
    LoadedFont font;
    font.path = fonttest::WriteFile(dir, "font.txt", text);
    font.data->Load(nullptr, font.path);
    return font;
}

// Builds the whole message so that tests can compare it exactly. Line breaks are \r\n, and the
// command is quoted without its closing semicolon.
std::string ErrorFor(const LoadedFont& font, const std::string& text, int line, const std::string& command) {
    return "Font Descriptor Error in " + font.path + "\r\n" + text + " on Line " + std::to_string(line) +
           ":\r\n\r\n" + command;
}

TEST(DescParserTest, TokenizerBuildsListsAndReportsErrors) {
    struct Case {
        const char* text;
        const char* expected;  // DataToString of the list, or the error text
        bool ok;
    } cases[] = {
        {"Cmd a, b\tc\nd", "(Cmd, a, b, c, d)", true},
        {"Cmd (1 2 (3 4)) 5", "(Cmd, (1, 2, (3, 4)), 5)", true},
        {"Cmd 'a b, c' \"x 'y' z\"", "(Cmd, 'a b, c', \"x 'y' z\")", true},
        {"Cmd a\\ b \\(", "(Cmd, a b, ()", true},
        {"Cmd ()", "(Cmd, ())", true},
        {"Cmd (1 2", "Unterminated List", false},
        {"Cmd 1)", "Unexpected List End", false},
        {"Cmd abc(1)", "Unexpected List Start", false},
        {"Cmd 'abc", "Unterminated Single Quotes", false},
        {"Cmd \"abc", "Unterminated Double Quotes", false},
    };
    // Parser, list and position are new for each case, so an error text or a half-built list from
    // one case can't leak into the next.
    for (const Case& c : cases) {
        RecordingParser parser;
        ListDataElement list;
        size_t pos = 0;
        const bool ok = parser.ParseList(c.text, list, false, pos);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(ok ? DescParser::DataToString(&list) : parser.mErrorText, c.expected) << c.text;
    }
}

TEST(DescParserTest, DeepNestingIsRefusedNotRecursedInto) {
    RecordingParser parser;
    ListDataElement list;
    size_t pos = 0;
    // None of the 100000 lists is closed, so the depth error has to come before the end of the
    // text is reached; otherwise the report would be "Unterminated List". Recursing once per
    // bracket could use up the stack.
    EXPECT_FALSE(parser.ParseList("Cmd " + std::string(100000, '('), list, false, pos));
    EXPECT_EQ(parser.mErrorText, "Lists Nested Too Deeply");
}

TEST(DescParserTest, UnquoteKeepsOneOfADoubledQuote) {
    EXPECT_EQ(DescParser::Unquote("'a''b'"), "a'b");
    EXPECT_EQ(DescParser::Unquote("\"x\"\"y\""), "x\"y");
    // Without an opening quote the text isn't a quoted string, so the trailing quote is kept.
    EXPECT_EQ(DescParser::Unquote("plain'"), "plain'");
}

TEST(DescParserTest, CommandsSpanLinesAndCommentsAreDropped) {
    const std::string dir = kandrel::test::MakeTempDir("desc");
    const std::string path = fonttest::WriteFile(dir, "d.txt",
                                                 "# heading\r\n"
                                                 "First a\n"
                                                 "# inside the pending command\n"
                                                 "   b;  # after the end\n"
                                                 "Second 'x;y' \"q\\\"r\";\n"
                                                 "Third");
    RecordingParser parser;
    // The file holds one case per rule. A comment inside a pending command vanishes and "a" and
    // "b" still join into one command, a semicolon inside quotes doesn't end the command, and the
    // last command counts although no semicolon follows it.
    ASSERT_TRUE(parser.LoadDescriptor(path));
    ASSERT_EQ(parser.commands.size(), 3u);
    EXPECT_EQ(parser.commands[0], "(First, a, b)");
    EXPECT_EQ(parser.commands[1], "(Second, 'x;y', \"q\"r\")");
    EXPECT_EQ(parser.commands[2], "(Third)");
    EXPECT_FALSE(parser.LoadDescriptor(dir + "/missing.txt"));
}

TEST(FontDataTest, ErrorsCarryFileLineAndCommandAndStopTheFile) {
    struct Case {
        const char* text;
        const char* error;
        int line;
        const char* command;
    } cases[] = {
        {"CreateLayer Main;\nLayerSetAscent Main 5;\n\nBogus 1;\nCreateLayer Late;", "Unknown Command", 4,
         "Bogus 1"},
        {"CreateLayer Main;\nLayerSetAscent Main;", "Invalid Number of Parameters", 2, "LayerSetAscent Main"},
        {"CreateLayer Main;\nLayerSetAscent\n  Main x1;", "Invalid Paramater Type", 2,
         "LayerSetAscent\nMain x1"},
        {"LayerSetAscent Nope 1;", "Invalid Paramater Type", 1, "LayerSetAscent Nope 1"},
        {"CreateLayer M;\nLayerSetKerningPairs M ('AVX') (1);", "Invalid Paramater Type", 2,
         "LayerSetKerningPairs M ('AVX') (1)"},
        {"CreateLayer M;\nLayerSetCharWidths M ('a' 'b') (1);", "List Size Mismatch", 2,
         "LayerSetCharWidths M ('a' 'b') (1)"},
        {"CreateLayer M;\nLayerSetDrawMode M 2;", "Invalid Paramater Type", 2, "LayerSetDrawMode M 2"},
        {"CreateLayer M;\nLayerSetImageMap M ('a') ((0 0 1 1));", "Layer image not set", 2,
         "LayerSetImageMap M ('a') ((0 0 1 1))"},
        {"CreateLayer M;\nLayerSetImage M 'none.png';", "Failed to Load Image", 2,
         "LayerSetImage M 'none.png'"},
        {"(a) b;", "Missing Command", 1, "(a) b"},
        {"Define X (1 2;", "Unterminated List", 1, "Define X (1 2"},
        {"Define X 1);", "Unexpected List End", 1, "Define X 1)"},
        {"SetCharMap (a) ('b');", "Invalid Paramater Type", 1, "SetCharMap (a) ('b')"},
        {"Define 5 1;", "Invalid Paramater Type", 1, "Define 5 1"},
    };
    for (const Case& c : cases) {
        LoadedFont font = LoadText(c.text);
        EXPECT_FALSE(font.data->mLoaded) << c.text;
        EXPECT_EQ(font.data->mErrorText, ErrorFor(font, c.error, c.line, c.command)) << c.text;
        // Layer names are stored in upper case, so the lookup uses "LATE". In the first case a
        // CreateLayer follows the bad command, and its absence shows that nothing after the error
        // was run.
        EXPECT_EQ(font.data->mLayerNames.count("LATE"), 0u);
    }
}

TEST(FontDataTest, UndefinedNamesAreReportedBeforeTheTypeError) {
    // Here abc is unquoted and no define has that name, so it can't stand for a string. Two
    // reports follow from the one command.
    LoadedFont font = LoadText("CreateLayer M;\nSetCharMap (abc) ('b');");
    EXPECT_FALSE(font.data->mLoaded);
    // The last report wins the stored text; the first named the culprit.
    EXPECT_EQ(font.data->mErrorText, ErrorFor(font, "Invalid Paramater Type", 2, "SetCharMap (abc) ('b')"));
}

TEST(FontDataTest, LayerAlreadyExistsIsReportedButLoadingGoesOn) {
    LoadedFont font = LoadText("CreateLayer Main; CreateLayer MAIN; LayerSetAscent main 7;");
    EXPECT_TRUE(font.data->mLoaded);
    EXPECT_EQ(font.data->mErrorText, ErrorFor(font, "Layer Already Exists", 1, "CreateLayer MAIN"));
    ASSERT_EQ(font.data->mLayers.size(), 1u);
    EXPECT_EQ(font.data->mLayers.front().mAscent, 7);
}

TEST(FontDataTest, DefinesAndValueCommands) {
    LoadedFont font = LoadText(
        "Define Foo 'a''b';\n"
        "Define Widths (5 7 9);\n"
        "Define Alias Widths;\n"
        "CreateHorzSpanRectList R (10 20 0 16) Alias;\n"
        "SetDefaultPointSize 12;\n"
        "SetCharMap ('x' 'y') ('X' 'Y');\n"
        "CreateLayer Main;\n"
        "LayerSetColorMult Main (1 0.5 0 1);\n"
        "LayerSetColorAdd Main (0 0 0.2 0);\n"
        "LayerSetOffset Main (3 -4);\n"
        "LayerSetCharWidths Main ('A' 'V' 'W') Widths;\n"
        "LayerSetKerningPairs Main ('AV' 'VA') (-3 200);\n"
        "LayerPointRange Main 10 -1;\n"
        "LayerRequireTags Main ('bold' \"Italic\");\n"
        "CreateLayerFrom Copy MAIN;\n"
        "LayerSetSpacing Copy 2;\n");
    FontData& data = *font.data;
    ASSERT_TRUE(data.mLoaded) << data.mErrorText;
    std::string foo;
    SingleDataElement fooName("Foo");
    // GetStringValue follows the name to its define and removes the quotes, turning the doubled
    // quote into one. FindDefine, used next, gives the stored value with its quotes untouched.
    ASSERT_TRUE(data.GetStringValue(&fooName, foo));
    EXPECT_EQ(foo, "a'b");
    EXPECT_EQ(DescParser::DataToString(data.FindDefine("Foo")), "'a''b'");
    // The rectangles are laid side by side from the starting one, and its own width of 0 is
    // replaced by each width in turn: x is 10, then 10 + 5 = 15, then 15 + 7 = 22. The widths
    // arrive through two names, Alias and then Widths, and "r" finds R because define names ignore
    // case.
    EXPECT_EQ(DescParser::DataToString(data.FindDefine("r")),
              "((10, 20, 5, 16), (15, 20, 7, 16), (22, 20, 9, 16))");
    EXPECT_EQ(data.mDefaultPointSize, 12);
    EXPECT_EQ(data.mCharMap[uint8_t('x')], 'X');
    // A character that SetCharMap doesn't mention maps to itself.
    EXPECT_EQ(data.mCharMap[uint8_t('z')], 'z');

    ASSERT_EQ(data.mLayers.size(), 2u);
    const FontLayerDef& main = data.mLayers.front();
    EXPECT_EQ(main.mColorMult.mRed, 255);
    // Fractions are scaled to 255 and cut, not rounded: 0.5 gives 127.5 and is stored as 127,
    // while 0.2 gives 51.
    EXPECT_EQ(main.mColorMult.mGreen, 127);
    EXPECT_EQ(main.mColorMult.mBlue, 0);
    EXPECT_EQ(main.mColorMult.mAlpha, 255);
    EXPECT_EQ(main.mColorAdd.mBlue, 51);
    EXPECT_EQ(main.mOffsetX, 3);
    EXPECT_EQ(main.mOffsetY, -4);
    EXPECT_EQ(main.mGlyphs[uint8_t('A')].mWidth, 5);
    EXPECT_EQ(main.mGlyphs[uint8_t('V')].mWidth, 7);
    EXPECT_EQ(main.mGlyphs[uint8_t('W')].mWidth, 9);
    // Kerning is stored with the first character of the pair and indexed by the second, so 'AV'
    // and 'VA' are separate entries. The next value, 200, wraps to 200 - 256 = -56.
    EXPECT_EQ(main.mGlyphs[uint8_t('A')].mKerning[uint8_t('V')], -3);
    EXPECT_EQ(main.mGlyphs[uint8_t('V')].mKerning[uint8_t('A')], int8_t(200));  // kept in a signed byte
    EXPECT_EQ(main.mMinPointSize, 10);
    EXPECT_EQ(main.mMaxPointSize, -1);
    // Tags are stored in upper case, and either kind of quote is accepted.
    EXPECT_EQ(main.mRequiredTags, (std::vector<std::string>{"BOLD", "ITALIC"}));
    // CreateLayerFrom takes over what the source layer holds at that moment, here the widths.
    // Afterwards the two are independent: spacing set on Copy leaves Main at 0.
    const FontLayerDef& copy = data.mLayers.back();
    EXPECT_EQ(copy.mGlyphs[uint8_t('V')].mWidth, 7);
    EXPECT_EQ(copy.mSpacing, 2);
    EXPECT_EQ(main.mSpacing, 0);
    // The name table holds the address of the layer itself, so a layer must not move in memory
    // when others are added after it.
    EXPECT_EQ(data.mLayerNames.at("COPY"), &copy);
}

TEST(FontDataTest, ImageMapIsBoundedByTheImageAndSetsTheHeight) {
    const std::string dir = kandrel::test::MakeTempDir("map");
    fonttest::WritePng(dir, "sheet.png", 8, 6, std::vector<uint32_t>(48, 0xFFFFFFFF));
    LoadedFont font = LoadText(
        "CreateLayer M;\n"
        "LayerSetImage M 'sheet.png';\n"
        "LayerSetCharOffsets M ('a') ((0 2));\n"
        "LayerSetImageMap M ('a' 'b') ((0 0 4 3) (4 0 4 6));\n"
        "LayerSetCharOffsets M ('b') ((0 9));\n",
        dir);
    // The height is worked out when the image map is set, as the largest offset plus glyph height:
    // 'a' gives 2 + 3 = 5 and 'b' gives 0 + 6 = 6. The later offset of 9 for 'b' would make 15 if
    // it counted.
    ASSERT_TRUE(font.data->mLoaded) << font.data->mErrorText;
    const FontLayerDef& layer = font.data->mLayers.front();
    EXPECT_EQ(layer.mGlyphs[uint8_t('b')].mImageRect, Rect(4, 0, 4, 6));
    EXPECT_EQ(layer.mHeight, 6);  // offsets set after the map do not count

    // A glyph lowered by its offset can be the one that makes the layer tallest.
    LoadedFont lowered = LoadText(
        "CreateLayer M;\n"
        "LayerSetImage M 'sheet.png';\n"
        "LayerSetCharOffsets M ('a') ((0 4));\n"
        "LayerSetImageMap M ('a' 'b') ((0 0 4 3) (4 0 4 6));\n",
        dir);
    ASSERT_TRUE(lowered.data->mLoaded) << lowered.data->mErrorText;
    EXPECT_EQ(lowered.data->mLayers.front().mHeight, 3 + 4);

    for (const char* rect : {"(5 0 4 3)", "(0 4 4 3)", "(-1 0 1 1)", "(0 0 2147483647 1)"}) {
        LoadedFont bad =
            LoadText(std::string("CreateLayer M; LayerSetImage M 'sheet.png';\nLayerSetImageMap M ('a') (") +
                         rect + ");",
                     dir);
        EXPECT_FALSE(bad.data->mLoaded) << rect;
        EXPECT_NE(bad.data->mErrorText.find("Image rectangle out of bounds on Line 2"), std::string::npos)
            << rect;
    }
}

TEST(FontDataTest, LegacyWidthsLayGlyphsSideBySideAndMapLetterCase) {
    const std::string dir = kandrel::test::MakeTempDir("legacy");
    const std::string widths = fonttest::WriteFile(dir, "w.txt", "4 9\na 3 B 5\nc 2\n");
    auto* image = new MemoryImage();
    image->Allocate(10, 12);
    FontData data;
    data.AddRef();
    // The table starts with the width of a space and the ascent, then gives pairs of character and
    // width. Glyphs are cut from the image from left to right in that order, each as tall as the
    // image: 'a' takes x 0 to 2 and 'B' starts at 3.
    ASSERT_TRUE(data.LoadLegacy(image, widths));
    ASSERT_TRUE(data.mLoaded);
    const FontLayerDef& layer = data.mLayers.front();
    EXPECT_EQ(layer.mImage.GetImage(), image);
    EXPECT_EQ(layer.mAscent, 9);
    EXPECT_EQ(layer.mHeight, 12);
    EXPECT_EQ(layer.mGlyphs[uint8_t(' ')].mWidth, 4);
    EXPECT_EQ(layer.mGlyphs[uint8_t('a')].mImageRect, Rect(0, 0, 3, 12));
    EXPECT_EQ(layer.mGlyphs[uint8_t('B')].mImageRect, Rect(3, 0, 5, 12));
    // The table runs past the 10-pixel image: the advance stays, the picture is cut.
    EXPECT_EQ(layer.mGlyphs[uint8_t('c')].mImageRect, Rect(8, 0, 2, 12));
    // A letter without a width of its own borrows the other case if the table lists that one. 'd'
    // is listed in neither case and keeps mapping to itself.
    EXPECT_EQ(data.mCharMap[uint8_t('A')], 'a');
    EXPECT_EQ(data.mCharMap[uint8_t('b')], 'B');
    EXPECT_EQ(data.mCharMap[uint8_t('C')], 'c');
    EXPECT_EQ(data.mCharMap[uint8_t('d')], 'd');

    FontData missing;
    auto* other = new MemoryImage();  // owned by the data even when the table is missing
    EXPECT_FALSE(missing.LoadLegacy(other, dir + "/none.txt"));
    EXPECT_FALSE(missing.mLoaded);
}

// Damaged descriptions: every outcome is a clear error or a loaded font, never a crash.
TEST(FontDataTest, DamagedDescriptionsFailCleanly) {
    const std::string dir = kandrel::test::MakeTempDir("fuzz");
    fonttest::WritePng(dir, "sheet.png", 16, 8, std::vector<uint32_t>(128, 0xFF808080));
    const std::string good =
        "# sample\nDefine W (3 4 5);\nCreateHorzSpanRectList R (0 0 0 8) W;\nSetDefaultPointSize 12;\n"
        "CreateLayer Main;\nLayerSetImage Main 'sheet.png';\nLayerSetImageMap Main ('a' 'b' 'c') R;\n"
        "LayerSetCharWidths Main ('a' 'b' 'c') W;\nLayerSetKerningPairs Main ('ab') (-1);\n"
        "LayerSetColorMult Main (1 0.5 0.25 1);\nLayerSetAscent Main 6;\nCreateLayerFrom Shadow Main;\n"
        "LayerSetBaseOrder Shadow -1;\nLayerSetOffset Shadow (1 1);\nLayerRequireTags Shadow ('shadow');\n";
    {
        // The undamaged text has to load first; otherwise the damaged variants below could all
        // fail for one unrelated reason and prove nothing.
        LoadedFont font = LoadText(good, dir);
        ASSERT_TRUE(font.data->mLoaded) << font.data->mErrorText;
    }
    // A fixed seed gives the same damage on every run, so a failure can be repeated.
    platform::CSrand(7);
    auto check = [&](const std::string& text) {
        LoadedFont font = LoadText(text, dir);
        if (!font.data->mLoaded) {
            // rfind with position 0 can only match at the start, so this asks that the error text
            // begins with the prefix. A variant that still loads is accepted as it is.
            EXPECT_EQ(font.data->mErrorText.rfind("Font Descriptor Error in ", 0), 0u) << text;
        }
    };
    // Cuts the text at every third position, starting with an empty file, so it ends inside names,
    // quotes, lists and comments.
    for (size_t cut = 0; cut < good.size(); cut += 3) check(good.substr(0, cut));
    for (int round = 0; round < 300; ++round) {
        std::string text = good;
        // Each round starts from the good text again and flips one bit in up to three bytes, which
        // keeps most commands intact and reaches code behind the tokenizer.
        for (int flips = 0; flips < 3; ++flips)
            text[size_t(platform::CRand()) % text.size()] ^= char(1 << (platform::CRand() % 8));
        check(text);
    }
    const char alphabet[] = "();'\"\\#, \n\tabLayerSet0123456789-+.()";
    for (int round = 0; round < 200; ++round) {
        std::string text;
        // The alphabet is mostly characters that mean something to the parser. The - 1 leaves out
        // the string's closing zero, so no zero byte is put into the text.
        for (int i = 0; i < 120; ++i) text += alphabet[platform::CRand() % (sizeof alphabet - 1)];
        check(text);
    }
}

// Each define may copy the ones before it many times: the copies are bounded in size and depth.
TEST(FontDataTest, DefinesThatMultiplyOrNestWithoutEndAreRefused) {
    std::string eightfold = "Define L0 (1 2 3 4 5 6 7 8);\n";
    for (int i = 1; i <= 6; ++i) {
        const std::string prev = "L" + std::to_string(i - 1);
        eightfold += "Define L" + std::to_string(i) + " (" + prev;
        for (int k = 1; k < 8; ++k) eightfold += " " + prev;
        eightfold += ");\n";
    }
    // N0 is a plain value and each later define wraps the previous one in a list, so Ni is i lists
    // deep and stands on line i + 1. The define with depth kMaxListDepth is the one refused, and
    // the extra ones after it must not be reached.
    std::string chain = "Define N0 1;\n";
    for (int i = 1; i <= DescParser::kMaxListDepth + 4; ++i)
        chain += "Define N" + std::to_string(i) + " (N" + std::to_string(i - 1) + ");\n";
    struct Case {
        std::string text;
        int line;  // of the define that goes too far
    } cases[] = {
        {eightfold, 6},  // 8^6 values
        {chain, DescParser::kMaxListDepth + 1},
    };
    for (const Case& c : cases) {
        LoadedFont font = LoadText(c.text + "CreateLayer Late;");
        EXPECT_FALSE(font.data->mLoaded);
        // Only the line is compared, not the wording, so both limits can share this check.
        EXPECT_NE(font.data->mErrorText.find(" on Line " + std::to_string(c.line) + ":"), std::string::npos)
            << font.data->mErrorText;
        EXPECT_EQ(font.data->mLayerNames.count("LATE"), 0u);
    }
    // Up to the limits, defines resolve in full.
    LoadedFont within = LoadText(eightfold.substr(0, eightfold.find("Define L5")) + "CreateLayer Late;");
    // The cut text ends with L4, whose 8^5 = 32768 values are still accepted.
    EXPECT_TRUE(within.data->mLoaded) << within.data->mErrorText;
}

}  // namespace
}  // namespace Plinth
