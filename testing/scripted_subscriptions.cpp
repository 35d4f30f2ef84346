/*
 * Answers subscription loads from a script, after an optional wait on a gate that each waiting
 * load shares, so rearm() cannot destroy it under them.
 */
#include "scripted_subscriptions.hpp"

#include "subscription/subscription_exception.hpp"

#include <QCoro/QCoroSignal>

namespace tovra::test {

app::ServerEntryPtr serverNamed(const std::string& name) {
    return std::make_shared<const app::ServerEntry>(
        app::ServerEntry{name, std::nullopt, "vless://u@192.0.2.1:443#" + name, true});
}

QCoro::Task<app::SubscriptionResult> ScriptedSubscriptions::load() {
    ++loads;
    if (hold && !m_gate->isReleased()) {
        const std::shared_ptr<app::OneShot> gate = m_gate;
        co_await qCoro(gate.get(), &app::OneShot::released);
    }
    if (!outcomes.empty()) {
        // Taken off the queue before it is called, so an outcome that throws is still used up.
        const auto next = std::move(outcomes.front());
        outcomes.pop_front();
        co_return next();
    }
    if (outcome) co_return outcome();
    if (!failWith.empty()) throw app::SubscriptionException(failWith);
    app::SubscriptionResult result;
    result.entries = servers;
    co_return result;
}

}  // namespace tovra::test
