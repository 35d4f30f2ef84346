#pragma once

#include "base/one_shot.hpp"
#include "tunnel/tunnel_engine.hpp"
#include "tunnel/vpn_engine.hpp"

#include <QCoro/QCoroSignal>

#include <cstdint>
#include <memory>

namespace tovra::screenshots {

// A tunnel engine that plays the states the pictures need, without a service: START answers at
// once, waits until STOP, or fails as a service without a proxy core does; STOP answers at once
// or waits for releaseStop.
class DemoEngine final : public app::TunnelEngine {
public:
    enum class Start { Up, Hold, Fail };
    Start start = Start::Up;
    bool holdStop = false;

    QCoro::Task<bool> waitForService() override { co_return true; }

    QCoro::Task<void> connect(app::ServerEntryPtr) override {
        emitEvent({app::EngineState::Connecting, 0, 0});
        if (start == Start::Fail) throw app::EngineException("service_start_failed:ERR singbox_missing");
        if (start == Start::Hold) {
            const auto gate = m_startGate = std::make_shared<app::OneShot>();
            co_await qCoro(gate.get(), &app::OneShot::released);
            co_return;
        }
        emitEvent({app::EngineState::Connected, 0, 0});
    }

    QCoro::Task<void> disconnect() override {
        if (m_startGate) m_startGate->release();
        emitEvent({app::EngineState::Disconnecting, m_sent, m_received});
        if (holdStop) {
            const auto gate = m_stopGate = std::make_shared<app::OneShot>();
            co_await qCoro(gate.get(), &app::OneShot::released);
        }
        m_sent = m_received = 0;
        emitEvent({app::EngineState::Disconnected, 0, 0});
    }

    // What a status poll reports while connected.
    void traffic(std::int64_t sent, std::int64_t received) {
        m_sent = sent;
        m_received = received;
        emitEvent({app::EngineState::Connected, sent, received});
    }
    // Lets a waiting STOP finish.
    void releaseStop() {
        if (m_stopGate) m_stopGate->release();
    }

private:
    // Kept until the next operation replaces them, so a gate never goes while it is signalling.
    std::shared_ptr<app::OneShot> m_startGate;
    std::shared_ptr<app::OneShot> m_stopGate;
    std::int64_t m_sent = 0;
    std::int64_t m_received = 0;
};

}  // namespace tovra::screenshots
