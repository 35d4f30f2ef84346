/*
 * Checks the configuration text that acceptOutbound makes from a client's outbound, and the text
 * writeJson gives for values built in code. Two tables drive most of it: one pairs an accepted
 * body with the outbound as it must be written, the other pairs a refused body with its error
 * code. For accepted rows, configAround puts the expected outbound between two fixed pieces of
 * text and the whole result is compared byte for byte. Separate tests cover the complete literal
 * text, independence from key order, very deep nesting and the writer's handling of values a
 * parsed body cannot hold.
 */
#include "config/config_builder.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "config/json_writer.hpp"

namespace tovra::service {
namespace {

// Everything around the outbound, as the proxy core must receive it.
constexpr std::string_view kBeforeOutbound =
    R"({"dns":{"final":"remote","servers":[{"detour":"proxy","server":"1.1.1.1","tag":"remote","type":"https"},)"
    R"({"server":"1.1.1.1","tag":"local","type":"udp"}],"strategy":"prefer_ipv4"},)"
    R"("inbounds":[{"address":["172.19.0.1/30","fdfe:dcba:9876::1/126"],"auto_route":true,)"
    R"("interface_name":"TovraVPN","mtu":1500,"stack":"gvisor","strict_route":true,"tag":"tun-in","type":"tun"}],)"
    R"("log":{"level":"warn"},"outbounds":[)";
// Starts with a comma because the client's outbound is the first element of the array that
// kBeforeOutbound leaves open. The route's "final" and the remote DNS server's "detour" both refer
// to the tag "proxy", so the outbound between the two pieces has to carry exactly that tag.
constexpr std::string_view kAfterOutbound =
    R"(,{"tag":"direct","type":"direct"}],"route":{"auto_detect_interface":true,)"
    R"("default_domain_resolver":{"server":"local"},"final":"proxy","rules":[{"action":"sniff"},)"
    R"({"action":"hijack-dns","protocol":"dns"},{"ip_is_private":true,"outbound":"direct"}]}})";

// Test names from the rows' names: letters and digits kept, the rest as underscores.
template <typename Case>
std::string caseName(const testing::TestParamInfo<Case>& row) {
    std::string name;
    for (const char* c = row.param.name; *c != '\0'; ++c) {
        // The cast matters: isalnum is undefined for a negative char other than EOF. GoogleTest
        // needs the resulting names to be unique within a suite, so two rows must differ in more
        // than punctuation: "a-b" and "a b" would both become "a_b".
        name += std::isalnum(static_cast<unsigned char>(*c)) != 0 ? *c : '_';
    }
    return name;
}

// The outbound goes in unchanged, so callers pass it already compact, with sorted keys and the tag
// set.
std::string configAround(std::string_view outbound) {
    return std::string(kBeforeOutbound) + std::string(outbound) + std::string(kAfterOutbound);
}

// Spells out the entire result instead of using configAround, so a wrong edit to the shared
// constants cannot go unnoticed here. The input has "type" first and the tag "mine"; the output
// has the keys sorted, "server" before the longer "server_port", and the tag "proxy".
TEST(ConfigBuilder, WritesTheWholeConfigurationCompactAndSorted) {
    const Acceptance result = acceptOutbound(
        R"({"type":"vless","server":"example.com","server_port":443,"uuid":"3f1c","tag":"mine"})");
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(
        result.config,
        R"({"dns":{"final":"remote","servers":[{"detour":"proxy","server":"1.1.1.1","tag":"remote","type":"https"},)"
        R"({"server":"1.1.1.1","tag":"local","type":"udp"}],"strategy":"prefer_ipv4"},"inbounds":[{"address":)"
        R"(["172.19.0.1/30","fdfe:dcba:9876::1/126"],"auto_route":true,"interface_name":"TovraVPN","mtu":1500,)"
        R"("stack":"gvisor","strict_route":true,"tag":"tun-in","type":"tun"}],"log":{"level":"warn"},"outbounds":)"
        R"([{"server":"example.com","server_port":443,"tag":"proxy","type":"vless","uuid":"3f1c"},)"
        R"({"tag":"direct","type":"direct"}],"route":{"auto_detect_interface":true,"default_domain_resolver":)"
        R"({"server":"local"},"final":"proxy","rules":[{"action":"sniff"},{"action":"hijack-dns","protocol":"dns"},)"
        R"({"ip_is_private":true,"outbound":"direct"}]}})");
}

// The views point at string literals, which live as long as the program, so the copies of a row
// that GoogleTest keeps stay valid.
struct AcceptedCase {
    const char* name;
    std::string_view body;
    std::string_view outbound;  // as written inside the configuration
};

// Numbers are expected as the nearest double, not as the digits sent: 9007199254740993 is 2^53 +
// 1, which a double cannot hold, so it comes back as 9007199254740992. Plain digits stop at 1e21,
// where the form becomes 1e+21, and 9.99e-7 keeps an exponent while 0.000001 does not. A magnitude
// too small for a double is accepted and keeps its sign, -1e-400 giving -0, whereas one too large
// is refused in the other table.
const AcceptedCase kAccepted[] = {
    {"vless without a tag gets one", R"({"type":"vless"})", R"({"tag":"proxy","type":"vless"})"},
    {"vmess", R"({"type":"vmess"})", R"({"tag":"proxy","type":"vmess"})"},
    {"trojan replaces the client's tag", R"({"tag":"mine","type":"trojan"})",
     R"({"tag":"proxy","type":"trojan"})"},
    {"shadowsocks replaces a tag that is not a string", R"({"tag":{"a":1},"type":"shadowsocks"})",
     R"({"tag":"proxy","type":"shadowsocks"})"},
    {"whitespace around the object", " \r\n\t{ \"type\" : \"vless\" }\n ",
     R"({"tag":"proxy","type":"vless"})"},
    {"a byte order mark before the object is ignored", "\xEF\xBB\xBF{\"type\":\"vless\"}",
     R"({"tag":"proxy","type":"vless"})"},
    {"unknown keys kept in sorted place, nested too",
     R"({"zeta":1,"type":"vless","alpha":{"z":true,"a":null,"m":[3,"x",{"b":false,"a":[]}]},"Server":"h"})",
     R"({"Server":"h","alpha":{"a":null,"m":[3,"x",{"a":[],"b":false}],"z":true},"tag":"proxy","type":"vless","zeta":1})"},
    {"keys with bytes above 0x7f sort after ASCII, by byte",
     "{\"\xF0\x9F\x98\x80\":5,\"\xC4\x80\":4,\"\xC3\xBF\":3,\"\xC3\xA9\":2,\"~\":1,\"type\":\"vless\"}",
     "{\"tag\":\"proxy\",\"type\":\"vless\",\"~\":1,\"\xC3\xA9\":2,\"\xC3\xBF\":3,\"\xC4\x80\":4,"
     "\"\xF0\x9F\x98\x80\":5}"},
    {"keys sort by their bytes, not by their escaped form", R"({"type":"vless","a>":1,"a<":2,"a\u0000":3})",
     R"({"a\u0000":3,"a\u003c":2,"a\u003e":1,"tag":"proxy","type":"vless"})"},
    {"the last of duplicate keys wins", R"({"type":"socks","type":"vless","x":1,"x":2})",
     R"({"tag":"proxy","type":"vless","x":2})"},
    {"short escapes and control characters",
     R"({"type":"vless","s":"q\" b\\ s\/ n\n r\r t\t b\b f\f \u0000 \u0001 \u001f \u007f"})",
     "{\"s\":\"q\\\" b\\\\ s/ n\\n r\\r t\\t b\\b f\\f \\u0000 \\u0001 \\u001f "
     "\x7f\",\"tag\":\"proxy\",\"type\":\"vless\"}"},
    {"HTML characters and line separators escaped, raw or escaped on input",
     "{\"type\":\"vless\",\"s\":\"<a & b> \\u003c \xE2\x80\xA8 \xE2\x80\xA9 \\u2028 \\u2029 \xE2\x80\xA7\"}",
     "{\"s\":\"\\u003ca \\u0026 b\\u003e \\u003c \\u2028 \\u2029 \\u2028 \\u2029 "
     "\xE2\x80\xA7\",\"tag\":\"proxy\","
     "\"type\":\"vless\"}"},
    {"valid multi-byte text kept as it is",
     "{\"type\":\"vless\",\"s\":\"\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80\"}",
     "{\"s\":\"\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80\",\"tag\":\"proxy\",\"type\":\"vless\"}"},
    // One U+FFFD per bad byte: a stray byte, a cut-short two-, three- and four-byte sequence, an
    // encoded surrogate, an overlong form, a code point above U+10FFFF.
    {"invalid UTF-8 in values becomes U+FFFD per byte",
     "{\"type\":\"vless\",\"s\":\"a\xFF"
     "b\xC3(\xE2\x82|\xF0\x9F\x98|\xED\xA0\x80|\xC0\xAF|\xF4\x90\x80\x80z\"}",
     "{\"s\":\"a\xEF\xBF\xBD"
     "b\xEF\xBF\xBD(\xEF\xBF\xBD\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD|"
     "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD|"
     "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz\","
     "\"tag\":\"proxy\",\"type\":\"vless\"}"},
    {"invalid UTF-8 in a key, sorted by its replaced form", "{\"type\":\"vless\",\"k\xFF\":1,\"k\":2}",
     "{\"k\":2,\"k\xEF\xBF\xBD\":1,\"tag\":\"proxy\",\"type\":\"vless\"}"},
    {"lone surrogate escapes become U+FFFD, pairs are kept",
     R"({"type":"vless","s":"\ud800|\uDC00|\ud800\u0041|\ud800\ud83d\ude00|\uD83D\uDE00"})",
     "{\"s\":\"\xEF\xBF\xBD|\xEF\xBF\xBD|\xEF\xBF\xBD"
     "A|\xEF\xBF\xBD\xF0\x9F\x98\x80|\xF0\x9F\x98\x80\","
     "\"tag\":\"proxy\",\"type\":\"vless\"}"},
    {"text that looks like -0 inside strings is left alone", R"({"type":"vless","-0":"-0","s":"\"-0"})",
     R"({"-0":"-0","s":"\"-0","tag":"proxy","type":"vless"})"},
    {"integral numbers below 1e21 are plain integers of the double",
     R"({"type":"vless","a":443,"b":12345678901234567890,"c":9007199254740993,"d":-9223372036854775808,)"
     R"("e":100e-2,"f":1e20,"g":999999999999999900000,"h":0,"i":-0,"j":-0.0,"k":-1e-400,"l":[-0,-0e0,1e-0,2E-0]})",
     R"({"a":443,"b":12345678901234567168,"c":9007199254740992,"d":-9223372036854775808,"e":1,)"
     R"("f":100000000000000000000,"g":999999999999999868928,"h":0,"i":-0,"j":-0,"k":-0,"l":[-0,-0,1,2],)"
     R"("tag":"proxy","type":"vless"})"},
    {"other numbers in their shortest form",
     R"({"type":"vless","a":1e21,"b":-1e21,"c":0.1,"d":1.5e-7,"e":0.000001,"f":9.99e-7,"g":0.0000125,)"
     R"("h":123.456,"i":5e-324,"j":1.7976931348623157e308,"k":123456789012345678901234,"l":0.30000000000000004})",
     R"({"a":1e+21,"b":-1e+21,"c":0.1,"d":1.5e-7,"e":0.000001,"f":9.99e-7,"g":0.0000125,"h":123.456,)"
     R"("i":5e-324,"j":1.7976931348623157e+308,"k":1.2345678901234569e+23,"l":0.30000000000000004,)"
     R"("tag":"proxy","type":"vless"})"},
};

