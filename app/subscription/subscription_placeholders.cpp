/*
 * Recognises placeholder entries by name, by share link or by xray profile. The three tests are
 * independent and change no shared state: the name and link tests search text for fixed marks,
 * while the profile test walks from the outbounds through their settings to the endpoints. Its
 * helpers treat null like a missing member and turn a wrongly typed list into a parse error.
 */
#include "subscription/subscription_placeholders.hpp"

#include <algorithm>
#include <array>

#include "catalogue/unicode_text.hpp"
#include "subscription/subscription_exception.hpp"

namespace tovra::app {

namespace {

using Json = nlohmann::json;

// The member when present and not null.
const Json* member(const Json& object, std::string_view key) {
    // The result points into `object`, so it is good only while that stays alive and unchanged.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

const Json* listMember(const Json& object, std::string_view key, std::string_view where) {
    const Json* value = member(object, key);
    if (value != nullptr && !value->is_array()) {
        throw SubscriptionException::parseError(std::string(where) + " \"" + std::string(key) +
                                                "\" is not a list");
    }
    return value;
}

// Either mark is enough. The port must be a JSON number: 1 matches, the string "1" does not.
bool isPlaceholderEndpoint(const Json& endpoint) {
    if (!endpoint.is_object()) return false;
    const Json* address = member(endpoint, "address");
    const Json* port = member(endpoint, "port");
    return (address != nullptr && *address == "0.0.0.0") ||
           (port != nullptr && port->is_number() && *port == 1);
}

}  // namespace

bool isPlaceholderName(std::string_view name) {
    // "device limit reached" is the name servers actually give the device-limit placeholder,
    // which none of the other marks catches.
    static const std::array kMarks = {QStringLiteral("app not supported"), QStringLiteral("not supported"),
                                      QStringLiteral("limit of devices"), QStringLiteral("devices reached"),
                                      QStringLiteral("device limit reached")};
    // Only the name is lowered, so a new mark must be written in lower case to match.
    const QString lower = lowerCased(name);
    return std::any_of(kMarks.begin(), kMarks.end(),
                       [&](const QString& mark) { return lower.contains(mark); });
}

bool isPlaceholderLink(std::string_view line) {
    return line.find("@0.0.0.0:1") != std::string_view::npos;
}

bool isPlaceholderProfile(const Json& profile) {
    const Json* outbounds = listMember(profile, "outbounds", "profile");
    if (outbounds == nullptr) return false;
    for (const Json& outbound : *outbounds) {
        if (!outbound.is_object()) continue;
        const Json* tag = member(outbound, "tag");
        if (tag == nullptr || *tag != "proxy") continue;
        const Json* settings = member(outbound, "settings");
        if (settings == nullptr) continue;
        if (!settings->is_object())
            throw SubscriptionException::parseError("proxy outbound \"settings\" is not an object");
        // Both lists are type-checked before either is searched, so a malformed "servers" throws
        // even when "vnext" already holds a placeholder.
        const Json* vnext = listMember(*settings, "vnext", "proxy outbound");
        const Json* servers = listMember(*settings, "servers", "proxy outbound");
        for (const Json* list : {vnext, servers}) {
            if (list == nullptr) continue;
            // The first hit ends the search; outbounds after it are not checked for shape.
            if (std::any_of(list->begin(), list->end(), isPlaceholderEndpoint)) return true;
        }
    }
    return false;
}

}  // namespace tovra::app
