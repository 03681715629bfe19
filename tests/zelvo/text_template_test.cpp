/*
 * Checks a text template that replaces keys in a string by their values, in place. The keys are
 * applied one after another in key order, and the search goes on behind each inserted value. So a
 * value may bring in a later key, but it cannot set off an earlier key or its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "zelvo/text_template.h"

namespace {

std::string apply(const zelvo::TextTemplate& t, std::string text) {
    t.substitute(text);
    return text;
}

TEST(TextTemplate, ReplacesEveryOccurrence) {
    zelvo::TextTemplate t;
    t.set_text("%name%", "Rosa");
    t.set_number("%score%", 1250);
    EXPECT_EQ(apply(t, "%name% scored %score%, well done %name%!"), "Rosa scored 1250, well done Rosa!");
    EXPECT_EQ(apply(t, "nothing to fill"), "nothing to fill");
    EXPECT_EQ(apply(zelvo::TextTemplate(), "%name%"), "%name%");
}

TEST(TextTemplate, KeysApplyInKeyOrder) {
    zelvo::TextTemplate t;
    t.set_text("%count%", "x");
    t.set_text("%total%", "%count%");
    // "%count%" comes first and finds nothing; "%total%" then writes "%count%".
    EXPECT_EQ(apply(t, "%total%"), "%count%");

    zelvo::TextTemplate later;
    later.set_text("%a%", "%b%");
    later.set_text("%b%", "done");
    // A value holding a later key is filled in when that key comes.
    EXPECT_EQ(apply(later, "%a%"), "done");
}

TEST(TextTemplate, AValueHoldingItsOwnKeyEnds) {
    zelvo::TextTemplate t;
    // The scan continues behind the inserted "[%x%]"; searching the new text again would find the
    // key without end.
    t.set_text("%x%", "[%x%]");
    EXPECT_EQ(apply(t, "%x% and %x%"), "[%x%] and [%x%]");
    t.set_text("%x%", "%x%%x%");
    EXPECT_EQ(apply(t, "%x%"), "%x%%x%");
}

TEST(TextTemplate, LastValueWinsAndNumbersAreDecimal) {
    zelvo::TextTemplate t;
    t.set_text("%v%", "first");
    t.set_text("%v%", "second");
    EXPECT_EQ(apply(t, "%v%"), "second");
    t.set_number("%v%", -12);
    EXPECT_EQ(apply(t, "%v%"), "-12");
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so it cannot be
    // negated as one literal.
    t.set_number("%v%", -2147483647 - 1);
    EXPECT_EQ(apply(t, "%v%"), "-2147483648");
    t.set_text("%v%", "");
    EXPECT_EQ(apply(t, "a%v%b"), "ab");
}

TEST(TextTemplate, KeysAreInternedOnce) {
    const std::string* a = zelvo::intern_template_key("%same%");
    // Joined at run time so that the characters lie at another address; equal pointers then show a
    // lookup by content.
    const std::string* b = zelvo::intern_template_key(std::string("%sa") + "me%");
    EXPECT_EQ(a, b);
    EXPECT_EQ(*a, "%same%");
    zelvo::TextTemplate t;
    t.set_text("", "never");
    EXPECT_EQ(apply(t, "text"), "text");
}

}  // namespace
