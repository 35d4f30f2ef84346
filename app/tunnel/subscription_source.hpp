#pragma once

#include <QCoro/QCoroTask>

#include "subscription/subscription_info.hpp"

namespace tovra::app {

// Where the server list comes from: resolves the subscription URL and downloads it. Throws
// SubscriptionException, ApiException or anything else; the controller turns each into a code.
class SubscriptionSource {
public:
    virtual ~SubscriptionSource() = default;
    virtual QCoro::Task<SubscriptionResult> load() = 0;
};

}  // namespace tovra::app
