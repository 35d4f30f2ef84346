/*
 * Turns a response's body and headers into usable entries and info, or throws. The headers are
 * read first, so an "expire" out of range fails the load before the body is decoded; the decoded
 * text then feeds the body parser. Its entries are filtered last, keeping their order.
 */
#include "subscription/subscription_response.hpp"

#include <algorithm>

#include "subscription/subscription_body_parser.hpp"
#include "subscription/subscription_charset.hpp"
#include "subscription/subscription_exception.hpp"

namespace tovra::app {

SubscriptionResult subscriptionFromResponse(QByteArrayView body, const std::optional<QByteArray>& contentType,
                                            const ResponseHeaders& headers) {
    if (body.size() > kMaxSubscriptionBytes) {
        throw SubscriptionException(std::string(subscription_error::kResponseTooLarge));
    }
    SubscriptionResult result;
    std::vector<ServerEntryPtr> all;
    try {
        result.info = parseUserInfo(headers);
        all = parseSubscriptionBody(decodeSubscriptionText(body, contentType));
    } catch (const SubscriptionException&) {
        throw;
    } catch (const std::exception& e) {
        throw SubscriptionException::parseError(e.what());
    }
    std::copy_if(all.begin(), all.end(), std::back_inserter(result.entries),
                 [](const ServerEntryPtr& entry) { return entry->usable; });
    if (!result.entries.empty()) return result;
    // `all` still holds the unfiltered entries: three entries with none usable give
    // kNoUsableProfiles, zero entries give kEmptySubscription.
    throw SubscriptionException(std::string(all.empty() ? subscription_error::kEmptySubscription
                                                        : subscription_error::kNoUsableProfiles));
}

}  // namespace tovra::app
