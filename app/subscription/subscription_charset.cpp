/*
 * Decides how a body's bytes become UTF-8 text. decodeSubscriptionText gets the charset from
 * bodyCharset, which reads the content-type through parseMediaType, and then either checks the
 * bytes and passes them on or converts them from Latin-1. An absent header and an unreadable one
 * differ: the first means Latin-1, the second throws, and so does a header that is present but
 * empty.
 */
#include "subscription/subscription_charset.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include <QString>

#include "catalogue/unicode_text.hpp"
#include "subscription/media_type.hpp"
#include "subscription/subscription_exception.hpp"

namespace tovra::app {

namespace {

using namespace std::string_view_literals;

// Names in these lists must be lower-case, since listed() lower-cases only the name it is given.
constexpr std::array kUtf8Names = {"utf-8"sv, "csutf8"sv};
constexpr std::array kAsciiNames = {
    "us-ascii"sv,  "ascii"sv, "iso-ir-6"sv, "ansi_x3.4-1968"sv, "ansi_x3.4-1986"sv, "iso_646.irv:1991"sv,
    "iso646-us"sv, "us"sv,    "ibm367"sv,   "cp367"sv,          "csascii"sv};
// Latin-1 is also what every other name reads as; its names are listed to say so plainly.
constexpr std::array kLatin1Names = {"iso-8859-1"sv, "iso_8859-1:1987"sv, "iso_8859-1"sv,
                                     "iso-ir-100"sv, "latin1"sv,          "l1"sv,
                                     "ibm819"sv,     "cp819"sv,           "csisolatin1"sv};

// The sizes are compared first because this form of std::equal takes no end for the second range
// and would read past a shorter name. "UTF-8" matches "utf-8", while "utf8", one character
// shorter, does not.
template <std::size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(), [&](std::string_view known) {
        return known.size() == name.size() &&
               std::equal(known.begin(), known.end(), name.begin(),
                          [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    });
}

}  // namespace

BodyCharset bodyCharset(const std::optional<QByteArray>& contentType) {
    if (!contentType) return BodyCharset::Latin1;
    const auto media = parseMediaType(
        std::string_view(contentType->constData(), static_cast<std::size_t>(contentType->size())));
    if (!media) {
        // Latin-1 has a character for each byte, so the message is valid UTF-8 whatever the header
        // held.
        throw SubscriptionException::parseError("invalid media type in content-type: " +
                                                QString::fromLatin1(*contentType).toStdString());
    }
    const auto charset = media->parameter("charset");
    if (!charset) {
        // Exact comparison is enough because parseMediaType lower-cased both parts. A charset
        // takes precedence over this rule: "application/json; charset=latin1" is read as Latin-1.
        const bool json = media->type == "application" && media->subtype == "json";
        return json ? BodyCharset::Utf8 : BodyCharset::Latin1;
    }
    if (listed(kUtf8Names, *charset)) return BodyCharset::Utf8;
    if (listed(kAsciiNames, *charset)) return BodyCharset::Ascii;
    if (listed(kLatin1Names, *charset)) return BodyCharset::Latin1;
    return BodyCharset::Latin1;  // an unknown name
}

std::string decodeSubscriptionText(QByteArrayView body, const std::optional<QByteArray>& contentType) {
    switch (bodyCharset(contentType)) {
        case BodyCharset::Utf8:
            // Only this branch drops a byte-order mark; read as Latin-1, its bytes EF BB BF become
            // three characters of text.
            if (!isStrictUtf8(body)) throw SubscriptionException::parseError("body is not valid UTF-8");
            return toStdString(withoutUtf8Bom(body));
        case BodyCharset::Ascii: {
            const auto high = std::find_if(body.begin(), body.end(),
                                           [](char c) { return static_cast<unsigned char>(c) > 0x7F; });
            if (high != body.end()) throw SubscriptionException::parseError("body is not US-ASCII");
            return toStdString(body);
        }
        case BodyCharset::Latin1:
            break;
    }
    // ASCII bytes are the same in Latin-1 and UTF-8, so such a body, or an empty one, is copied
    // without the detour through QString. Otherwise a byte such as E9 becomes U+00E9 and is
    // written as the two bytes C3 A9.
    const bool ascii =
        std::all_of(body.begin(), body.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return toStdString(body);
    return QString::fromLatin1(body).toStdString();
}

}  // namespace tovra::app
