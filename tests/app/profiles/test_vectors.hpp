/*
 * The table below pairs an input profile with the outbound JSON it must produce, and a test walks
 * it with a range-for, so a new row joins that run without any other edit. Being an inline
 * constexpr variable, the one array is shared by the translation units that include it. A long
 * entry is split over several literals which the compiler joins without adding a newline, so an
 * entry reaches the tool as one line. Besides plain conversions, the rows pin defaults, decoding
 * and dropped settings, so a changed default shows up here first.
 */
#pragma once

// Profiles with the exact outbound text the client sends for them: one per share-link scheme
// and one xray profile per transport. They pin the member order, seed the fuzz corpus and feed
// the cross-check with the service.
namespace tovra::app::test {

// An aggregate of pointers to string literals: nothing is owned or freed, and the texts live as
// long as the program. Rows are filled by position, so the field order matters; swapping `profile`
// and `outbound` would still compile and turn the case around.
struct Vector {
    const char* name;
    // Must stay free of line breaks, because the tool test adds its own "\r\n" after it and
    // expects one output line per input line. A break inside would yield two answers.
    const char* profile;  // a share link, or an xray configuration when it begins with "{"
    // Compared as text, not as parsed JSON, so member order and spacing count. The order also
    // depends on the input: the vmess link puts "alter_id" and "security" before "tls", while the
    // xray vmess profile puts them after "transport".
    const char* outbound;
};

// Several rows pin a rule. Example.com is lowered to example.com, and the "#DE 1" label is
// dropped. The trojan link names no port and gets 443; its "p%40ss+word" becomes "p@ss+word", yet
// the "+" in serviceName turns into a space. "/ray?ed=4096" splits into path "/ray" and
// max_early_data 4096. The string port "8443" becomes a number. The tcp reality profile skips the
// "freedom" outbound before the vless one and falls back to the chrome fingerprint. The h2 row
// loses its flow, the shadowsocks row its ws network, and httpupgrade without a path gets "/".
inline constexpr Vector kVectors[] = {
    {"vless_reality_link",
     "vless://3f1c2a9e-7b4d-4c1e-9a0f-2b6d8e5c7a10@Example.com:8443?security=reality&sni=www.microsoft.com"
     "&fp=firefox&pbk=PUBKEYabc123&sid=6ba85179&type=tcp&flow=xtls-rprx-vision#DE 1",
     R"({"type":"vless","tag":"proxy","server":"example.com","server_port":8443,)"
     R"("uuid":"3f1c2a9e-7b4d-4c1e-9a0f-2b6d8e5c7a10","tls":{"enabled":true,"server_name":"www.microsoft.com",)"
     R"("utls":{"enabled":true,"fingerprint":"firefox"},"reality":{"enabled":true,"public_key":"PUBKEYabc123",)"
     R"("short_id":"6ba85179"}},"flow":"xtls-rprx-vision"})"},
    {"vmess_ws_tls_link",
     "vmess://"
     "eyJ2IjoiMiIsInBzIjoiVk0gMSIsImFkZCI6InZtLmV4YW1wbGUubmV0IiwicG9ydCI6IjQ0MyIsImlkIjoiYjgzMTM4MWQtNjMyNC0"
     "0ZDUz"
     "LWFkNGYtOGNkYTQ4YjMwODExIiwiYWlkIjoiMCIsInNjeSI6ImF1dG8iLCJuZXQiOiJ3cyIsInR5cGUiOiJub25lIiwiaG9zdCI6ImN"
     "kbi5l"
     "eGFtcGxlLm5ldCIsInBhdGgiOiIvdm0/"
     "ZWQ9MjA0OCIsInRscyI6InRscyIsInNuaSI6IiIsImFscG4iOiJoMixodHRwLzEuMSIsImZwIjoi"
     "Y2hyb21lIn0=",
     R"({"type":"vmess","tag":"proxy","server":"vm.example.net","server_port":443,)"
     R"("uuid":"b831381d-6324-4d53-ad4f-8cda48b30811","alter_id":0,"security":"auto",)"
     R"("tls":{"enabled":true,"server_name":"cdn.example.net","utls":{"enabled":true,"fingerprint":"chrome"},)"
     R"("alpn":["h2","http/1.1"]},"transport":{"type":"ws","path":"/vm","headers":{"Host":"cdn.example.net"},)"
     R"("max_early_data":2048,"early_data_header_name":"Sec-WebSocket-Protocol"}})"},
    {"trojan_grpc_ipv6_link", "trojan://p%40ss+word@[2001:db8::1]?type=grpc&serviceName=tun+nel&alpn=h2#x",
     R"({"type":"trojan","tag":"proxy","server":"2001:db8::1","server_port":443,"password":"p@ss+word",)"
     R"("tls":{"enabled":true,"server_name":"2001:db8::1","alpn":["h2"]},)"
     R"("transport":{"type":"grpc","service_name":"tun nel"}})"},
    {"ss_plugin_link",
     "ss://YWVzLTI1Ni1nY206c2VjcmV0@ss.example.org:8388/"
     "?plugin=obfs-local%3Bobfs%3Dhttp%3Bobfs-host%3Dexample.com"
     "#SS",
     R"({"type":"shadowsocks","tag":"proxy","server":"ss.example.org","server_port":8388,"method":"aes-256-gcm",)"
     R"("password":"secret","plugin":"obfs-local","plugin_opts":"obfs=http;obfs-host=example.com"})"},
    {"xray_vless_tcp_reality",
     R"({"outbounds":[{"protocol":"freedom","tag":"direct"},{"protocol":"vless","tag":"proxy","settings":{"vnext":)"
     R"([{"address":"r.example.com","port":443,"users":[{"id":"u-1","flow":"xtls-rprx-vision","encryption":"none"}]}]},)"
     R"("streamSettings":{"network":"tcp","security":"reality","realitySettings":{"serverName":"www.apple.com",)"
     R"("publicKey":"KEY","shortId":"ab"}}}]})",
     R"({"type":"vless","tag":"proxy","server":"r.example.com","server_port":443,"uuid":"u-1",)"
     R"("tls":{"enabled":true,"server_name":"www.apple.com","utls":{"enabled":true,"fingerprint":"chrome"},)"
     R"("reality":{"enabled":true,"public_key":"KEY","short_id":"ab"}},"flow":"xtls-rprx-vision"})"},
    {"xray_vmess_ws_tls",
     R"({"outbounds":[{"protocol":"vmess","settings":{"vnext":[{"address":"[2001:db8::2]","port":"8443",)"
     R"("users":[{"id":"u-2","alterId":4,"security":"aes-128-gcm"}]}]},"streamSettings":{"network":"ws",)"
     R"("security":"tls","tlsSettings":{"alpn":["h2","http/1.1"],"fingerprint":"safari"},)"
     R"("wsSettings":{"path":"/ray?ed=4096","headers":{"Host":"cdn.example.com"}}}}]})",
     R"({"type":"vmess","tag":"proxy","server":"2001:db8::2","server_port":8443,"uuid":"u-2",)"
     R"("tls":{"enabled":true,"server_name":"[2001:db8::2]","utls":{"enabled":true,"fingerprint":"safari"},)"
     R"("alpn":["h2","http/1.1"]},"transport":{"type":"ws","path":"/ray","headers":{"Host":"cdn.example.com"},)"
     R"("max_early_data":4096,"early_data_header_name":"Sec-WebSocket-Protocol"},"alter_id":4,)"
     R"("security":"aes-128-gcm"})"},
    {"xray_trojan_grpc",
     R"({"outbounds":[{"protocol":"trojan","settings":{"servers":[{"address":"t.example.com","port":443,)"
     R"("password":"pw"}]},"streamSettings":{"network":"grpc","security":"tls",)"
     R"("tlsSettings":{"serverName":"sni.example.com"},"grpcSettings":{"serviceName":"gun"}}}]})",
     R"({"type":"trojan","tag":"proxy","server":"t.example.com","server_port":443,"password":"pw",)"
     R"("tls":{"enabled":true,"server_name":"sni.example.com"},"transport":{"type":"grpc","service_name":"gun"}})"},
    {"xray_vless_h2",
     R"({"outbounds":[{"protocol":"vless","settings":{"vnext":[{"address":"h.example.com",)"
     R"("users":[{"id":"u-3","flow":"xtls-rprx-vision"}]}]},"streamSettings":{"network":"h2",)"
     R"("httpSettings":{"host":["a.example.com","b.example.com"],"path":"/h2"}}}]})",
     R"({"type":"vless","tag":"proxy","server":"h.example.com","server_port":443,"uuid":"u-3",)"
     R"("transport":{"type":"http","path":"/h2","host":["a.example.com","b.example.com"]}})"},
    {"xray_vless_httpupgrade",
     R"({"outbounds":[{"protocol":"vless","settings":{"vnext":[{"address":"u.example.com","port":80,)"
     R"("users":[{"id":"u-4"}]}]},"streamSettings":{"network":"httpupgrade",)"
     R"("httpupgradeSettings":{"host":"up.example.com"}}}]})",
     R"({"type":"vless","tag":"proxy","server":"u.example.com","server_port":80,"uuid":"u-4",)"
     R"("transport":{"type":"httpupgrade","path":"/","host":"up.example.com"}})"},
    {"xray_shadowsocks",
     R"({"outbounds":[{"protocol":"shadowsocks","settings":{"servers":[{"address":"s.example.com","port":8388,)"
     R"("method":"2022-blake3-aes-128-gcm","password":"c2VjcmV0"}]},"streamSettings":{"network":"ws"}}]})",
     R"({"type":"shadowsocks","tag":"proxy","server":"s.example.com","server_port":8388,)"
     R"("method":"2022-blake3-aes-128-gcm","password":"c2VjcmV0"})"},
};

}  // namespace tovra::app::test
