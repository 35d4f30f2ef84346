#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tovra::app {

// The outbound object and its parts, built member by member in the order the client sends.
using Outbound = nlohmann::ordered_json;

// An empty object with room for `members` members.
Outbound objectWithRoom(std::size_t members);

// Appends a member to an object under construction. Each member is written once, so there is
// no look-up for an existing key (conversion runs for every profile of a subscription).
template <typename Value>
void appendMember(Outbound& object, std::string_view key, Value&& value) {
    object.get_ref<Outbound::object_t&>().emplace_back(std::string(key),
                                                       Outbound(std::forward<Value>(value)));
}

// {"enabled": true, "server_name"}, then "utls" when a fingerprint is given and "alpn" when
// the list is non-empty.
Outbound buildTls(const std::optional<std::vector<std::string>>& alpn, std::string_view fingerprint,
                  std::string_view serverName);

// The tls object for REALITY: "enabled", "server_name", "utls" (always) and "reality"; it never
// carries "alpn".
Outbound buildRealityTls(std::string_view serverName, std::string_view fingerprint,
                         std::string_view publicKey, std::string_view shortId);

// The transport object for "ws", "grpc", "http"/"h2" and "httpupgrade"; none for every other
// network (plain TCP included). A ws path may carry the early-data size as "?ed=N".
std::optional<Outbound> buildTransport(std::string_view network, std::string_view host, std::string_view path,
                                       std::string_view serviceName = {});

// ALPN protocols from an array or a comma-separated text, trimmed, empties dropped; none when
// nothing remains or the value is absent (null).
std::optional<std::vector<std::string>> parseAlpn(const nlohmann::json& value);
std::optional<std::vector<std::string>> parseAlpn(std::string_view text);

// "[::1]" → "::1"; anything not wrapped in one pair of brackets is returned unchanged.
std::string stripBrackets(std::string_view host);

// The first candidate that is present and non-empty, else `fallback`.
std::string firstNonEmpty(std::initializer_list<std::optional<std::string_view>> candidates,
                          std::string_view fallback);

}  // namespace tovra::app