class AcceptedOutbound : public testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedOutbound, IsWrittenByteExact) {
    const Acceptance result = acceptOutbound(GetParam().body);
    // Stops here on a refusal, so the failure shows the error code and not a long comparison
    // against an empty configuration.
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.config, configAround(GetParam().outbound));
}

// Turns each row into a test of its own, for example
// Table/AcceptedOutbound.IsWrittenByteExact/vmess, so a new case needs only a new row.
INSTANTIATE_TEST_SUITE_P(Table, AcceptedOutbound, testing::ValuesIn(kAccepted), caseName<AcceptedCase>);

struct RefusedCase {
    const char* name;
    // A view made from a plain literal ends at the first NUL. The row with a NUL after the object
    // therefore gives its length: 16 bytes of object, the NUL and one brace make 18. Without it
    // the body would shrink to the valid object and be accepted.
    std::string_view body;
    std::string_view error;
};

// The rows fix which code applies. ERR bad_outbound is for a body that does not parse, holds a
// number beyond the range of a double, or is neither an object nor null. ERR outbound_type comes
// once there is an object, with null taken as an empty one, whose "type" is absent, not a string
// or not an exact match: case, a trailing space and an embedded NUL all count.
const RefusedCase kRefused[] = {
    {"empty body", "", "ERR bad_outbound"},
    {"array", R"([{"type":"vless"}])", "ERR bad_outbound"},
    {"empty array", "[]", "ERR bad_outbound"},
    {"string", R"("vless")", "ERR bad_outbound"},
    {"number", "443", "ERR bad_outbound"},
    {"negative zero", "-0", "ERR bad_outbound"},
    {"boolean", "true", "ERR bad_outbound"},
    {"cut short", R"({"type":"vless")", "ERR bad_outbound"},
    {"trailing text", R"({"type":"vless"} {})", "ERR bad_outbound"},
    {"trailing comma", R"({"type":"vless",})", "ERR bad_outbound"},
    {"single quotes", R"({'type':'vless'})", "ERR bad_outbound"},
    {"comment", R"({"type":"vless"/* x */})", "ERR bad_outbound"},
    {"leading zero", R"({"type":"vless","a":-01})", "ERR bad_outbound"},
    {"invalid escape", R"({"type":"vless","s":"\x"})", "ERR bad_outbound"},
    {"raw control character in a string", "{\"type\":\"vless\",\"s\":\"a\x01\"}", "ERR bad_outbound"},
    {"invalid UTF-8 outside strings", "{\"type\":\"vless\"}\xFF", "ERR bad_outbound"},
    {"NUL after the object", std::string_view("{\"type\":\"vless\"}\0{", 18), "ERR bad_outbound"},
    {"number too large for a double", R"({"type":"vless","port":1e400})", "ERR bad_outbound"},
    {"negative number too large for a double", R"({"type":"vless","x":[-1e400]})", "ERR bad_outbound"},
    {"null counts as an empty object", "null", "ERR outbound_type"},
    {"empty object", "{}", "ERR outbound_type"},
    {"type missing", R"({"tag":"proxy","server":"h"})", "ERR outbound_type"},
    {"type a number", R"({"type":1})", "ERR outbound_type"},
    {"type null", R"({"type":null})", "ERR outbound_type"},
    {"type a boolean", R"({"type":true})", "ERR outbound_type"},
    {"type an array", R"({"type":["vless"]})", "ERR outbound_type"},
    {"type an object", R"({"type":{"vless":1}})", "ERR outbound_type"},
    {"type in capitals", R"({"type":"VLESS"})", "ERR outbound_type"},
    {"type capitalised", R"({"type":"Shadowsocks"})", "ERR outbound_type"},
    {"type socks", R"({"type":"socks"})", "ERR outbound_type"},
    {"type direct", R"({"type":"direct"})", "ERR outbound_type"},
    {"type empty", R"({"type":""})", "ERR outbound_type"},
    {"type with a trailing space", R"({"type":"vless "})", "ERR outbound_type"},
    {"type with a NUL", R"({"type":"vless\u0000"})", "ERR outbound_type"},
    {"type with an invalid byte", "{\"type\":\"vless\xFF\"}", "ERR outbound_type"},
    {"last duplicate type wins", R"({"type":"vless","type":"socks"})", "ERR outbound_type"},
};

