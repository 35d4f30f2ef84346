/*
 * Checks what is decided for a request line, and how that line is cut out of a stream of bytes. A
 * table of lines goes through decideRequest with one fixed token, each row giving the whole
 * Request expected. The reader tests feed RequestLineReader in chunks and check how many bytes it
 * takes, its state and its line. The two are tested apart: no line from the reader is passed on to
 * decideRequest.
 */
#include "channel/request.hpp"

#include <gtest/gtest.h>

#include <string>

#include "channel/request_line_reader.hpp"

namespace tovra::service {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Request's namespace,
// outside the unnamed one below. A failed row then prints its fields instead of raw bytes.
void PrintTo(const Request& r, std::ostream* os) {
    *os << "{action " << static_cast<int>(r.action) << ", reply \"" << r.reply << "\", length "
        << r.bodyLength << "}";
}

namespace {

// The row whose token differs in its last byte spells these digits out by hand and has to follow a
// change here.
const std::string kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Rows write "<T>" for the token and "<U>" for the token in upper case.
std::string withToken(std::string text) {
    // The token contains letters, so this form really differs; with digits alone the "<U>" rows
    // would carry a valid token.
    std::string upper = kToken;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Ends because the token put in does not itself contain the placeholder.
    for (std::size_t at; (at = text.find("<T>")) != std::string::npos;) text.replace(at, 3, kToken);
    for (std::size_t at; (at = text.find("<U>")) != std::string::npos;) text.replace(at, 3, upper);
    return text;
}

// A reply carries length 0: "START 12" without a token is expected to report no body, not 12.
Request replyOf(std::string_view text) {
    return Request{Request::Action::Reply, text, 0};
}
Request startOf(std::size_t length) {
    return Request{Request::Action::Start, {}, length};
}

struct Case {
    const char* name;
    const char* line;
    Request expected;
};

// The rows fix the order of the checks: verb, then token, then length. "HELLO" is an unknown verb
// although it has no token, and "START 12x nope" is unauthorized although its length is bad too.
// START takes the length before the token, so in "START <T> 12" the "12" is judged as the token.
// Lengths run from 1 to 4000000.
const Case kCases[] = {
    {"ping", "PING <T>", replyOf(reply::kPong)},
    {"ping with further fields", "PING <T> extra more", replyOf(reply::kPong)},
    {"ping surrounded by white space", " \t PING \t <T> \r", replyOf(reply::kPong)},
    {"ping ending in carriage return", "PING <T>\r", replyOf(reply::kPong)},
    {"ping without token", "PING", replyOf(reply::kUnauthorized)},
    {"ping with upper-case token", "PING <U>", replyOf(reply::kUnauthorized)},
    {"ping with token prefix", "PING 0123456789abcdef", replyOf(reply::kUnauthorized)},
    {"ping with token differing in its last byte",
     "PING 0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdee", replyOf(reply::kUnauthorized)},
    {"ping with token and one more byte", "PING <T>x", replyOf(reply::kUnauthorized)},
    {"lower-case verb", "ping <T>", replyOf(reply::kUnknownVerb)},
    {"other verb", "HELLO <T>", replyOf(reply::kUnknownVerb)},
    {"verb only, unknown", "HELLO", replyOf(reply::kUnknownVerb)},
    {"empty line", "", replyOf(reply::kNoCommand)},
    {"white space only", " \t\r\r", replyOf(reply::kNoCommand)},
    {"stop", "STOP <T>", Request{Request::Action::Stop, {}, 0}},
    {"stop with wrong token", "STOP nope", replyOf(reply::kUnauthorized)},
    {"stop without token", "STOP", replyOf(reply::kUnauthorized)},
    {"status", "STATUS <T> extra", Request{Request::Action::Status, {}, 0}},
    {"status with upper-case token", "STATUS <U>", replyOf(reply::kUnauthorized)},
    {"start", "START 12 <T>", startOf(12)},
    {"start with further fields", "START 12 <T> extra", startOf(12)},
    {"start with plus sign", "START +12 <T>", startOf(12)},
    {"start with leading zeros", "START 0012 <T>", startOf(12)},
    {"start at the largest length", "START 4000000 <T>", startOf(4000000)},
    {"start at length one", "START 1 <T>", startOf(1)},
    {"start ending in carriage return", "START 5 <T>\r", startOf(5)},
    {"start without token", "START 12", replyOf(reply::kUnauthorized)},
    {"start fields in wrong order", "START <T> 12", replyOf(reply::kUnauthorized)},
    {"start token wrong, length bad", "START 12x nope", replyOf(reply::kUnauthorized)},
    {"start length zero", "START 0 <T>", replyOf(reply::kBadLength)},
    {"start length negative", "START -5 <T>", replyOf(reply::kBadLength)},
    {"start length with trailing letter", "START 12x <T>", replyOf(reply::kBadLength)},
    {"start length one past the largest", "START 4000001 <T>", replyOf(reply::kBadLength)},
    {"start length overflowing", "START 99999999999999999999999 <T>", replyOf(reply::kBadLength)},
    {"start length two signs", "START +-5 <T>", replyOf(reply::kBadLength)},
    {"start length sign only", "START + <T>", replyOf(reply::kBadLength)},
    {"start length hexadecimal", "START 0x10 <T>", replyOf(reply::kBadLength)},
};

TEST(RequestTest, DecidesEachRequestLine) {
    for (const Case& c : kCases) {
        // An EXPECT with the row's name, so one wrong row does not hide those after it.
        EXPECT_EQ(decideRequest(withToken(c.line), kToken), c.expected) << c.name;
    }
}

// If two empty tokens matched, a line without a token would be let in whenever the engine has
// none.
TEST(RequestTest, EmptyEngineTokenMatchesNothing) {
    EXPECT_EQ(decideRequest("PING x", ""), replyOf(reply::kUnauthorized));
    EXPECT_FALSE(tokenMatches("", ""));
}

TEST(RequestLineReaderTest, StopsAtTheFirstLineFeedAcrossChunks) {
    RequestLineReader reader;
    EXPECT_EQ(reader.feed("PIN"), 3u);
    EXPECT_EQ(reader.state(), RequestLineReader::State::Reading);
    // The bytes after the line feed are the start of a body and stay with the caller.
    EXPECT_EQ(reader.feed("G x\r\nbody\nmore"), 5u);
    EXPECT_EQ(reader.state(), RequestLineReader::State::Complete);
    // The line feed is taken but not kept; the carriage return is kept, and decideRequest treats
    // it as white space.
    EXPECT_EQ(reader.line(), "PING x\r");
    EXPECT_EQ(reader.feed("later\n"), 0u);
    EXPECT_EQ(reader.line(), "PING x\r");
}

// The limit counts the bytes before the line feed: exactly kMaxRequestLine of them fit, and the
// line feed may still follow.
TEST(RequestLineReaderTest, BoundsTheLine) {
    RequestLineReader atLimit;
    const std::string full(kMaxRequestLine, 'a');
    EXPECT_EQ(atLimit.feed(full), full.size());
    EXPECT_EQ(atLimit.feed("\n"), 1u);
    EXPECT_EQ(atLimit.state(), RequestLineReader::State::Complete);
    EXPECT_EQ(atLimit.line().size(), kMaxRequestLine);

    RequestLineReader overLimit;
    EXPECT_EQ(overLimit.feed(full), full.size());
    // One byte too many makes the reader take nothing of the chunk and drop what it had. TooLong
    // is final: the line feed fed afterwards does not complete the line.
    EXPECT_EQ(overLimit.feed("b\n"), 0u);
    EXPECT_EQ(overLimit.state(), RequestLineReader::State::TooLong);
    EXPECT_TRUE(overLimit.line().empty());
    EXPECT_EQ(overLimit.feed("\n"), 0u);
    EXPECT_EQ(overLimit.state(), RequestLineReader::State::TooLong);
}

}  // namespace
}  // namespace tovra::service
