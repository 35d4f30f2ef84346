#pragma once

// The edges of the connection controller for the servers screen's tests: a subscription that
// hands out the list a test arranged (or fails, or waits), and a tunnel engine that only records
// what it was asked and can hold STOP open.

#include <QCoro/QCoroSignal>

#include <memory>
#include <string>
#include <vector>

#include "base/one_shot.hpp"
#include "catalogue/server_entry.hpp"
#include "subscription/subscription_exception.hpp"
#include "tunnel/subscription_source.hpp"
#include "tunnel/tunnel_engine.hpp"

namespace tovra::test {

inline app::ServerEntryPtr serverNamed(const std::string& name) {
    return std::make_shared<const app::ServerEntry>(
        app::ServerEntry{name, std::nullopt, "vless://u@192.0.2.1:443#x", true});
}

struct FakeSubscriptions final : app::SubscriptionSource {
    std::vector<app::ServerEntryPtr> servers;  // what every load returns
    std::string failWith;                      // switch: loads fail with this code
    bool hold = false;                         // switch: loads wait until `gate` is released
    std::unique_ptr<app::OneShot> gate = std::make_unique<app::OneShot>();
    int loads = 0;  // log: how many loads were started

    QCoro::Task<app::SubscriptionResult> load() override {
        ++loads;
        if (hold && !gate->isReleased()) co_await qCoro(gate.get(), &app::OneShot::released);
        if (!failWith.empty()) throw app::SubscriptionException(failWith);
        app::SubscriptionResult result;
        result.entries = servers;
        co_return result;
    }
};

struct FakeEngine final : app::TunnelEngine {
    bool holdStop = false;  // switch: STOP waits until `stopGate` is released
    std::unique_ptr<app::OneShot> stopGate = std::make_unique<app::OneShot>();
    std::vector<std::string> log;  // log: "ping", "start NAME", "stop", in order

    QCoro::Task<bool> waitForService() override {
        log.push_back("ping");
        co_return true;
    }
    QCoro::Task<void> connect(app::ServerEntryPtr server) override {
        log.push_back("start " + server->name);
        emitEvent(app::EngineEvent{app::EngineState::Connected, 0, 0});
        co_return;
    }
    QCoro::Task<void> disconnect() override {
        log.push_back("stop");
        emitEvent(app::EngineEvent{app::EngineState::Disconnecting, 0, 0});
        if (holdStop && !stopGate->isReleased()) co_await qCoro(stopGate.get(), &app::OneShot::released);
        emitEvent(app::EngineEvent{app::EngineState::Disconnected, 0, 0});
    }
};

}  // namespace tovra::test
