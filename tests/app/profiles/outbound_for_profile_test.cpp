/*
 * Exercises the entry point that takes an optional share link and an optional Xray config and
 * returns one outbound. Shared vectors fix the exact output text, further tests fix which input is
 * preferred, and a table checks that failures of either parser surface as a SingboxConfigException
 * with a code. The exception's own text form is checked at the end.
 */
#include "profiles/outbound_for_profile.hpp"

#include <string>

#include <gtest/gtest.h>

#include "outcome.hpp"
#include "test_vectors.hpp"

namespace tovra::app {
namespace {

// Tells the two kinds of vector apart by the first character alone, so an Xray vector must start
// with its brace, with no white space before it.
bool isXray(const char* profile) {
    return profile[0] == '{';
}

// The other argument stays empty, so a vector cannot pass by way of the wrong parser.
Outbound convertVector(const test::Vector& v) {
    return isXray(v.profile) ? outboundForProfile(std::nullopt, v.profile)
                             : outboundForProfile(v.profile, std::nullopt);
}

TEST(OutboundForProfile, WritesTheExactOutboundText) {
    for (const auto& v : test::kVectors) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(outboundText(convertVector(v)), v.outbound);
    }
}

TEST(OutboundForProfile, PrefersTheLinkAndTrimsBoth) {
    // The indexes rely on the table's order: entry 4 must be an Xray config and entry 2 a link.
    const std::string xray = test::kVectors[4].profile;
    const std::string link = test::kVectors[2].profile;
    EXPECT_EQ(outboundText(outboundForProfile(" \t" + link + "\r\n", xray)), test::kVectors[2].outbound);
    // A link of white space alone counts as absent, so the config is used.
    EXPECT_EQ(outboundText(outboundForProfile(" \n ", "\n" + xray + " ")), test::kVectors[4].outbound);
    EXPECT_EQ(outboundText(outboundForProfile(std::nullopt, xray)), test::kVectors[4].outbound);
}

TEST(OutboundForProfile, FoldsEveryFailureIntoOneCode) {
    // Deep enough to exhaust the stack if a member's text were written out recursively.
    const std::string deep = R"({"outbounds":[{"tag":"proxy","protocol":)" + std::string(200000, '[') +
                             std::string(200000, ']') + "}]}";
    const struct {
        const char* name;
        std::optional<std::string_view> link;
        std::optional<std::string_view> xray;
        const char* expected;
    } cases[] = {
        {"nothing", std::nullopt, std::nullopt, "error:empty_profile"},
        {"only white space", " \t", "\r\n", "error:empty_profile"},
        {"link code passes through", "vless://h", "{}", "error:missing_uuid"},
        {"xray code passes through", "", R"({"outbounds":[]})", "error:xray_no_outbound"},
        {"malformed JSON", std::nullopt, "{\"outbounds\":", "error:invalid_profile"},
        {"malformed UTF-8 in JSON", std::nullopt, "{\"outbounds\":[{\"protocol\":\"\xc0\xaf\"}]}",
         "error:invalid_profile"},
        {"member of the wrong type", std::nullopt,
         R"({"outbounds":[{"protocol":"vmess","settings":{"vnext":3}}]})", "error:invalid_profile"},
        {"bad base64", "vmess://%%%", std::nullopt, "error:invalid_profile"},
        {"percent-encoded bytes that are not UTF-8", "vless://%FF@h", std::nullopt, "error:invalid_profile"},
        {"query that is not UTF-8", "trojan://p@h?sni=%C3", std::nullopt, "error:invalid_profile"},
        {"plugin that is not UTF-8", "ss://m:p@h?plugin=%FE", std::nullopt, "error:invalid_profile"},
        {"bad URI", "trojan://p@h:port", std::nullopt, "error:invalid_profile"},
        {"deeply nested member", std::nullopt, deep, "error:invalid_profile"},
        {"shallow nested member written as text", std::nullopt,
         R"({"outbounds":[{"protocol":"trojan","settings":{"servers":[{"address":"a","password":{"k":[1]}}]}}]})",
         R"({"password":"{\"k\":[1]}"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::expectOutcome([&] { return outboundForProfile(c.link, c.xray); }, c.expected);
    }
}

TEST(SingboxConfigException, HasATextForm) {
    const SingboxConfigException e("unsupported_scheme:socks");
    // code() is the bare code that callers compare, while toString() and what() wrap it in the
    // class name.
    EXPECT_EQ(e.code(), "unsupported_scheme:socks");
    EXPECT_EQ(e.toString(), "SingboxConfigException(unsupported_scheme:socks)");
    EXPECT_STREQ(e.what(), "SingboxConfigException(unsupported_scheme:socks)");
}

}  // namespace
}  // namespace tovra::app
