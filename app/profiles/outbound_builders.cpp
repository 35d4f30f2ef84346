/*
 * Builds the tls and transport parts of an outbound and normalises the loose texts that feed them.
 * The builders reserve room with objectWithRoom and then append members in their output order,
 * without checking for duplicates, so a key must be appended once only. Both parseAlpn forms end
 * in keepNonEmpty, whose result buildTls writes as the ALPN list. An empty optional means that the
 * part is to be left out altogether.
 */
#include "profiles/outbound_builders.hpp"

#include "base/white_space.hpp"
#include "profiles/json_text.hpp"

namespace tovra::app {

namespace {

// Splits a ws path into the path proper and the early-data size of its "ed=" query piece.
struct WsPath {
    std::string_view path;
    std::optional<std::int64_t> earlyData;
};

// "/ray?ed=2048" gives the path "/ray" and the size 2048. The whole query is cut from the path,
// other pieces included. The views point into the argument, which must outlive the result.
WsPath splitWsPath(std::string_view path) {
    WsPath result{path, std::nullopt};
    const auto question = path.find('?');
    if (question == std::string_view::npos) return result;
    std::string_view query = path.substr(question + 1);
    result.path = path.substr(0, question);
    while (true) {
        const auto amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        // When "ed=" repeats, the last one counts, even if its value is not an integer and so
        // clears an earlier size.
        if (piece.starts_with("ed=")) result.earlyData = parseInteger(piece.substr(3));
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return result;
}

std::string pathOrRoot(std::string_view path) {
    return path.empty() ? std::string("/") : std::string(path);
}

}  // namespace

Outbound objectWithRoom(std::size_t members) {
    Outbound object = Outbound::object();
    // The ordered object is stored as a vector of members, so reserving avoids moving them as they
    // are appended.
    object.get_ref<Outbound::object_t&>().reserve(members);
    return object;
}

Outbound buildTls(const std::optional<std::vector<std::string>>& alpn, std::string_view fingerprint,
                  std::string_view serverName) {
    Outbound tls = objectWithRoom(4);
    appendMember(tls, "enabled", true);
    appendMember(tls, "server_name", serverName);
    // Without a fingerprint the member is left out rather than written as disabled.
    if (!fingerprint.empty()) {
        Outbound utls = objectWithRoom(2);
        appendMember(utls, "enabled", true);
        appendMember(utls, "fingerprint", fingerprint);
        appendMember(tls, "utls", std::move(utls));
    }
    if (alpn && !alpn->empty()) appendMember(tls, "alpn", *alpn);
    return tls;
}

Outbound buildRealityTls(std::string_view serverName, std::string_view fingerprint,
                         std::string_view publicKey, std::string_view shortId) {
    Outbound utls = objectWithRoom(2);
    appendMember(utls, "enabled", true);
    appendMember(utls, "fingerprint", fingerprint);
    Outbound reality = objectWithRoom(3);
    appendMember(reality, "enabled", true);
    appendMember(reality, "public_key", publicKey);
    appendMember(reality, "short_id", shortId);
    // Room for four: "enabled", "server_name", "utls" and "reality".
    Outbound tls = objectWithRoom(4);
    appendMember(tls, "enabled", true);
    appendMember(tls, "server_name", serverName);
    appendMember(tls, "utls", std::move(utls));
    appendMember(tls, "reality", std::move(reality));
    return tls;
}

std::optional<Outbound> buildTransport(std::string_view network, std::string_view host, std::string_view path,
                                       std::string_view serviceName) {
    // Five is the ws maximum: type, path, headers and the two early-data members.
    Outbound transport = objectWithRoom(5);
    if (network == "ws") {
        const WsPath ws = splitWsPath(path.empty() ? std::string_view("/") : path);
        appendMember(transport, "type", "ws");
        // A ws path of "?ed=2048" is empty once its query is cut, so the root has to be filled in
        // again here.
        appendMember(transport, "path", pathOrRoot(ws.path));
        if (!host.empty()) {
            Outbound headers = objectWithRoom(1);
            appendMember(headers, "Host", host);
            appendMember(transport, "headers", std::move(headers));
        }
        // The size and the header name are written together or not at all; a missing or
        // non-integer "ed" leaves both out.
        if (ws.earlyData) {
            appendMember(transport, "max_early_data", *ws.earlyData);
            appendMember(transport, "early_data_header_name", "Sec-WebSocket-Protocol");
        }
    } else if (network == "grpc") {
        appendMember(transport, "type", "grpc");
        appendMember(transport, "service_name", serviceName);
    } else if (network == "http" || network == "h2") {
        appendMember(transport, "type", "http");
        appendMember(transport, "path", pathOrRoot(path));
        // The http transport takes a list of hosts, here with one entry, while httpupgrade below
        // takes a single text.
        if (!host.empty()) appendMember(transport, "host", Outbound::array({host}));
    } else if (network == "httpupgrade") {
        appendMember(transport, "type", "httpupgrade");
        appendMember(transport, "path", pathOrRoot(path));
        if (!host.empty()) appendMember(transport, "host", host);
    } else {
        return std::nullopt;
    }
    return transport;
}

namespace {

// Trims before testing, so a piece of blanks only is dropped too. The result holds copies and does
// not depend on the texts behind the views.
std::optional<std::vector<std::string>> keepNonEmpty(std::vector<std::string_view> pieces) {
    std::vector<std::string> protocols;
    for (const auto piece : pieces) {
        const auto protocol = trimAsciiSpace(piece);
        if (!protocol.empty()) protocols.emplace_back(protocol);
    }
    if (protocols.empty()) return std::nullopt;
    return protocols;
}

}  // namespace

std::optional<std::vector<std::string>> parseAlpn(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::vector<std::string_view> pieces;
    // "h2,,http/1.1" yields three pieces, the middle one empty; keepNonEmpty then leaves two. The
    // piece after the last comma is added before the loop ends.
    while (true) {
        const auto comma = text.find(',');
        pieces.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return keepNonEmpty(std::move(pieces));
}

std::optional<std::vector<std::string>> parseAlpn(const nlohmann::json& value) {
    if (value.is_null()) return std::nullopt;
    // A value that is not an array is read as comma-separated text, so "h2,http/1.1" and a
    // two-element array give the same list.
    if (!value.is_array()) return parseAlpn(std::string_view(valueText(value)));
    std::vector<std::string> texts;
    texts.reserve(value.size());
    for (const auto& element : value) texts.push_back(valueText(element));
    // The views are taken only after texts is complete, since growing it could move the strings
    // they point to.
    return keepNonEmpty(std::vector<std::string_view>(texts.begin(), texts.end()));
}

std::string stripBrackets(std::string_view host) {
    // The length check keeps front and back off an empty text; "[]" gives an empty host.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        return std::string(host.substr(1, host.size() - 2));
    }
    return std::string(host);
}

// An absent and an empty candidate are both passed over. The winner is copied, so callers may pass
// views of temporaries that end with the call. The fallback is returned even when it is empty.
std::string firstNonEmpty(std::initializer_list<std::optional<std::string_view>> candidates,
                          std::string_view fallback) {
    for (const auto& candidate : candidates) {
        if (candidate && !candidate->empty()) return std::string(*candidate);
    }
    return std::string(fallback);
}

}  // namespace tovra::app
