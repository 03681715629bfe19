/*
 * Writes small documents to disk, reads them back through XMLParser and compares tokens, error
 * text and line count with literal expectations. ReadDoc carries the simple cases: WriteDoc stores
 * the bytes, and ReadAll drains the parser, turning tokens into strings with Describe and copying
 * the failure state once ReadNext has returned false. Tests that look at sections, reopen a parser
 * or feed damaged input call OpenFile and ReadNext themselves. The random documents come from a
 * generator with a fixed seed, so a failing one comes up again on the next run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/resources/XMLParser.h"
#include "support/test_env.h"

namespace {

using Plinth::XMLParser;
using Plinth::XMLToken;

// The counter gives each call its own file name, so a second document in one test can't overwrite
// the first, even if both land in the same directory.
std::string WriteDoc(const std::string& bytes) {
    static int n = 0;
    const std::string path = kandrel::test::MakeTempDir("xml") + "/doc" + std::to_string(n++) + ".xml";
    kandrel::test::WriteFileBytes(path, bytes);
    return path;
}

// Compact form of one token: S:name{a=1,b=2} E:name T:text I:target|body.
std::string Describe(const XMLToken& t) {
    std::string s;
    switch (t.kind) {
        case XMLToken::StartTag: {
            s = "S:" + t.value;
            if (!t.attributes.empty()) {
                s += "{";
                bool first = true;
                // Attributes print in the container's iteration order, not in document order: '<d
                // f=1 e=...>' is expected as {e=...,f=1}.
                for (const auto& [k, v] : t.attributes) {
                    if (!first) s += ",";
                    s += k + "=" + v;
                    first = false;
                }
                s += "}";
            }
            break;
        }
        case XMLToken::EndTag: s = "E:" + t.value; break;
        case XMLToken::Text: s = "T:" + t.value; break;
        case XMLToken::Instruction: s = "I:" + t.value + "|" + t.body; break;
        // A kind without a case prints as its number, so it shows up as a mismatch in the token
        // list instead of vanishing.
        default: s = "?" + std::to_string(t.kind); break;
    }
    return s;
}

struct ReadResult {
    std::vector<std::string> tokens;
    bool failed = false;
    std::string error;
    int line = 0;
};

// Reads on from wherever the parser stands, so a caller may open the file and check its state
// first. The line is the one where reading stopped.
ReadResult ReadAll(XMLParser& p) {
    ReadResult r;
    XMLToken t;
    while (p.ReadNext(t)) r.tokens.push_back(Describe(t));
    r.failed = p.HasFailed();
    r.error = p.ErrorText();
    r.line = p.Line();
    return r;
}

ReadResult ReadDoc(const std::string& bytes) {
    XMLParser p;
    // ASSERT_TRUE can't be used in a function that returns a value, so a failed open is recorded
    // here and reading goes on.
    EXPECT_TRUE(p.OpenFile(WriteDoc(bytes)));
    return ReadAll(p);
}

using Tokens = std::vector<std::string>;

TEST(XMLParser, TokenSequences) {
    struct Case {
        const char* doc;
        Tokens tokens;
    };
    // Some rows pin down surprising results. '<!-- note -->' yields nothing, while '<!--note-->'
    // without the blanks is read as a start tag. White space in text collapses to one blank except
    // between double quotes, and an unknown entity shrinks to '&'. Entities are decoded in tag and
    // attribute names too.
    const Case cases[] = {
        {"", {}},
        {"<a></a>", {"S:a", "E:a"}},
        {"<a/>", {"S:a", "E:a"}},
        {"<a />", {"S:a", "E:a"}},
        {"<a x=1/>", {"S:a{x=1}", "E:a"}},
        {"<a x=1 />", {"S:a{x=1}", "E:a"}},
        {"<a x=\"1\"/>", {"S:a{x=1}", "E:a"}},
        {"<a x=\"1\" />", {"S:a{x=1}", "E:a"}},
        // A last value ending in "/" closes the element and loses the "/".
        {"<dir path=\"data/\">", {"S:dir{path=data}", "E:dir"}},
        {"<dir path=data/>", {"S:dir{path=data}", "E:dir"}},
        // Decoded once, however the element closes.
        {"<a x=&amp;lt;/>", {"S:a{x=&lt;}", "E:a"}},
        {"<a x=&amp;lt; />", {"S:a{x=&lt;}", "E:a"}},
        {"<d e=\"&amp;lt;\"/>", {"S:d{e=&lt;}", "E:d"}},
        {"<d f=1 e=\"&amp;amp;&quot;\"/>", {"S:d{e=&amp;\",f=1}", "E:d"}},
        // Only double quotes quote.
        {"<a x='1'/>", {"S:a{x='1'}", "E:a"}},
        {"<a x=1 y=2></a>", {"S:a{x=1,y=2}", "E:a"}},
        {"<a x = 1></a>", {"S:a{x=1}", "E:a"}},
        {"<a x=\"\" y=2></a>", {"S:a{x=,y=2}", "E:a"}},
        {"<a x=1 x=2></a>", {"S:a{x=2}", "E:a"}},
        {"<a x=\"a <b> c\"></a>", {"S:a{x=a <b> c}", "E:a"}},
        {"<a x=\"k=v\"></a>", {"S:a{x=k=v}", "E:a"}},
        {"<a>  Hello   big  world </a>", {"S:a", "T:Hello big world", "E:a"}},
        {"<a>say \"a  <b> c\" now</a>", {"S:a", "T:say \"a  <b> c\" now", "E:a"}},
        {"<a>x &lt; y &amp;&amp; &unknown; &amp;lt; a & b</a>", {"S:a", "T:x < y && & &lt; a & b", "E:a"}},
        {"<a><!-- note --></a>", {"S:a", "E:a"}},
        {"<a><!-- note --> text</a>", {"S:a", "T:text", "E:a"}},
        {"<!--note-->", {"S:!--note--"}},
        {"<?xml version=1.0?><r/>", {"I:xml| version=1.0", "S:r", "E:r"}},
        {"<?pi?>", {"I:pi|"}},
        {"<a\tx=1\n\r\ny=2></a >", {"S:a{x=1,y=2}", "E:a"}},
        {"<r><a>t</a><b/></r>", {"S:r", "S:a", "T:t", "E:a", "S:b", "E:b", "E:r"}},
        {"<a>\xC0\xFF</a>", {"S:a", "T:\xC0\xFF", "E:a"}},
        {"<&lt;x a&amp;=&gt;/>", {"S:<x{a&=>}", "E:<x"}},
    };
    for (const Case& c : cases) {
        const ReadResult r = ReadDoc(c.doc);
        EXPECT_EQ(r.tokens, c.tokens) << c.doc;
        // An element still open at the end of the file is no failure: '<!--note-->' gives its
        // start tag and then a normal end.
        EXPECT_FALSE(r.failed) << c.doc << ": " << r.error;
        EXPECT_EQ(r.error, "") << c.doc;
    }
}

TEST(XMLParser, SectionsAndSelfClosingEndTagNeedNoFileBytes) {
    XMLParser p;
    ASSERT_TRUE(
        p.OpenFile(WriteDoc("<ResourceManifest><Resources id=x><Image/></Resources></ResourceManifest>")));
    // The same token object is passed to each read, so ReadNext must clear old attributes;
    // otherwise the id of Resources would show up in 'S:Image'.
    XMLToken t;
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"S:ResourceManifest", ""},
        {"S:Resources{id=x}", "ResourceManifest"},
        {"S:Image", "ResourceManifest/Resources"},
        {"E:Image", "ResourceManifest/Resources/Image"},
        {"E:Resources", "ResourceManifest/Resources"},
        {"E:ResourceManifest", "ResourceManifest"},
    };
    for (const auto& [desc, section] : expected) {
        ASSERT_TRUE(p.ReadNext(t)) << p.ErrorText();
        EXPECT_EQ(Describe(t), desc);
        // A start tag reports the path of its ancestors, an end tag the path including its own
        // element. Image therefore starts in 'ResourceManifest/Resources' and ends in
        // 'ResourceManifest/Resources/Image'.
        EXPECT_EQ(t.section, section) << desc;
    }
    EXPECT_FALSE(p.ReadNext(t));
    EXPECT_FALSE(p.HasFailed());

    // The end tag of '<a/>' comes even after the file is gone.
    XMLParser q;
    ASSERT_TRUE(q.OpenFile(WriteDoc("<a/>")));
    // Only the start tag is taken here, so the end tag is still owed when the next file opens.
    ASSERT_TRUE(q.ReadNext(t));
    ASSERT_TRUE(q.OpenFile(WriteDoc("")));
    EXPECT_FALSE(q.ReadNext(t)) << "the pending end tag must not leak into the next file";
    EXPECT_FALSE(q.HasFailed());
}

TEST(XMLParser, TheSevenErrorsWithTheirLines) {
    struct Case {
        const char* doc;
        const char* error;
        int line;
        // Tokens delivered before the failing read. In '<a>\na > b</a>' the text before the stray
        // '>' is never delivered, so only the start tag counts.
        size_t tokensBefore;
    };
    const Case cases[] = {
        {"<a>\n</b>", "End 'b' Doesn't Match Start 'a'", 2, 1},
        {"<r><a>\n\n</r>", "End 'r' Doesn't Match Start 'a'", 3, 2},
        {"\n</a>", "Unexpected End", 2, 0},
        {"<a>\n<b", "Unexpected End of File", 2, 1},
        {"<a>\n\n\x01</a>", "Illegal Character", 3, 1},
        {"<a <b>", "Unexpected '<'", 1, 0},
        {"<a>\na > b</a>", "Unexpected '>'", 2, 1},
        {"<!-- never closed\n\n", "Unexpected End of File", 3, 0},
    };
    for (const Case& c : cases) {
        const ReadResult r = ReadDoc(c.doc);
        EXPECT_TRUE(r.failed) << c.doc;
        EXPECT_EQ(r.error, c.error) << c.doc;
        EXPECT_EQ(r.line, c.line) << c.doc;
        EXPECT_EQ(r.tokens.size(), c.tokensBefore) << c.doc;
    }

    XMLParser p;
    const std::string missing = kandrel::test::MakeTempDir() + "/none.xml";
    EXPECT_FALSE(p.OpenFile(missing));
    EXPECT_TRUE(p.HasFailed());
    EXPECT_EQ(p.ErrorText(), "Unable to open file " + missing);
    EXPECT_EQ(p.Line(), 0);
    EXPECT_EQ(p.FileName(), "");
    XMLToken t;
    EXPECT_FALSE(p.ReadNext(t));
}

TEST(XMLParser, LinesCountAlikeForLfAndCrLf) {
    const std::string lf = "<a x=\"1\n2\">\n<!-- c\nc -->\ntext\nmore\n</a>\n</b>";
    std::string crlf;
    for (char c : lf) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    const ReadResult a = ReadDoc(lf);
    const ReadResult b = ReadDoc(crlf);
    EXPECT_EQ(a.tokens, (Tokens{"S:a{x=1\n2}", "T:text more", "E:a"}));
    // The expected value holds a bare line feed, so the CR of a pair has to be dropped even
    // between quotes.
    EXPECT_EQ(b.tokens, a.tokens);
    EXPECT_EQ(a.error, "Unexpected End");
    EXPECT_EQ(b.error, a.error);
    EXPECT_EQ(a.line, 8);
    EXPECT_EQ(b.line, 8);
    // A lone CR is plain white space.
    EXPECT_EQ(ReadDoc("<a>x\ry</a>").tokens, (Tokens{"S:a", "T:x y", "E:a"}));
}

TEST(XMLParser, ReopeningStartsAFreshDocument) {
    XMLParser p;
    // The text token leaves its "<" pushed back, with two elements open.
    ASSERT_TRUE(p.OpenFile(WriteDoc("<a><b>text<")));
    XMLToken t;
    // Three reads take both start tags and the text, leaving the final '<' unread.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(p.ReadNext(t));
    EXPECT_EQ(Describe(t), "T:text");
    const std::string second = WriteDoc("<c/>\n");
    ASSERT_TRUE(p.OpenFile(second));
    EXPECT_EQ(p.FileName(), second);
    EXPECT_EQ(p.Line(), 1);
    const ReadResult r = ReadAll(p);
    // A '<' or an open element carried over from the first document would alter these tokens or
    // make the read fail.
    EXPECT_EQ(r.tokens, (Tokens{"S:c", "E:c"}));
    EXPECT_FALSE(r.failed) << r.error;
    EXPECT_EQ(r.line, 2);

    // A failed open keeps the old name and leaves nothing to read.
    EXPECT_FALSE(p.OpenFile(second + ".missing"));
    EXPECT_EQ(p.FileName(), second);
    EXPECT_FALSE(p.ReadNext(t));
}

TEST(XMLParser, FilesAreFoundThroughThePlatformPaths) {
    const std::string dir = kandrel::test::MakeTempDir();
    kandrel::test::WriteFileBytes(dir + "/Res.XML", "<r/>");
    XMLParser p;
    // The path differs from the stored name in separator and letter case, and OpenFile has to
    // resolve both.
    ASSERT_TRUE(p.OpenFile(dir + "\\res.xml"));
    EXPECT_EQ(ReadAll(p).tokens, (Tokens{"S:r", "E:r"}));
}

TEST(XMLParser, LongDocumentsCrossTheReadBuffer) {
    std::string doc = "<r>";
    std::string expectText;
    // The document grows to about 309,000 bytes, so it takes several 64 KiB reads and tags get cut
    // at their borders.
    for (int i = 0; i < 20000; ++i) doc += "<i n=\"" + std::to_string(i) + "\"/>\r\n";
    doc += "</r>";
    const ReadResult r = ReadDoc(doc);
    ASSERT_FALSE(r.failed) << r.error;
    // Two tokens for 'r' and two for each 'i'. This must be an ASSERT, because the next check
    // indexes into the vector.
    ASSERT_EQ(r.tokens.size(), 2u + 2u * 20000u);
    // Index 0 is 'S:r', so the start tag of element i sits at 1 + 2 * i.
    EXPECT_EQ(r.tokens[1 + 2 * 12345], "S:i{n=12345}");
    EXPECT_EQ(r.line, 20001);
}

TEST(XMLParser, CrLfSplitAcrossReads) {
    // The pair straddles the first 64 KiB read; inside quotes every byte is kept.
    const std::string doc = "<r a=\"" + std::string(65529, 'x') + "\r\n\"/>";
    ASSERT_EQ(doc[65535], '\r');
    XMLParser p;
    ASSERT_TRUE(p.OpenFile(WriteDoc(doc)));
    XMLToken t;
    ASSERT_TRUE(p.ReadNext(t)) << p.ErrorText();
    // The pair must still join into one line feed, so the parser has to handle a CR whose
    // successor hasn't been read yet.
    EXPECT_EQ(t.attributes["a"], std::string(65529, 'x') + "\n");
    EXPECT_EQ(p.Line(), 2);
}

TEST(XMLParser, EntityDecoding) {
    using Plinth::DecodeXMLEntities;
    EXPECT_EQ(DecodeXMLEntities("&lt;&gt;&amp;&quot;&apos;&nbsp;&cr;"), "<>&\"' \n");
    // Entity names are case sensitive, so '&LT;' is unknown and becomes '&', as does the empty
    // name in '&;'.
    EXPECT_EQ(DecodeXMLEntities("&LT; &; &amp;lt; a & b"), "& & &lt; a & b");
    // Everything from '&' to the next ';' is taken as a name, blanks included, so '& b;' shrinks
    // to '&'. Without a later ';' the '&' stays as it is.
    EXPECT_EQ(DecodeXMLEntities("a & b; c"), "a & c");
    EXPECT_EQ(DecodeXMLEntities("tail &"), "tail &");
}

// Damaged documents end with a clear error or a valid result; never a crash or a hang.
void ExpectSane(const std::string& bytes) {
    // The mismatch message contains element names, so it is matched by its prefix further down.
    // The nesting error is not accepted here.
    static const std::vector<std::string> known = {"Unexpected End of File", "Unexpected '<'",
                                                   "Unexpected '>'", "Unexpected End", "Illegal Character"};
    XMLParser p;
    ASSERT_TRUE(p.OpenFile(WriteDoc(bytes)));
    XMLToken t;
    // Bounds the loop: n bytes may yield at most n + 1 tokens, so an endless stream of tokens
    // fails the test.
    size_t reads = 0;
    while (p.ReadNext(t)) ASSERT_LT(++reads, bytes.size() + 2);
    if (p.HasFailed()) {
        const std::string e = p.ErrorText();
        const bool ok = std::find(known.begin(), known.end(), e) != known.end() || e.rfind("End '", 0) == 0;
        EXPECT_TRUE(ok) << e;
    }
    EXPECT_GE(p.Line(), 1);
}

TEST(XMLParser, DamagedDocuments) {
    const std::string sample =
        "<?xml version=\"1.0\"?>\r\n<ResourceManifest>\r\n  <Resources id=\"Common\">\r\n"
        "    <SetDefaults path=\"images\\\" idprefix=\"IMAGE_\"/>\r\n"
        "    <Image id=\"BALL\" path=ball alphacolor=\"FFFFFF\" />\r\n"
        "    <!-- a comment with <tags> -->\r\n    <Font id=F path=\"fonts/a.txt\"/>text &amp; more\r\n"
        "  </Resources>\r\n</ResourceManifest>\r\n";
    // The intact sample has to read without failure, or the damaged copies below would prove
    // little.
    ASSERT_FALSE(ReadDoc(sample).failed);
    // Cuts after each byte, from the empty document to the whole sample, so the end falls inside
    // tags, quotes, the comment and CR LF pairs.
    for (size_t n = 0; n <= sample.size(); ++n) ExpectSane(sample.substr(0, n));
    std::mt19937 rng(7);
    for (int i = 0; i < 300; ++i) {
        std::string s = sample;
        const int flips = 1 + static_cast<int>(rng() % 4);
        // Toggles one bit of one byte. Two flips may cancel out, which is harmless because
        // ExpectSane accepts valid documents as well.
        for (int f = 0; f < flips; ++f) s[rng() % s.size()] ^= static_cast<char>(1u << (rng() % 8));
        ExpectSane(s);
    }
    const std::string alphabet = "<>/?!-=\" \n\r\tab&;";
    for (int i = 0; i < 200; ++i) {
        std::string s(1 + rng() % 200, '\0');
        // Odd rounds use arbitrary bytes; even rounds draw from the alphabet, so that tags, quotes
        // and entities have a chance to form.
        for (char& c : s) c = (i % 2) ? static_cast<char>(rng()) : alphabet[rng() % alphabet.size()];
        ExpectSane(s);
    }
}

}  // namespace

// Two limits share one error: the number of open elements and the length of their joined path.
// Names of 1000 bytes pass at four levels, 4 * 1000 + 3 separators = 4003 bytes, and fail at five.
TEST(XMLParser, NestingIsBoundedInLevelsAndPathBytes) {
    auto nested = [](int levels, const std::string& name) {
        std::string doc;
        for (int i = 0; i < levels; ++i) doc += "<" + name + ">";
        for (int i = 0; i < levels; ++i) doc += "</" + name + ">";
        return doc;
    };
    struct Case {
        std::string doc;
        bool whole;
    } cases[] = {
        {nested(XMLParser::kMaxDepth, "a"), true},
        {nested(XMLParser::kMaxDepth + 1, "a"), false},
        {nested(200000, "a"), false},
        {nested(4, std::string(1000, 'n')), true},
        {nested(5, std::string(1000, 'n')), false},  // 5004 bytes of path
    };
    for (const Case& c : cases) {
        XMLParser p;
        ASSERT_TRUE(p.OpenFile(WriteDoc(c.doc)));
        XMLToken t;
        size_t tokens = 0;
        while (p.ReadNext(t)) ++tokens;
        // Prints the size instead of the text, since the deepest document is 1.4 million bytes
        // long.
        EXPECT_EQ(p.HasFailed(), !c.whole) << c.doc.size();
        if (c.whole) {
            // These documents hold nothing but plain start and end tags, so each '<' stands for
            // one token.
            EXPECT_EQ(tokens, static_cast<size_t>(std::count(c.doc.begin(), c.doc.end(), '<')));
        } else {
            EXPECT_EQ(p.ErrorText(), "Elements Nested Too Deeply");
        }
    }
}