class RefusedOutbound : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedOutbound, AnswersTheCodeAndNoConfiguration) {
    const Acceptance result = acceptOutbound(GetParam().body);
    // These are EXPECT checks, so one run reports the code, ok() and the configuration together
    // even when the first is wrong.
    EXPECT_EQ(result.error, GetParam().error);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.config, "");
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedOutbound, testing::ValuesIn(kRefused), caseName<RefusedCase>);

TEST(ConfigBuilder, SameOutboundGivesIdenticalBytesWhateverItsKeyOrder) {
    const std::string_view body =
        R"({"type":"vmess","server":"h.example","server_port":8443,"uuid":"u","alter_id":0,)"
        R"("tls":{"enabled":true,"server_name":"h.example","utls":{"fingerprint":"chrome","enabled":true}},)"
        R"("transport":{"type":"ws","path":"/p?x=<1>&y","headers":{"Host":"h.example"}},"weight":0.25})";
    // The same members in another order at every level, nested objects included. It also brings a
    // tag of its own where the first body has none; both must end up as "proxy" for the bytes to
    // match.
    const std::string_view reordered =
        R"({"weight":0.25,"transport":{"headers":{"Host":"h.example"},"path":"/p?x=<1>&y","type":"ws"},)"
        R"("tls":{"utls":{"enabled":true,"fingerprint":"chrome"},"server_name":"h.example","enabled":true},)"
        R"("alter_id":0,"uuid":"u","server_port":8443,"server":"h.example","type":"vmess","tag":"old"})";
    const Acceptance first = acceptOutbound(body);
    // Repeating the same body shows that nothing left over from one call changes the next.
    const Acceptance second = acceptOutbound(body);
    const Acceptance third = acceptOutbound(reordered);
    ASSERT_TRUE(first.ok()) << first.error;
    // Only the first result is asserted to be ok. A refusal of the second or third would still
    // show, since a refused outbound has an empty configuration.
    EXPECT_EQ(first.config, second.config);
    EXPECT_EQ(first.config, third.config);
    // Written text reads back to what was sent, with the tag set.
    auto outbound = nlohmann::json::parse(body);
    // The body has no tag, so it must be added before comparing with what was written.
    outbound["tag"] = "proxy";
    EXPECT_EQ(nlohmann::json::parse(first.config)["outbounds"][0], outbound);
}

