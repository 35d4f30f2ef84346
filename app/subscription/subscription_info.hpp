#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/server_entry.hpp"

namespace tovra::app {

// What the subscription server's response headers say about the subscription.
struct SubscriptionInfo {
    std::optional<std::string> title;                // "profile-title", through decodeHeaderText
    std::optional<std::string> announce;             // "announce", likewise; kept, shown nowhere
    std::int64_t used = 0;                           // "download" of "subscription-userinfo" alone
    std::int64_t total = 0;                          // "total"; less than 1 reads as unlimited
    std::optional<std::chrono::sys_seconds> expiry;  // "expire" when greater than 0, UTC
};

// One successful load: the usable entries in body order, and the info.
struct SubscriptionResult {
    std::vector<ServerEntryPtr> entries;
    SubscriptionInfo info;
};

}  // namespace tovra::app
