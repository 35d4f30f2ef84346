#pragma once

#include "base/one_shot.hpp"
#include "catalogue/server_entry.hpp"
#include "tunnel/subscription_source.hpp"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tovra::test {

// A server entry with a plain share link, for lists made by hand.
app::ServerEntryPtr serverNamed(const std::string& name);

// The subscription as a script. Each load takes the first of `outcomes` while there are any,
// else calls `outcome` when set, else fails with `failWith` when set, else brings `servers`.
// An outcome may throw, as a real load does. With `hold`, loads wait until `releaseLoads`.
class ScriptedSubscriptions final : public app::SubscriptionSource {
public:
    std::deque<std::function<app::SubscriptionResult()>> outcomes;
    std::function<app::SubscriptionResult()> outcome;
    std::string failWith;  // a SubscriptionException's code
    std::vector<app::ServerEntryPtr> servers;
    bool hold = false;
    int loads = 0;  // loads started

    QCoro::Task<app::SubscriptionResult> load() override;

    void releaseLoads() { m_gate->release(); }
    // A fresh gate, for holding again after a release; loads already waiting are let go first.
    void rearm() {
        releaseLoads();
        m_gate = std::make_shared<app::OneShot>();
    }

private:
    std::shared_ptr<app::OneShot> m_gate = std::make_shared<app::OneShot>();
};

}  // namespace tovra::test
