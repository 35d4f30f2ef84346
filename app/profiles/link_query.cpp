/*
 * Splits a link's query into decoded name and value pairs and looks them up by name. fromUrl keeps
 * the pairs in link order, repeats included, and value relies on that order to let the last one
 * win.
 */
#include "profiles/link_query.hpp"

#include <QUrl>

#include "profiles/text_codecs.hpp"

namespace tovra::app {

LinkQuery::LinkQuery(std::vector<std::pair<std::string, std::string>> items) : m_items(std::move(items)) {}

LinkQuery LinkQuery::fromUrl(const QUrl& url) {
    std::vector<std::pair<std::string, std::string>> items;
    if (!url.hasQuery()) return LinkQuery(std::move(items));
    // The fully encoded query keeps "+" and "%2B" apart, so "+" can be read as a space when
    // decoding; it is plain ASCII.
    const QByteArray encoded = url.query(QUrl::FullyEncoded).toLatin1();
    std::string_view rest(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    while (true) {
        const auto amp = rest.find('&');
        const std::string_view piece = rest.substr(0, amp);
        if (!piece.empty()) {
            // Only the first equals sign divides, so "a=b=c" gives "a" and "b=c"; a piece without
            // one gets an empty value.
            const auto equals = piece.find('=');
            const std::string_view name = piece.substr(0, equals);
            const std::string_view value =
                equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
            // Decoding comes after splitting, so an encoded "&" or "=" stays part of its text.
            items.emplace_back(percentDecode(name, true), percentDecode(value, true));
        }
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    return LinkQuery(std::move(items));
}

// The view points into m_items and is valid only while this LinkQuery lives unchanged.
std::optional<std::string_view> LinkQuery::value(std::string_view name) const {
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        if (it->first == name) return std::string_view(it->second);
    }
    return std::nullopt;
}

std::string_view LinkQuery::valueOr(std::string_view name, std::string_view fallback) const {
    return value(name).value_or(fallback);
}

}  // namespace tovra::app