// Nesting depth is bounded only by the body size: neither parsing nor writing may recurse per
// level, or a deep outbound would overflow the stack and take the service down.
TEST(ConfigBuilder, DeeplyNestedOutboundIsWrittenWithoutRecursion) {
    constexpr std::size_t kDepth = 200000;
    // The innermost array is empty and there is no whitespace, so the text is already in its
    // written form and serves as both input and expected output. Its 400000 bytes stay well below
    // the 4000000 that the control channel takes as a body.
    const std::string nested = std::string(kDepth, '[') + std::string(kDepth, ']');
    const Acceptance result = acceptOutbound(R"({"type":"trojan","deep":)" + nested + "}");
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.config, configAround(R"({"deep":)" + nested + R"(,"tag":"proxy","type":"trojan"})"));
}

// Values built in code never pass through the body's repair, so the writer guards them itself.
TEST(JsonWriter, RepairsInvalidTextAndRefusesWhatHasNoJsonForm) {
    // The literal is split after \xFF because "b" is a hex digit and would be read as part of the
    // escape. The cut-short sequence E2 80 at the end gives two replacement characters, one for
    // each byte.
    EXPECT_EQ(writeJson(nlohmann::json("a\xFF"
                                       "b\xE2\x80")),
              "\"a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD\xEF\xBF\xBD\"");
    // The inner braces hold a string and a value, which nlohmann::json reads as an object with one
    // key, so this covers repair in keys.
    EXPECT_EQ(writeJson(nlohmann::json{{"k\xC3", 1}}), "{\"k\xEF\xBF\xBD\":1}");
    // The library's own dump would write null for NaN; writeJson must report failure instead.
    EXPECT_EQ(writeJson(nlohmann::json(std::numeric_limits<double>::quiet_NaN())), std::nullopt);
    // One bad element deep inside refuses the whole value, so no partial text such as "[1," is
    // returned.
    EXPECT_EQ(writeJson(nlohmann::json::array({1, -std::numeric_limits<double>::infinity()})), std::nullopt);
    EXPECT_EQ(writeJson(nlohmann::json::binary({1, 2})), std::nullopt);
    // Unsigned integers follow the same rule as parsed numbers: 2^64 - 1 has no exact double and
    // rounds up to 2^64.
    EXPECT_EQ(writeJson(nlohmann::json(std::uint64_t{18446744073709551615U})), "18446744073709551616");
}

}  // namespace
}  // namespace tovra::service
