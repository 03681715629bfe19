/*
 * Pins down the text helpers: case mapping, trimming, search, number parsing, printf-style
 * formatting and digit grouping. The parsers return success and write the number through a
 * reference, so their tables check both results for each input. Formatting is tried with short and
 * long arguments and beyond its cap.
 */
#include "engine/util/Strings.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(Strings, CaseAndTrimTouchOnlyAsciiAndWhiteSpace) {
    EXPECT_EQ(Plinth::UppercaseCopy("abc XyZ 09 \xE0\xFF"), "ABC XYZ 09 \xE0\xFF");
    EXPECT_EQ(Plinth::LowercaseCopy("ABC xYz \xC0"), "abc xyz \xC0");
    EXPECT_EQ(Plinth::TrimmedCopy(" \t\r\n\v\fa b\t \r\n"), "a b");
    EXPECT_EQ(Plinth::TrimmedCopy(" \t\n "), "");
    EXPECT_EQ(Plinth::TrimmedCopy(""), "");
}

TEST(Strings, FindTextIgnoringCase) {
    EXPECT_EQ(Plinth::FindTextIgnoringCase("Hello World", "WORLD"), 6);
    EXPECT_EQ(Plinth::FindTextIgnoringCase("Hello", "xyz"), -1);
    EXPECT_EQ(Plinth::FindTextIgnoringCase("", "a"), -1);
    // An empty text gives -1 even for an empty search string, while a non-empty text contains the
    // empty string at 0.
    EXPECT_EQ(Plinth::FindTextIgnoringCase("", ""), -1);
    EXPECT_EQ(Plinth::FindTextIgnoringCase("abc", ""), 0);
}

TEST(Strings, ParseIntegerTable) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // The x counts as a hex mark in second place, after a 0 or a minus sign: "-x10" is -16, but
    // "-0x10" and "x10" fail. A lone minus and a bare "0x" succeed with the value 0.
    const Case cases[] = {
        {"123", true, 123},
        {"-42", true, -42},
        {"0x1F", true, 31},
        {"0X1f", true, 31},
        {"-x10", true, -16},
        {"-0x10", false, 0},
        {"12a", false, 0},
        {"-", true, 0},
        {"", false, 0},
        {"x10", false, 0},
        {"1x0", false, 0},
        {" 1", false, 0},
        {"0x", true, 0},
        {"0xffffffff", true, -1},
        // Plain 32-bit arithmetic: values past the range wrap around.
        {"2147483648", true, INT_MIN},
        {"4294967297", true, 1},
        {"-2147483648", true, INT_MIN},
    };
    for (const Case& c : cases) {
        // Starting from 777 shows that a failed parse also writes its output: the failing rows
        // expect 0, not the old value.
        int value = 777;
        EXPECT_EQ(Plinth::ParseInteger(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(Strings, ParseDecimalTable) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"3.25", true, 3.25}, {"-0.5", true, -0.5}, {".5", true, 0.5}, {"5.", true, 5.0},
        {"42", true, 42.0},   {"1.2.3", false, 0},  {"1e5", false, 0}, {"", false, 0},
        {"1.5x", false, 0},   {"a", false, 0},      {"-", true, 0},
    };
    for (const Case& c : cases) {
        double value = 777;
        EXPECT_EQ(Plinth::ParseDecimal(c.text, value), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
}

TEST(Strings, FormatTextAroundTheFirstBufferSize) {
    // The suffix "|42|end" adds seven characters, so the results run from 7 to 5007 characters.
    for (size_t length : {size_t{0}, size_t{159}, size_t{160}, size_t{161}, size_t{5000}}) {
        const std::string body(length, 'a');
        // Arguments after the long one must survive the second formatting pass.
        EXPECT_EQ(Plinth::FormatText("%s|%d|%s", body.c_str(), 42, "end"), body + "|42|end") << length;
    }
}

TEST(Strings, FormatTextIsCutAtItsCap) {
    // The width argument pads "x" on the left to 2,000,000 columns. The cut falls inside that
    // padding, so the last character kept is a space and neither "x" nor "tail" appears.
    const std::string text = Plinth::FormatText("%*s%s", 2'000'000, "x", "tail");
    ASSERT_EQ(text.size(), Plinth::kMaxFormattedLength);
    EXPECT_EQ(text.back(), ' ');
}

TEST(Strings, GroupThousands) {
    struct Case {
        int value;
        const char* text;
    };
    // 999 and 100000 have digit counts divisible by three and must not start with a comma. A
    // negative value gives an empty string.
    const Case cases[] = {{0, "0"},
                          {999, "999"},
                          {1000, "1,000"},
                          {1234567, "1,234,567"},
                          {100000, "100,000"},
                          {INT_MAX, "2,147,483,647"},
                          {-1, ""}};
    for (const Case& c : cases) EXPECT_EQ(Plinth::GroupThousands(c.value), c.text) << c.value;
}

}  // namespace
