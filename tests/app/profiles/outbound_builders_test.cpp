/*
 * Pins down the small helpers that other profile code builds outbounds from: base64 clean-up,
 * bracket stripping, fallback choice, ALPN lists, and the transport and TLS objects. The tests
 * share no state and call the helpers directly. Built objects are compared as dumped text, so the
 * order of their members counts as well as their values.
 */
#include "profiles/outbound_builders.hpp"

#include <gtest/gtest.h>

#include "profiles/singbox_config_exception.hpp"
#include "profiles/text_codecs.hpp"

namespace tovra::app {
namespace {

using Texts = std::vector<std::string>;

TEST(OutboundBuilders, NormalizesBase64ForAStrictDecoder) {
    EXPECT_EQ(normalizeBase64("ab-_"), "ab+/");
    // White space goes first and the padding is counted afterwards: six characters remain, so two
    // '=' bring them to eight.
    EXPECT_EQ(normalizeBase64(" YW\r\nJj\tZA "), "YWJjZA==");
    EXPECT_EQ(normalizeBase64("YWI"), "YWI=");
    EXPECT_EQ(normalizeBase64(""), "");
    EXPECT_EQ(decodeBase64Text("Pz8_"), "???");
    EXPECT_EQ(decodeBase64Text("Pj4-"), ">>>");
    // Data after the padding must throw, not yield the part that did decode.
    EXPECT_THROW(decodeBase64Text("YQ==YQ"), SingboxConfigException);
}

TEST(OutboundBuilders, StripsOnePairOfBrackets) {
    EXPECT_EQ(stripBrackets("[::1]"), "::1");
    EXPECT_EQ(stripBrackets("[[::1]]"), "[::1]");
    EXPECT_EQ(stripBrackets("[]"), "");
    EXPECT_EQ(stripBrackets("]"), "]");
    EXPECT_EQ(stripBrackets("[::1"), "[::1");
    EXPECT_EQ(stripBrackets("example.com"), "example.com");
}

TEST(OutboundBuilders, PicksTheFirstNonEmptyCandidate) {
    EXPECT_EQ(firstNonEmpty({std::nullopt, "", "b", "c"}, "f"), "b");
    EXPECT_EQ(firstNonEmpty({std::nullopt, ""}, "f"), "f");
    EXPECT_EQ(firstNonEmpty({}, ""), "");
}

TEST(OutboundBuilders, ParsesAlpnFromTextsAndLists) {
    EXPECT_EQ(parseAlpn(std::string_view("h2, http/1.1")), Texts({"h2", "http/1.1"}));
    EXPECT_EQ(parseAlpn(std::string_view(" , ")), std::nullopt);
    EXPECT_EQ(parseAlpn(std::string_view("")), std::nullopt);
    EXPECT_EQ(parseAlpn(nlohmann::json()), std::nullopt);
    // A blank entry is dropped and the number 2 becomes the text "2".
    EXPECT_EQ(parseAlpn(nlohmann::json::array({"h3", " ", 2})), Texts({"h3", "2"}));
    EXPECT_EQ(parseAlpn(nlohmann::json::array()), std::nullopt);
    EXPECT_EQ(parseAlpn(nlohmann::json(11)), Texts({"11"}));
}

TEST(OutboundBuilders, BuildsTransportsOnlyForKnownNetworks) {
    for (const char* network : {"tcp", "raw", "", "kcp", "quic", "WS", "Grpc"}) {
        SCOPED_TRACE(network);
        EXPECT_EQ(buildTransport(network, "h", "/p", "s"), std::nullopt);
    }
    // The last ed counts, so 128 replaces 64, and the whole query leaves the path.
    EXPECT_EQ(
        buildTransport("ws", "", "/a?b=1&ed=64&ed=128")->dump(),
        R"({"type":"ws","path":"/a","max_early_data":128,"early_data_header_name":"Sec-WebSocket-Protocol"})");
    // An empty last ed does not fall back to the earlier 64; both early data members stay out.
    EXPECT_EQ(buildTransport("ws", "", "/a?ed=64&ed=")->dump(), R"({"type":"ws","path":"/a"})");
    EXPECT_EQ(buildTransport("http", "", "")->dump(), R"({"type":"http","path":"/"})");
    EXPECT_EQ(buildTransport("httpupgrade", "", "")->dump(), R"({"type":"httpupgrade","path":"/"})");
}

TEST(OutboundBuilders, BuildsTlsWithOptionalMembers) {
    EXPECT_EQ(buildTls(std::nullopt, "", "s").dump(), R"({"enabled":true,"server_name":"s"})");
    // An empty list gives the same object as no list, without an alpn member.
    EXPECT_EQ(buildTls(Texts{}, "", "s").dump(), R"({"enabled":true,"server_name":"s"})");
    EXPECT_EQ(
        buildTls(Texts{"h2"}, "edge", "").dump(),
        R"({"enabled":true,"server_name":"","utls":{"enabled":true,"fingerprint":"edge"},"alpn":["h2"]})");
}

}  // namespace
}  // namespace tovra::app
