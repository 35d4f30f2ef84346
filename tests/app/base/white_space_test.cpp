// The white space of each grammar: what each set trims and, as much, what it leaves.
#include "base/white_space.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace tovra::app;
using namespace std::string_view_literals;

struct Case {
    const char* name;
    // The views point into string literals. Text with a NUL inside needs an explicit length, since
    // a view built from a plain pointer would end at the NUL.
    std::string_view text;
    std::string_view ascii;    // trimAsciiSpace
    std::string_view http;     // trimHttpSpace
    std::string_view unicode;  // trimUnicodeSpace
};

// "\xC2\xA0" is U+00A0 (no-break space), "\xE2\x80\x83" U+2003 (em space), "\xE3\x80\x80"
// U+3000 (ideographic space); "\xC2" alone is a truncated sequence.
const Case kCases[] = {
    {"nothing to trim", "a b", "a b", "a b", "a b"},
    {"empty", "", "", "", ""},
    {"only white space", " \t\r\n", "", "\r\n", ""},
    {"space and tab", " \ta b\t ", "a b", "a b", "a b"},
    {"line breaks are not HTTP's", "\r\nlink\r\n", "link", "\r\nlink\r\n", "link"},
    {"vertical tab and form feed", "\v\fx\f\v", "x", "\v\fx\f\v", "x"},
    {"no-break space", "\xC2\xA0name\xC2\xA0"sv, "\xC2\xA0name\xC2\xA0"sv, "\xC2\xA0name\xC2\xA0"sv, "name"},
    {"wide spaces", "\xE2\x80\x83 n \xE3\x80\x80", "\xE2\x80\x83 n \xE3\x80\x80",
     "\xE2\x80\x83 n \xE3\x80\x80", "n"},
    {"inner white space stays", "\xC2\xA0x\xC2\xA0y ", "\xC2\xA0x\xC2\xA0y", "\xC2\xA0x\xC2\xA0y",
     "x\xC2\xA0y"},
    {"a letter that is not space", "\xC3\xA9 ", "\xC3\xA9", "\xC3\xA9", "\xC3\xA9"},
    {"truncated sequence is not space", " \xC2", "\xC2", "\xC2", "\xC2"},
    {"stray continuation byte is not space", "\xA0 x", "\xA0 x", "\xA0 x", "\xA0 x"},
    {"NUL is not space", std::string_view("\0 x", 3), std::string_view("\0 x", 3),
     std::string_view("\0 x", 3), std::string_view("\0 x", 3)},
};

TEST(WhiteSpace, EachGrammarTrimsItsOwnSet) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trimAsciiSpace(c.text), c.ascii);
        // For " \\t\\r\\n" this trimmer removes the blank and the tab, then stops at the carriage
        // return and leaves "\\r\\n", where the other two leave nothing.
        EXPECT_EQ(trimHttpSpace(c.text), c.http);
        EXPECT_EQ(trimUnicodeSpace(c.text), c.unicode);
    }
}

TEST(WhiteSpace, TrimmingTheStartLeavesTheEnd) {
    // The two-byte no-break space and the blank after it go; the same pair at the end stays.
    EXPECT_EQ(trimUnicodeSpaceStart("\xC2\xA0 [1] \xC2\xA0"), "[1] \xC2\xA0");
    EXPECT_EQ(trimUnicodeSpaceStart("\xE3\x80\x80"), "");
}

TEST(WhiteSpace, CharacterSets) {
    // The NUL that ends a std::string is not part of its contents, so find() does not match it and
    // NUL counts as no space.
    const std::string ascii = " \t\n\v\f\r";
    // The counter is an int because a char could not reach 256 and the loop would not end.
    for (int c = 0; c < 256; ++c) {
        // Where char is signed, bytes from 128 up become negative here, and the predicates must
        // still answer false for them.
        const char ch = static_cast<char>(c);
        SCOPED_TRACE(c);
        EXPECT_EQ(isAsciiSpace(ch), ascii.find(ch) != std::string::npos);
        EXPECT_EQ(isHttpSpace(ch), ch == ' ' || ch == '\t');
        // JSON leaves out the vertical tab and form feed that isAsciiSpace accepts.
        EXPECT_EQ(isJsonSpace(ch), ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r');
    }
}

}  // namespace
