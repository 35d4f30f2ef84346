/*
 * Runs share links through outboundFromLink and checks the outbound or error code for each scheme.
 * The first test covers the choice of parser by scheme; the following ones cover vless and trojan
 * URIs, vmess links that carry base64 JSON, and the shadowsocks forms. The last test calls
 * parseHostPort directly. The helpers encode link bodies at run time, so the tables show readable
 * text instead of base64.
 */
#include "profiles/share_link_parser.hpp"

#include <string>

#include <gtest/gtest.h>
#include <QByteArray>

#include "outcome.hpp"
#include "profiles/shadowsocks_link_parser.hpp"

namespace tovra::app {
namespace {

struct Case {
    const char* name;
    std::string link;
    const char* expected;  // "error:<code>" or members the outbound must have (null: absent)
};

// The URL-safe form also drops the trailing '=', so a single flag tests both the other alphabet
// and the missing padding.
std::string base64(const std::string& text, bool urlSafe = false) {
    const auto options =
        urlSafe ? QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals : QByteArray::Base64Encoding;
    return QByteArray::fromStdString(text).toBase64(options).toStdString();
}

std::string vmess(const std::string& body, bool urlSafe = false) {
    return "vmess://" + base64(body, urlSafe);
}

// The trace lasts as long as this call, so a failure carries the name of its own row and no other.
void run(const Case& c) {
    SCOPED_TRACE(c.name);
    test::expectOutcome([&] { return outboundFromLink(c.link); }, c.expected);
}

// The scheme is lower-cased before the choice and before it goes into the error code. Text without
// "://" is treated as a scheme in full, which is why "Just Some TEXT" comes back in lower case,
// and "://x" reports an empty one.
TEST(ShareLinkParser, DispatchesBySchemeInAnyCase) {
    const Case cases[] = {
        {"scheme in capitals", "VLESS://u@h.example.com", R"({"type":"vless","server":"h.example.com"})"},
        {"trojan in mixed case", "Trojan://p@h", R"({"type":"trojan"})"},
        {"socks", "socks://dXNlcjpwYXNz@h:1080", "error:unsupported_scheme:socks"},
        {"no separator", "Just Some TEXT", "error:unsupported_scheme:just some text"},
        {"empty scheme", "://x", "error:unsupported_scheme:"},
        {"malformed UTF-8", "vless://u\xff@h", "error:invalid_profile"},
    };
    for (const auto& c : cases) run(c);
}

// A missing user and an empty one are the same error, named after what the scheme needs: a uuid
// for vless, a password for trojan. A missing or empty port means 443, but a port that is not a
// number or is out of range rejects the link, which is stricter than the shadowsocks parsing
// further down.
TEST(ShareLinkParser, ReadsVlessAndTrojanUris) {
    // Percent escapes are decoded but a plus is not a space: "a%2Bb+c%3A" gives "a+b+c:". Without
    // a security parameter trojan gets TLS and vless does not. Security is matched in any case,
    // the network exactly, so type=WS yields no transport and the flow stays. The ws path is
    // decoded to "/ws?ed=2048" first and then split into "/ws" and 2048. When a parameter repeats,
    // the last one counts.
    const Case cases[] = {
        {"vless without user", "vless://h.example.com:443?type=tcp", "error:missing_uuid"},
        {"vless with empty user", "vless://@h.example.com", "error:missing_uuid"},
        {"trojan without user", "trojan://h.example.com:443", "error:missing_password"},
        {"port missing", "vless://u@h.example.com", R"({"server_port":443})"},
        {"empty port", "vless://u@h.example.com:", R"({"server_port":443})"},
        {"port not a number", "vless://u@h.example.com:http", "error:invalid_profile"},
        {"port out of range", "vless://u@h.example.com:70000", "error:invalid_profile"},
        {"unclosed IPv6 bracket", "vless://u@[::1:443", "error:invalid_profile"},
        {"space in the query", "vless://u@h?path=/a b", "error:invalid_profile"},
        {"IPv6 host", "vless://u@[2001:DB8::1]:8443?security=tls",
         R"({"server":"2001:db8::1","server_port":8443,"tls":{"enabled":true,"server_name":"2001:db8::1"}})"},
        {"user part decoded, plus kept", "trojan://a%2Bb+c%3A@h", R"({"password":"a+b+c:"})"},
        {"name with spaces and emoji ignored", "vless://u@h#\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA Frankfurt 1",
         R"({"uuid":"u"})"},
        {"trojan with no parameters", "trojan://p@h.example.com:443",
         R"({"tls":{"enabled":true,"server_name":"h.example.com"},"transport":null,"flow":null})"},
        {"trojan with security none", "trojan://p@h?security=none&flow=xtls-rprx-vision",
         R"({"tls":null,"flow":null})"},
        {"vless without security", "vless://u@h?sni=s", R"({"tls":null})"},
        {"security in capitals, peer, alpn",
         "vless://u@h?security=TLS&peer=p.example.com&alpn=h2%2Chttp%2F1.1&fp=ios",
         R"({"tls":{"enabled":true,"server_name":"p.example.com","utls":{"enabled":true,"fingerprint":"ios"},)"
         R"("alpn":["h2","http/1.1"]}})"},
        {"empty security means none", "vless://u@h?security=&sni=a&peer=b", R"({"tls":null})"},
        {"reality without pbk", "vless://u@h?security=reality&sni=s", "error:missing_reality_key"},
        {"reality defaults", "vless://u@h.example.com?security=reality&pbk=K&alpn=h2",
         R"({"tls":{"enabled":true,"server_name":"h.example.com","utls":{"enabled":true,"fingerprint":"chrome"},)"
         R"("reality":{"enabled":true,"public_key":"K","short_id":""}}})"},
        {"ws early data from the path", "vless://u@h?type=ws&host=cdn&path=%2Fws%3Fed%3D2048",
         R"({"transport":{"type":"ws","path":"/ws","headers":{"Host":"cdn"},"max_early_data":2048,)"
         R"("early_data_header_name":"Sec-WebSocket-Protocol"}})"},
        {"grpc service name", "vless://u@h?type=grpc&serviceName=abc",
         R"({"transport":{"type":"grpc","service_name":"abc"}})"},
        {"h2 is http with a host list", "trojan://p@h?type=h2&host=a.example.com",
         R"({"transport":{"type":"http","path":"/","host":["a.example.com"]}})"},
        {"httpupgrade", "trojan://p@h?type=httpupgrade&host=a&path=%2Fup",
         R"({"transport":{"type":"httpupgrade","path":"/up","host":"a"}})"},
        {"flow on tcp", "vless://u@h?type=tcp&flow=xtls-rprx-vision", R"({"flow":"xtls-rprx-vision"})"},
        {"flow dropped on ws", "vless://u@h?type=ws&flow=xtls-rprx-vision", R"({"flow":null})"},
        {"network compared exactly", "vless://u@h?type=WS&flow=f", R"({"transport":null,"flow":"f"})"},
        {"last repeated parameter counts", "vless://u@h?type=ws&type=grpc",
         R"({"transport":{"type":"grpc","service_name":""}})"},
    };
    for (const auto& c : cases) run(c);
}

// The body is base64 around a JSON object, and a failure at any layer, be it base64, UTF-8, JSON
// or the object itself, gives the same invalid_profile.
TEST(ShareLinkParser, ReadsVmessLinks) {
    // An empty id is accepted here, unlike the empty user of a vless URI. For grpc the path member
    // supplies the service name and its '?' is kept, since no query is split off. The TLS name
    // takes the first non-empty of sni, host and address, so an empty sni with host "h" gives "h".
    // White space inside the base64 is ignored, which the wrapped row tests by inserting a line
    // break after eight characters.
    const Case cases[] = {
        {"empty id, numbers as numbers, URL-safe unpadded base64",
         vmess(
             R"({"add":"[2001:db8::5]","port":8443,"id":"","aid":2,"net":"grpc","path":"svc?","tls":"none"})",
             true),
         R"({"server":"2001:db8::5","server_port":8443,"uuid":"","alter_id":2,"security":"auto","tls":null,)"
         R"("transport":{"type":"grpc","service_name":"svc?"}})"},
        {"defaults", vmess(R"({"add":"a","id":"i"})"),
         R"({"server_port":443,"alter_id":0,"security":"auto","tls":null,"transport":null})"},
        {"tls name falls back to host, then address",
         vmess(R"({"add":"a","id":"i","tls":"tls","sni":"","host":"h"})"),
         R"({"tls":{"enabled":true,"server_name":"h"}})"},
        {"tls with alpn list", vmess(R"({"add":"[::1]","id":"i","tls":"tls","alpn":["h2"],"scy":"zero"})"),
         R"({"security":"zero","tls":{"enabled":true,"server_name":"[::1]","alpn":["h2"]}})"},
        {"member order", vmess(R"({"tls":"tls","net":"h2","host":"x","add":"a","id":"i"})"),
         R"({"type":"vmess"})"},
        {"wrapped base64", "vmess://" + base64(R"({"add":"a","id":"i","net":"ws"})").insert(8, "\r\n "),
         R"({"transport":{"type":"ws","path":"/"}})"},
        {"not base64", "vmess://not*base64", "error:invalid_profile"},
        {"misplaced padding", "vmess://e30=e30=", "error:invalid_profile"},
        {"not an object", vmess(R"(["add"])"), "error:invalid_profile"},
        {"not JSON", vmess("add=a"), "error:invalid_profile"},
        {"not UTF-8", vmess("{\"add\":\"\xc3\x28\"}"), "error:invalid_profile"},
        {"nothing after the scheme", "vmess://", "error:invalid_profile"},
    };
    for (const auto& c : cases) run(c);
    // The table compares single members, so the order is checked here on the whole text. The input
    // lists tls first and add near the end, yet the output keeps its own fixed order starting with
    // type, tag and server.
    const auto ordered = outboundFromLink(vmess(R"({"tls":"tls","net":"h2","host":"x","add":"a","id":"i"})"));
    EXPECT_EQ(ordered.dump(),
              R"({"type":"vmess","tag":"proxy","server":"a","server_port":443,"uuid":"i","alter_id":0,)"
              R"("security":"auto","tls":{"enabled":true,"server_name":"x"},)"
              R"("transport":{"type":"http","path":"/","host":["x"]}})");
}

TEST(ShareLinkParser, ReadsTheThreeShadowsocksFormsAlike) {
    // The password holds '@', ':' and '/' on purpose. The plain form reads correctly only if the
    // method ends at the first colon and the host starts after the last '@'.
    const std::string userinfo = "chacha20-ietf-poly1305:p@ss:~~~/";
    // The first two encode just the user part, the third leaves it plain, and the last encodes
    // user part, host and port together. The fragment differs in each link and must leave no mark
    // on the result.
    const std::string forms[] = {
        "ss://" + base64(userinfo, true) + "@ss.example.org:8388#SIP002 base64",
        "ss://" + base64(userinfo) + "@ss.example.org:8388/#padded",
        "ss://" + userinfo + "@ss.example.org:8388#plain",
        "ss://" + base64(userinfo + "@ss.example.org:8388", true) + "#legacy",
    };
    const std::string expected =
        R"({"type":"shadowsocks","tag":"proxy","server":"ss.example.org","server_port":8388,)"
        R"("method":"chacha20-ietf-poly1305","password":"p@ss:~~~/"})";
    // Guards the test data. The user part is 32 bytes, which encode to 43 characters and one '=';
    // if that padding were present, the unpadded case would go untested.
    ASSERT_EQ(forms[0].find('='), std::string::npos);
    // The bytes ":~~" encode to "On5-", so the link does contain a character that standard base64
    // lacks. A changed password could lose it without any other check noticing.
    ASSERT_NE(forms[0].find('-'), std::string::npos);
    for (const auto& link : forms) {
        SCOPED_TRACE(link);
        EXPECT_EQ(outboundFromLink(link).dump(), expected);
    }
}

TEST(ShareLinkParser, ReadsShadowsocksEdgeCases) {
    // The plugin value is decoded before it is split at the semicolon: "b%3Bk%3Dv+w" becomes
    // "b;k=v+w", hence plugin "b" and options "k=v+w". A plain user part is not decoded, so
    // "p%40q" stays as it is. A user part without a colon is taken as base64, and the colon must
    // then appear in the decoded text. A link without '@' is decoded whole and must contain one
    // afterwards.
    const Case cases[] = {
        {"plugin without options", "ss://m:p@h:1/?plugin=v2ray-plugin",
         R"({"plugin":"v2ray-plugin","plugin_opts":null})"},
        {"last plugin counts, plus kept", "ss://m:p@h:1/?plugin=a&x=1&plugin=b%3Bk%3Dv+w",
         R"({"plugin":"b","plugin_opts":"k=v+w"})"},
        {"empty plugin", "ss://m:p@h:1?plugin=", R"({"plugin":null})"},
        {"plain user part not percent-decoded", "ss://m:p%40q@h",
         R"({"password":"p%40q","server_port":443})"},
        {"IPv6 host", "ss://m:p@[::1]:8388", R"({"server":"::1","server_port":8388})"},
        {"IPv6 without port", "ss://m:p@[::1]", R"({"server":"::1","server_port":443})"},
        {"IPv6 without closing bracket", "ss://m:p@[::1", "error:invalid_host"},
        {"port not a number", "ss://m:p@h:x", R"({"server":"h","server_port":443})"},
        {"user part without colon", "ss://" + base64("method-only") + "@h:1", "error:invalid_ss_userinfo"},
        {"legacy body without @", "ss://" + base64("m:p-h:1"), "error:invalid_ss_uri"},
        {"undecodable base64", "ss://!!!@h:1", "error:invalid_profile"},
        {"undecodable legacy body", "ss://abcde", "error:invalid_profile"},
    };
    for (const auto& c : cases) run(c);
}

TEST(ShareLinkParser, SplitsHostAndPort) {
    // The last colon separates the port, so "a:b:99" gives host "a:b". After a bracketed host the
    // port needs its colon: "[::1]8388" falls back to 443. The port is a 64-bit value without a
    // range check, so 99999 is returned as written.
    const struct {
        const char* text;
        const char* host;
        std::int64_t port;
    } cases[] = {
        {" h.example.com:8388/ ", "h.example.com", 8388},
        {"h", "h", 443},
        {"[::1]:x", "::1", 443},
        {"[::1]8388", "::1", 443},
        {"a:b:99", "a:b", 99},
        {"h:", "h", 443},
        {"[]:1", "", 1},
        {"h:99999", "h", 99999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parseHostPort(c.text);
        EXPECT_EQ(parsed.host, c.host);
        EXPECT_EQ(parsed.port, c.port);
    }
}

}  // namespace
}  // namespace tovra::app
