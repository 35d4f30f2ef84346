#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>

#include "subscription/subscription_info.hpp"
#include "subscription/subscription_user_info.hpp"

namespace tovra::app {

// Everything a subscription load does once a status-200 response has arrived whole: the size
// limit, then in one guarded step the header figures, the charset and the body, then the choice
// of usable entries. `contentType` is the response's "content-type" value (contentTypeOf), none
// when it sent none; `headers` are all of its headers. The loader and the diagnostic tool both
// come through here.
//
// Throws SubscriptionException: "response_too_large" past kMaxSubscriptionBytes; "parse_error: "
// when the headers or the body cannot be read; "no_usable_profiles" when every entry is a
// placeholder; "empty_subscription" when there is no entry at all. Nothing else leaves it.
SubscriptionResult subscriptionFromResponse(QByteArrayView body, const std::optional<QByteArray>& contentType,
                                            const ResponseHeaders& headers);

// The "content-type" value among the headers.
inline std::optional<QByteArray> contentTypeOf(const ResponseHeaders& headers) {
    return headerValue(headers, "content-type");
}

}  // namespace tovra::app
