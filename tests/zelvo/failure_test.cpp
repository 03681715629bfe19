/*
 * Checks the exact texts of exceptions and error descriptions, the logging that precedes a library
 * failure, and the replaceable allocator. Error descriptions can be chained and are formatted into
 * a buffer of limited size, either directly or through an exception that takes its message from
 * them. The logging tests remember the default log's text first and compare only what was added,
 * since that log is shared by the run. The allocator test swaps a process-wide setting, which has
 * to be back in place when it ends.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "zelvo/failure.h"
#include "zelvo/log.h"
#include "zelvo_env.h"

namespace {

using zelvo::ErrorInfo;
using zelvo::TextualErrorInfo;

// Gives the empty-text test a derived class, to show that the default message names the object's
// real class and not its base.
struct LocalFailure : zelvo::Exception {
    using zelvo::Exception::Exception;
};

}  // namespace

// The string is chosen freely and not derived from the type: LocalFailure sits in an unnamed
// namespace, yet is reported as part of tests.
ZELVO_CLASS_NAME(LocalFailure, "class tests::LocalFailure");

namespace {

TEST(Exception, EmptyTextNamesItsClass) {
    EXPECT_STREQ(zelvo::Exception().what(), "class zelvo::Exception");
    EXPECT_STREQ(zelvo::Exception("").what(), "class zelvo::Exception");
    // The cast selects the character-pointer constructor; a null text then counts as an empty one.
    EXPECT_STREQ(zelvo::Exception(static_cast<const char*>(nullptr)).what(), "class zelvo::Exception");
    EXPECT_STREQ(LocalFailure().what(), "class tests::LocalFailure");
    EXPECT_STREQ(zelvo::FactoryExc("class a::B").what(), "Factory<class a::B> not found");
}

TEST(Exception, LongTextKeepsItsFirst2047Characters) {
    // The lengths lie at the limit, one past it and far beyond it. 2047 characters survive whole,
    // 2048 lose one and 5000 lose 2953.
    for (size_t length : {2047u, 2048u, 5000u}) {
        const std::string text(length, 'q');
        zelvo::Exception e(text.c_str());
        EXPECT_EQ(std::strlen(e.what()), std::min<size_t>(length, 2047)) << length;
        zelvo::Exception copy(e);
        EXPECT_STREQ(copy.what(), e.what());
    }
}

// This class replaces the usual default, its class name, with a fixed phrase. A text or an error
// description given to it still wins.
TEST(Exception, IoFailureDefaultsToIoError) {
    EXPECT_STREQ(zelvo::io::Failure().what(), "i/o error");
    EXPECT_STREQ(zelvo::io::Failure("").what(), "i/o error");
    EXPECT_STREQ(zelvo::io::Failure("disk gone").what(), "disk gone");
    zelvo::io::Failure from_info(TextualErrorInfo("bad", "file.dat"));
    EXPECT_STREQ(from_info.what(), "bad ('file.dat')");
}

TEST(ErrorInfo, FormatsChainsAndContexts) {
    const ErrorInfo empty;
    EXPECT_EQ(empty.text(), "");
    const ErrorInfo context_only("ctx");
    // The context brings its own leading space, which stays even when no text stands before it.
    EXPECT_EQ(context_only.text(), " ('ctx')");

    const TextualErrorInfo inner("inner", "in.dat");
    const TextualErrorInfo outer("outer: ", "out.dat", &inner);
    // The inner description is inserted whole, with its context, between the outer text and the
    // outer context.
    EXPECT_EQ(outer.text(), "outer: inner ('in.dat') ('out.dat')");

    EXPECT_EQ(zelvo::io::InvalidFactoryIdError(7, 3).text(),
              "Invalid factory id (7) while loading object. There are 3 factories loaded at this time.");
    EXPECT_EQ(zelvo::io::InvalidFactoryNameLengthError(5000, "save.dat").text(),
              "Invalid factory name length (5000). ('save.dat')");
}

TEST(ErrorInfo, NeverWritesBeyondTheBuffer) {
    const TextualErrorInfo inner("inner", "in.dat");
    const TextualErrorInfo outer("outer text", "context", &inner);
    const std::string full = outer.text();
    // The full text has 38 characters, so sizes 0 to 40 cover each possible cut, the exact fit at
    // 39 with the terminator, and one size to spare.
    for (size_t size = 0; size <= full.size() + 2; ++size) {
        // Eight extra marks follow the permitted area, and any write past the given size would
        // change them.
        std::string buffer(size + 8, '#');
        const size_t n = outer.format(size ? buffer.data() : nullptr, size);
        // With no room even for a terminator, nothing may be written, so a null buffer is
        // acceptable here.
        if (size == 0) {
            EXPECT_EQ(n, 0u);
            continue;
        }
        // The returned length leaves out the terminator, so it stays below the size, and the text
        // is a clean prefix of the full one.
        EXPECT_LT(n, size);
        EXPECT_EQ(buffer[n], '\0');
        EXPECT_EQ(std::string(buffer.data(), n), full.substr(0, n)) << size;
        EXPECT_EQ(buffer.substr(size), std::string(8, '#')) << "overrun at size " << size;
    }
    EXPECT_EQ(outer.format(nullptr, 100), 0u);
}

TEST(ErrorInfo, SystemErrorCapturesTheLastErrorWhenMade) {
    // Code 0 means taking errno at construction. It is changed right afterwards to prove that the
    // description kept ENOENT and does not read errno again when formatted.
    errno = ENOENT;
    const zelvo::SystemErrorInfo info(0, "x.dat");
    errno = EACCES;
    EXPECT_EQ(info.code(), ENOENT);
    EXPECT_EQ(info.text(), std::string(std::strerror(ENOENT)) + " ('x.dat')");
    const zelvo::SystemErrorInfo given(EACCES);
    EXPECT_EQ(given.text(), std::strerror(EACCES));
}

TEST(FailureHook, EveryLibraryFailureWritesOneEntryThenThrows) {
    // The expected entries hold only with the assertion switch off, so the test stops at once if
    // it is on.
    ASSERT_FALSE(zelvo::assertion_switch.load());
    const std::string before = kandrel::test::DefaultLogText();
    zelvo::FailureSite site{"src/x.cpp", 12, "zelvo::X::run"};
    EXPECT_THROW(zelvo::throw_domain_error(site, "bad value 42"), std::domain_error);
    try {
        // A site without file or function still gets its line in the entry, which is then empty
        // after the indentation.
        zelvo::throw_runtime_error({nullptr, 0, nullptr}, "no site");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "no site");
    }
    const std::string log = kandrel::test::DefaultLogText().substr(before.size());
    // Nineteen is the length of "[exception] error: ", so continuation lines align with the text
    // after the prefix.
    const std::string pad(19, ' ');
    // Comparing the whole addition, and not searching in it, also proves that each failure writes
    // one entry and nothing more.
    EXPECT_EQ(log, "[exception] error: class std::domain_error\r\n" + pad +
                       "    src/x.cpp(12) : zelvo::X::run : \r\n" + pad +
                       "    bad value 42\r\n"
                       "[exception] error: class std::runtime_error\r\n" +
                       pad + "    \r\n" + pad + "    no site\r\n");
}

TEST(FailureHook, ThrowExceptionSkipsTheHook) {
    const std::string before = kandrel::test::DefaultLogText();
    EXPECT_THROW(zelvo::throw_exception("NOT IMPLEMENTED"), zelvo::Exception);
    EXPECT_EQ(kandrel::test::DefaultLogText(), before);
}

// Refuses each request, so that the static allocate has to turn a null result into an exception.
class NullAllocator : public zelvo::Allocator {
protected:
    void* do_allocate(size_t) override { return nullptr; }
    void do_release(void*) override {}
};

TEST(Allocator, FailureThrowsAndDestructionRestoresThePredecessor) {
    zelvo::Allocator* original = zelvo::Allocator::current();
    ASSERT_NE(original, nullptr);
    void* p = zelvo::Allocator::allocate(16);
    ASSERT_NE(p, nullptr);
    zelvo::Allocator::release(p);
    {
        NullAllocator failing;
        // Passing an allocator installs it and returns it; the one it displaced becomes its
        // predecessor.
        EXPECT_EQ(zelvo::Allocator::current(&failing), &failing);
        EXPECT_EQ(zelvo::Allocator::current(), &failing);
        EXPECT_EQ(failing.predecessor(), original);
        try {
            zelvo::Allocator::allocate(16);
            FAIL();
        } catch (const zelvo::Exception& e) {
            EXPECT_STREQ(e.what(), "Allocator: Memory allocation failed.");
        }
    }
    EXPECT_EQ(zelvo::Allocator::current(), original);
    // Null only asks for the current allocator and does not uninstall it.
    EXPECT_EQ(zelvo::Allocator::current(nullptr), original);
    { NullAllocator never_current; }
    // An allocator that was not installed must leave the current one alone when it is destroyed.
    EXPECT_EQ(zelvo::Allocator::current(), original);
}

}  // namespace
