#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QByteArray>
#include <QList>
#include <QPair>

#include "subscription/subscription_info.hpp"

namespace tovra::app {

// Response headers as the network layer hands them over (QNetworkReply::rawHeaderPairs()).
using ResponseHeaders = QList<QPair<QByteArray, QByteArray>>;

// The raw value of a header, its name matched case-insensitively; a header sent more than once
// gives its values joined by ", ", as HTTP combines them. None when absent.
std::optional<QByteArray> headerValue(const ResponseHeaders& headers, std::string_view name);

// The usage figures and texts of the response headers "subscription-userinfo", "profile-title"
// and "announce". Throws SubscriptionException "parse_error: " for an "expire" beyond the
// representable time range; nothing else fails.
SubscriptionInfo parseUserInfo(const ResponseHeaders& headers);

// A header text: after "base64:" the rest is decoded as strict base64 and then strict UTF-8;
// when either fails, or without the prefix, the value comes back unchanged.
std::string decodeHeaderText(std::string_view value);

}  // namespace tovra::app
