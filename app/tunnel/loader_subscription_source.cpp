/*
 * Awaits the subscription URL, then awaits the download from it; an exception from either step
 * reaches the caller.
 */
#include "tunnel/loader_subscription_source.hpp"

#include "subscription/subscription_loader.hpp"

namespace tovra::app {

QCoro::Task<SubscriptionResult> LoaderSubscriptionSource::load() {
    const QString url = co_await m_loader.resolveSubscriptionUrl();
    co_return co_await m_loader.loadSubscription(url);
}

}  // namespace tovra::app
