#pragma once

#include "tunnel/subscription_source.hpp"

namespace tovra::app {

class SubscriptionLoader;

// The server list from the real download: the subscription URL first, then its body.
class LoaderSubscriptionSource final : public SubscriptionSource {
public:
    explicit LoaderSubscriptionSource(SubscriptionLoader& loader) : m_loader(loader) {}

    QCoro::Task<SubscriptionResult> load() override;

private:
    SubscriptionLoader& m_loader;
};

}  // namespace tovra::app
