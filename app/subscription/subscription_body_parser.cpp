/*
 * Turns a subscription body into server entries. parseSubscriptionBody hands the text to
 * parseBody, which unwraps base64 where needed and picks one of two readers by how the body
 * starts: JSON profiles or share-link lines. Both readers name each entry, mark placeholders
 * unusable rather than dropping them, and keep the profile's text or the link in the entry. One
 * broken link name fails the whole body, since nothing catches the exception per line.
 */
#include "subscription/subscription_body_parser.hpp"

#include <algorithm>
#include <array>

#include <QByteArray>

#include "base/white_space.hpp"
#include "catalogue/unicode_text.hpp"
#include "subscription/strict_base64.hpp"
#include "subscription/subscription_exception.hpp"
#include "subscription/subscription_placeholders.hpp"
#include "subscription/xray_profile_reader.hpp"

namespace tovra::app {

namespace {

using namespace std::string_view_literals;
using Json = nlohmann::json;

constexpr std::array kLinkPrefixes = {"vless://"sv, "vmess://"sv, "trojan://"sv, "ss://"sv, "socks://"sv};
constexpr std::string_view kDefaultName = "Server";

bool isLink(std::string_view line) {
    return std::any_of(kLinkPrefixes.begin(), kLinkPrefixes.end(),
                       [&](std::string_view prefix) { return line.starts_with(prefix); });
}

bool isJson(std::string_view body) {
    return body.starts_with('[') || body.starts_with('{');
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A name that is not a string becomes its JSON text: the number 7 gives "7".
std::string nameText(const Json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

std::vector<ServerEntryPtr> parseJson(std::string_view body) {
    std::vector<ServerEntryPtr> entries;
    readXrayProfiles(body, [&](XrayProfile& profile) {
        const Json& members = profile.members;
        auto entry = std::make_shared<ServerEntry>();
        const auto remarks = members.find("remarks");
        const auto remark = members.find("remark");
        // A null "remarks" falls through to "remark", but an empty string is kept as the name.
        if (remarks != members.end() && !remarks->is_null()) {
            entry->name = nameText(*remarks);
        } else if (remark != members.end() && !remark->is_null()) {
            entry->name = nameText(*remark);
        } else {
            entry->name = kDefaultName;
        }
        // A placeholder's name settles it; its outbounds are not looked at, however malformed.
        entry->usable = !isPlaceholderName(entry->name) && !isPlaceholderProfile(members);
        entry->xrayConfig = std::move(profile.text);
        entries.push_back(std::move(entry));
    });
    return entries;
}

std::vector<ServerEntryPtr> parseLinks(std::string_view body) {
    std::vector<ServerEntryPtr> entries;
    while (!body.empty()) {
        const std::size_t newline = body.find('\n');
        const std::string_view line = trimUnicodeSpace(body.substr(0, newline));
        // The last line may have no newline: npos + 1 would wrap to 0, remove nothing and loop
        // forever.
        body.remove_prefix(newline == std::string_view::npos ? body.size() : newline + 1);
        if (line.empty() || !isLink(line)) continue;
        auto entry = std::make_shared<ServerEntry>();
        entry->name = linkName(line);
        entry->usable = !isPlaceholderName(entry->name) && !isPlaceholderLink(line);
        entry->shareLink = std::string(line);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<ServerEntryPtr> parseBody(std::string_view text) {
    std::string_view body = trimUnicodeSpace(text);
    // Owns the bytes that `body` may point into after decoding, so it has to live until the
    // readers below return.
    std::optional<QByteArray> decoded;
    if (!isJson(body) && !isLink(body)) {
        // Most subscriptions are base64 of the lines; a body that is not stays as it is.
        decoded = decodeStrictBase64(body, true);
        // Plain text can happen to be valid base64; if the result is not UTF-8 it is ignored and
        // the original text is parsed.
        if (decoded && isStrictUtf8(*decoded)) {
            const QByteArrayView plain = withoutUtf8Bom(*decoded);
            body = std::string_view(plain.data(), static_cast<std::size_t>(plain.size()));
        }
    }
    if (isJson(trimUnicodeSpaceStart(body))) return parseJson(body);
    return parseLinks(body);
}

}  // namespace

std::string linkName(std::string_view line) {
    const std::size_t hash = line.find('#');
    // A link ending in "#" has an empty name and gets the default too. Only the first "#" splits,
    // so "#a#b" gives "a#b".
    if (hash == std::string_view::npos || hash + 1 == line.size()) return std::string(kDefaultName);
    const std::string_view fragment = line.substr(hash + 1);
    for (std::size_t i = 0; i < fragment.size(); ++i) {
        const auto c = static_cast<unsigned char>(fragment[i]);
        if (c >= 0x80)
            throw SubscriptionException::parseError(
                "server name has a character that is not percent-encoded");
        // Checked here because Qt's percent decoder reports no errors. In "a%2" the size is 3 and
        // the "%" is at 1, so i + 2 reaches the size and the escape is cut short.
        if (c == '%' &&
            (i + 2 >= fragment.size() || !isHexDigit(fragment[i + 1]) || !isHexDigit(fragment[i + 2]))) {
            throw SubscriptionException::parseError("server name has a broken percent escape");
        }
    }
    // fromRawData does not copy; the fragment only has to stay alive for this call.
    const QByteArray name = QByteArray::fromPercentEncoding(
        QByteArray::fromRawData(fragment.data(), static_cast<qsizetype>(fragment.size())));
    // Well-formed escapes can still spell bad bytes: "%FF" passes the loop and fails here.
    if (!isStrictUtf8(name)) throw SubscriptionException::parseError("server name is not UTF-8");
    return toStdString(name);
}

std::vector<ServerEntryPtr> parseSubscriptionBody(std::string_view text) {
    try {
        return parseBody(text);
    } catch (const SubscriptionException&) {
        // This handler must stay ahead of the general one: SubscriptionException is itself a
        // std::exception, and wrapping it again would give "parse_error: SubscriptionException:
        // parse_error: ...".
        throw;
    } catch (const std::exception& e) {
        throw SubscriptionException::parseError(e.what());
    }
}

}  // namespace tovra::app
