/*
 * Feeds Xray JSON configs to outboundFromXray and checks the outbound or the error code that comes
 * back. The tests follow the conversion in stages: choosing one entry of the outbounds list,
 * finding its server and user, reading ports and defaults, then turning stream settings into TLS
 * and transport. Small helpers wrap JSON fragments into a full config so that a row shows just the
 * part under test. Rows go through test::expectOutcome, which looks at the named members alone, so
 * a row says nothing about the others.
 */
#include "profiles/outbound_converter.hpp"

#include <string>

#include <gtest/gtest.h>

#include "outcome.hpp"

namespace tovra::app {
namespace {

// One table row. The config is a std::string because many rows are put together at run time, while
// the name and the expected outcome point at literals.
struct Case {
    const char* name;
    std::string config;
    const char* expected;  // "error:<code>" or members the outbound must have (null: absent)
};

// One outbounds list around a single outbound object.
std::string one(const std::string& outbound) {
    return R"({"outbounds":[)" + outbound + "]}";
}

// A vless outbound on v.example.com with the given user members and stream settings.
std::string vless(const std::string& user, const std::string& stream) {
    // The user object is still open after its id, so extra user members must begin with a comma.
    // An empty stream leaves streamSettings out altogether, which is a different case from passing
    // an empty object.
    return one(
        R"({"protocol":"vless","settings":{"vnext":[{"address":"v.example.com","port":443,"users":[{"id":"u")" +
        user + "}]}]}" + (stream.empty() ? "" : R"(,"streamSettings":)" + stream) + "}");
}

// Unlike vless(), this writes streamSettings every time, so the argument must be a complete JSON
// value; "{}" stands for settings with nothing in them. The server has no port, and its address is
// what the TLS rows expect as the fallback server name.
std::string trojanWith(const std::string& stream) {
    return one(R"({"protocol":"trojan","settings":{"servers":[{"address":"t.example.com","password":"pw"}]},)"
               R"("streamSettings":)" +
               stream + "}");
}

// The first entry that qualifies wins, in list order. An entry qualifies by the tag "proxy" or by
// a protocol other than freedom and blackhole, so the tag gives no priority over an earlier entry.
// It does let a freedom entry through, which is then refused as unsupported instead of being
// passed over.
TEST(OutboundConverter, ChoosesTheOutboundByListOrderAndTag) {
    // The two error codes separate absence from damage. A root that is not an object, or one
    // without an outbounds member, simply has no outbound, while an outbounds member of the wrong
    // type or text that does not parse is an invalid profile. The unsupported code carries the
    // protocol as written, and nothing follows the colon when there is none.
    const Case cases[] = {
        {"freedom first, vless second",
         R"({"outbounds":[{"protocol":"freedom"},{"protocol":"vless","settings":{"vnext":[{"address":"a","users":[{"id":"u"}]}]}}]})",
         R"({"type":"vless","server":"a"})"},
        {"an earlier untagged vmess wins over a later proxy tag",
         R"({"outbounds":[{"protocol":"blackhole"},{"protocol":"vmess","tag":"other","settings":{"vnext":[{"address":"first","users":[{"id":"u"}]}]}},)"
         R"({"protocol":"trojan","tag":"proxy","settings":{"servers":[{"address":"second","password":"p"}]}}]})",
         R"({"type":"vmess","server":"first"})"},
        {"non-objects are skipped",
         R"({"outbounds":[7,"x",null,{"protocol":"trojan","settings":{"servers":[{"address":"a","password":"p"}]}}]})",
         R"({"type":"trojan"})"},
        {"proxy tag with freedom", R"({"outbounds":[{"tag":"proxy","protocol":"freedom"}]})",
         "error:xray_unsupported_protocol:freedom"},
        {"proxy tag without protocol", R"({"outbounds":[{"tag":"proxy"}]})",
         "error:xray_unsupported_protocol:"},
        {"protocol compared exactly", R"({"outbounds":[{"protocol":"VLESS"}]})",
         "error:xray_unsupported_protocol:VLESS"},
        {"socks", R"({"outbounds":[{"protocol":"socks"}]})", "error:xray_unsupported_protocol:socks"},
        {"only freedom and blackhole", R"({"outbounds":[{"protocol":"freedom"},{"protocol":"blackhole"}]})",
         "error:xray_no_outbound"},
        {"no outbounds member", R"({"inbounds":[]})", "error:xray_no_outbound"},
        {"root is a list", "[1,2]", "error:xray_no_outbound"},
        {"root is null", "null", "error:xray_no_outbound"},
        {"outbounds is not a list", R"({"outbounds":{"protocol":"vless"}})", "error:invalid_profile"},
        {"malformed JSON", R"({"outbounds":[)", "error:invalid_profile"},
    };
    for (const auto& c : cases) {
        // Mismatches are reported from inside the shared helper, so without the trace a failure
        // would not tell which row it belongs to.
        SCOPED_TRACE(c.name);
        // The conversion is passed as a lambda so that it runs inside the helper's try block;
        // called here directly, an expected exception would end the test.
        test::expectOutcome([&] { return outboundFromXray(c.config); }, c.expected);
    }
}

// Walks down from settings to the list, its first element and that element's members. A missing or
// empty list, or a first element that is not an object, gives the code for that level, while a
// list member of another type gives invalid_profile. Later elements are not tried: servers of
// ["a",{}] fails on "a" although an object follows.
TEST(OutboundConverter, RequiresServersUsersAndTheirMembers) {
    // A required member that is missing or null is an invalid profile, but an empty text is
    // accepted as a value, as the row with id "" shows. Numbers are taken as text, so the password
    // 1234 comes out as "1234".
    const Case cases[] = {
        {"trojan without servers", one(R"({"protocol":"trojan","settings":{}})"), "error:xray_no_server"},
        {"settings not an object", one(R"({"protocol":"trojan","settings":[1]})"), "error:xray_no_server"},
        {"empty servers", one(R"({"protocol":"shadowsocks","settings":{"servers":[]}})"),
         "error:xray_no_server"},
        {"first server not an object", one(R"({"protocol":"trojan","settings":{"servers":["a",{}]}})"),
         "error:xray_no_server"},
        {"servers of the wrong type", one(R"({"protocol":"trojan","settings":{"servers":{"address":"a"}}})"),
         "error:invalid_profile"},
        {"vless without vnext", one(R"({"protocol":"vless"})"), "error:xray_no_vnext"},
        {"first vnext not an object", one(R"({"protocol":"vmess","settings":{"vnext":[[]]}})"),
         "error:xray_no_vnext"},
        {"vnext of the wrong type", one(R"({"protocol":"vmess","settings":{"vnext":"a"}})"),
         "error:invalid_profile"},
        {"no users", one(R"({"protocol":"vless","settings":{"vnext":[{"address":"a"}]}})"),
         "error:xray_no_user"},
        {"empty users", one(R"({"protocol":"vless","settings":{"vnext":[{"address":"a","users":[]}]}})"),
         "error:xray_no_user"},
        {"users of the wrong type",
         one(R"({"protocol":"vless","settings":{"vnext":[{"address":"a","users":{"id":"u"}}]}})"),
         "error:invalid_profile"},
        {"vless without address",
         one(R"({"protocol":"vless","settings":{"vnext":[{"users":[{"id":"u"}]}]}})"),
         "error:invalid_profile"},
        {"vmess without id",
         one(R"({"protocol":"vmess","settings":{"vnext":[{"address":"a","users":[{}]}]}})"),
         "error:invalid_profile"},
        {"null id",
         one(R"({"protocol":"vless","settings":{"vnext":[{"address":"a","users":[{"id":null}]}]}})"),
         "error:invalid_profile"},
        {"trojan without password", one(R"({"protocol":"trojan","settings":{"servers":[{"address":"a"}]}})"),
         "error:invalid_profile"},
        {"shadowsocks without method",
         one(R"({"protocol":"shadowsocks","settings":{"servers":[{"address":"a","password":"p"}]}})"),
         "error:invalid_profile"},
        {"shadowsocks without address",
         one(R"({"protocol":"shadowsocks","settings":{"servers":[{"method":"m","password":"p"}]}})"),
         "error:invalid_profile"},
        {"an empty id is a value",
         one(R"({"protocol":"vless","settings":{"vnext":[{"address":"a","users":[{"id":""}]}]}})"),
         R"({"uuid":""})"},
        {"numbers are written as text",
         one(R"({"protocol":"trojan","settings":{"servers":[{"address":"a","password":1234}]}})"),
         R"({"password":"1234"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::expectOutcome([&] { return outboundFromXray(c.config); }, c.expected);
    }
}

TEST(OutboundConverter, ReadsPortsAndVmessDefaults) {
    // Both arguments are spliced in after an existing member, so each must start with its own
    // comma or be empty. An empty vnextPort leaves the port member out, which tests the default.
    const auto vmess = [](const std::string& vnextPort, const std::string& user) {
        return one(R"({"protocol":"vmess","settings":{"vnext":[{"address":"a")" + vnextPort +
                   R"(,"users":[{"id":"u")" + user + "}]}]}}");
    };
    // Paired by index with the expected list below. The loop takes its bound from this array, so a
    // config added here needs its outcome at the same position there.
    const std::string configs[] = {vmess(R"(,"port":"8443")", ""),
                                   vmess(R"(,"port":8443)", ""),
                                   vmess("", ""),
                                   vmess(R"(,"port":"http")", ""),
                                   vmess(R"(,"port":8443.5)", ""),
                                   vmess(R"(,"port":70000)", R"(,"alterId":"2","security":"")"),
                                   vmess(R"(,"port":-1)", R"(,"alterId":"x","security":"none")")};
    // Ports given as whole numbers or as digits in a text are read, so "8443" and 8443 agree. A
    // missing port, "http" and 8443.5 fall back to 443. No range is applied: 70000 and -1 come
    // through unchanged. An alterId of "2" becomes 2 and "x" becomes 0, and an empty security
    // turns into "auto" while "none" is kept.
    const char* expected[] = {
        R"({"server_port":8443,"alter_id":0,"security":"auto"})",
        R"({"server_port":8443})",
        R"({"server_port":443})",
        R"({"server_port":443})",
        R"({"server_port":443})",
        R"({"server_port":70000,"alter_id":2,"security":"auto"})",
        R"({"server_port":-1,"alter_id":0,"security":"none"})",
    };
    for (std::size_t i = 0; i < std::size(configs); ++i) {
        // These rows have no names, so the config itself identifies the failing one.
        SCOPED_TRACE(configs[i]);
        test::expectOutcome([&] { return outboundFromXray(configs[i]); }, expected[i]);
    }
}

// The network decides two things at once: which transport is built and whether a vless flow
// survives. With tcp or no network the flow stays and there is no transport; with ws the flow is
// dropped. A network that cannot be converted is an error here, whereas buildTransport just
// returns nothing for it.
TEST(OutboundConverter, BuildsTlsAndTransportFromStreamSettings) {
    // Each named member is compared whole, so the reality row would fail if the alpn from
    // tlsSettings slipped into its tls object. An empty serverName counts as missing and gives way
    // to the address. For ws, "?ed=2048" leaves an empty path, which becomes "/", whereas an
    // explicit empty http path stays empty. With "ed=2048&ed=x" the last value is not a number, so
    // early data is left out. The shadowsocks row uses kcp, which fails for trojan, to show that
    // its stream settings are not read.
    const Case cases[] = {
        {"flow kept on plain TCP", vless(R"(,"flow":"xtls-rprx-vision")", R"({"network":"tcp"})"),
         R"({"flow":"xtls-rprx-vision","transport":null})"},
        {"flow kept without a network", vless(R"(,"flow":"xtls-rprx-vision")", ""),
         R"({"flow":"xtls-rprx-vision"})"},
        {"flow dropped on ws", vless(R"(,"flow":"xtls-rprx-vision")", R"({"network":"ws"})"),
         R"({"flow":null,"transport":{"type":"ws","path":"/"}})"},
        {"raw is plain TCP", vless("", R"({"network":"raw","security":"none"})"),
         R"({"transport":null,"tls":null})"},
        {"trojan without security has no tls", trojanWith("{}"), R"({"tls":null})"},
        {"unknown security has no tls", trojanWith(R"({"security":"xtls"})"), R"({"tls":null})"},
        {"reality without a public key",
         vless("", R"({"security":"reality","realitySettings":{"publicKey":"","serverName":"s"}})"),
         "error:missing_reality_key"},
        {"reality without settings", vless("", R"({"security":"reality"})"), "error:missing_reality_key"},
        {"reality defaults, never alpn",
         vless("",
               R"({"security":"reality","realitySettings":{"publicKey":"K"},"tlsSettings":{"alpn":["h2"]}})"),
         R"({"tls":{"enabled":true,"server_name":"v.example.com","utls":{"enabled":true,"fingerprint":"chrome"},)"
         R"("reality":{"enabled":true,"public_key":"K","short_id":""}}})"},
        {"tls without settings", trojanWith(R"({"security":"tls"})"),
         R"({"tls":{"enabled":true,"server_name":"t.example.com"}})"},
        {"alpn as a text", trojanWith(R"({"security":"tls","tlsSettings":{"alpn":" h2 ,,http/1.1 "}})"),
         R"({"tls":{"enabled":true,"server_name":"t.example.com","alpn":["h2","http/1.1"]}})"},
        {"empty alpn list", trojanWith(R"({"security":"tls","tlsSettings":{"alpn":[],"serverName":""}})"),
         R"({"tls":{"enabled":true,"server_name":"t.example.com"}})"},
        {"ws query without ed", trojanWith(R"({"network":"ws","wsSettings":{"path":"/ray?x=1"}})"),
         R"({"transport":{"type":"ws","path":"/ray"}})"},
        {"ws path of early data only", trojanWith(R"({"network":"ws","wsSettings":{"path":"?ed=2048"}})"),
         R"({"transport":{"type":"ws","path":"/","max_early_data":2048,)"
         R"("early_data_header_name":"Sec-WebSocket-Protocol"}})"},
        {"ws ed not a number", trojanWith(R"({"network":"ws","wsSettings":{"path":"/r?ed=2048&ed=x"}})"),
         R"({"transport":{"type":"ws","path":"/r"}})"},
        {"ws lower-case host header ignored",
         trojanWith(R"({"network":"ws","wsSettings":{"headers":{"host":"h.example.com"}}})"),
         R"({"transport":{"type":"ws","path":"/"}})"},
        {"http host as a single text",
         trojanWith(R"({"network":"http","httpSettings":{"host":"h.example.com"}})"),
         R"({"transport":{"type":"http","path":"/"}})"},
        {"http explicit empty path", trojanWith(R"({"network":"http","httpSettings":{"path":""}})"),
         R"({"transport":{"type":"http","path":""}})"},
        {"grpc without settings", trojanWith(R"({"network":"grpc"})"),
         R"({"transport":{"type":"grpc","service_name":""}})"},
        {"kcp", trojanWith(R"({"network":"kcp","security":"tls"})"), "error:xray_unsupported_network:kcp"},
        {"network compared exactly", trojanWith(R"({"network":"WS"})"), "error:xray_unsupported_network:WS"},
        {"shadowsocks ignores stream settings",
         one(R"({"protocol":"shadowsocks","settings":{"servers":[{"address":"[::1]","method":"m","password":"p"}]},)"
             R"("streamSettings":{"network":"kcp","security":"tls"}})"),
         R"({"server":"::1","tls":null,"transport":null})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::expectOutcome([&] { return outboundFromXray(c.config); }, c.expected);
    }
}

}  // namespace
}  // namespace tovra::app
