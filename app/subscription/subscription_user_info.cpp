#include "subscription/subscription_user_info.hpp"

#include <charconv>

#include <QString>

#include "base/white_space.hpp"
#include "catalogue/unicode_text.hpp"
#include "subscription/strict_base64.hpp"
#include "subscription/subscription_exception.hpp"

namespace tovra::app {

namespace {

// The latest instant the time type of the screens can hold, in seconds after 1970.
constexpr std::int64_t kMaxExpirySeconds = 8'640'000'000'000;

// Header bytes as text. Servers put raw UTF-8 titles in headers although HTTP reads them as
// Latin-1; taking UTF-8 when the bytes are valid UTF-8 shows those titles as meant.
std::string headerText(const QByteArray& raw) {
    if (isStrictUtf8(raw)) return toStdString(raw);
    return QString::fromLatin1(raw).toStdString();
}

// A decimal integer with an optional sign, 0 for anything else (including overflow).
std::int64_t integerOrZero(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return 0;
    return value;
}

bool equalsIgnoringAsciiCase(QByteArrayView a, std::string_view b) {
    return a.compare(QByteArrayView(b.data(), static_cast<qsizetype>(b.size())), Qt::CaseInsensitive) == 0;
}

}  // namespace

std::optional<QByteArray> headerValue(const ResponseHeaders& headers, std::string_view name) {
    std::optional<QByteArray> value;
    for (const auto& [key, raw] : headers) {
        if (!equalsIgnoringAsciiCase(key, name)) continue;
        if (value) {
            value->append(", ").append(raw);
        } else {
            value = raw;
        }
    }
    return value;
}

SubscriptionInfo parseUserInfo(const ResponseHeaders& headers) {
    SubscriptionInfo info;
    if (const auto userInfo = headerValue(headers, "subscription-userinfo")) {
        const std::string text = headerText(*userInfo);
        std::string_view rest = text;
        while (true) {
            const std::size_t semicolon = rest.find(';');
            const std::string_view piece = trimUnicodeSpace(rest.substr(0, semicolon));
            const std::size_t equals = piece.find('=');
            if (equals != std::string_view::npos && piece.find('=', equals + 1) == std::string_view::npos) {
                const std::string_view key = trimUnicodeSpace(piece.substr(0, equals));
                const std::int64_t value = integerOrZero(trimUnicodeSpace(piece.substr(equals + 1)));
                if (key == "download") {
                    info.used = value;
                } else if (key == "total") {
                    info.total = value;
                } else if (key == "expire") {
                    if (value > kMaxExpirySeconds) {
                        throw SubscriptionException::parseError("expire is out of range: " +
                                                                std::to_string(value));
                    }
                    // A later "expire" overwrites an earlier one, a non-positive one included.
                    info.expiry.reset();
                    if (value > 0) info.expiry = std::chrono::sys_seconds(std::chrono::seconds(value));
                }
                // "upload" and unknown keys are not used.
            }
            if (semicolon == std::string_view::npos) break;
            rest.remove_prefix(semicolon + 1);
        }
    }
    if (const auto title = headerValue(headers, "profile-title"))
        info.title = decodeHeaderText(headerText(*title));
    if (const auto announce = headerValue(headers, "announce")) {
        info.announce = decodeHeaderText(headerText(*announce));
    }
    return info;
}

std::string decodeHeaderText(std::string_view value) {
    constexpr std::string_view kPrefix = "base64:";
    if (!value.starts_with(kPrefix)) return std::string(value);
    const auto bytes = decodeStrictBase64(value.substr(kPrefix.size()));
    if (!bytes || !isStrictUtf8(*bytes)) return std::string(value);
    return toStdString(withoutUtf8Bom(*bytes));
}

}  // namespace tovra::app
