/*
 * Plays the tunnel service by logging each call and emitting the events its switches ask for. A
 * held call parks on a gate until the test releases it, and a generation number raised by each
 * start and stop tells a resumed start whether it still counts.
 */
#include "scripted_engine.hpp"

#include "tunnel/vpn_engine.hpp"

#include <QCoro/QCoroSignal>

namespace tovra::test {

using app::EngineEvent;
using app::EngineState;
using app::OneShot;

QCoro::Task<bool> ScriptedEngine::waitForService() {
    record("ping");
    // Read after record(), so an onStep hook can still change the answer to this very ping.
    const bool up = serviceUp;
    co_return up;
}

QCoro::Task<void> ScriptedEngine::connect(app::ServerEntryPtr server) {
    const int generation = ++m_generation;
    record("start " + server->name);
    emitEvent(EngineEvent{EngineState::Connecting, 0, 0});
    if (holdStart && !m_startGate->isReleased()) {
        // The local copy keeps the gate alive while this call waits, even if rearm() swaps the
        // member.
        const std::shared_ptr<OneShot> gate = m_startGate;
        ++parkedAtStart;
        co_await qCoro(gate.get(), &OneShot::released);
        --parkedAtStart;
    }
    // A start numbered 1 and held while a stop raises the number to 2 ends here without an event
    // or exception.
    if (generation != m_generation) co_return;
    if (startFails) throw app::EngineException("service_start_failed:ERR singbox_missing");
    emitEvent(EngineEvent{EngineState::Connected, 0, 0});
}

QCoro::Task<void> ScriptedEngine::disconnect() {
    ++m_generation;
    record("stop");
    emitEvent(EngineEvent{EngineState::Disconnecting, m_sent, m_received});
    if (holdStop && !m_stopGate->isReleased()) {
        const std::shared_ptr<OneShot> gate = m_stopGate;
        ++parkedAtStop;
        co_await qCoro(gate.get(), &OneShot::released);
        --parkedAtStop;
    }
    m_sent = m_received = 0;
    if (onStep) onStep("stopped");
    emitEvent(EngineEvent{stopFails ? EngineState::Error : EngineState::Disconnected, 0, 0});
}

void ScriptedEngine::rearm() {
    releaseStart();
    releaseStop();
    m_startGate = std::make_shared<OneShot>();
    m_stopGate = std::make_shared<OneShot>();
}

void ScriptedEngine::traffic(std::int64_t sent, std::int64_t received) {
    m_sent = sent;
    m_received = received;
    emitEvent(EngineEvent{EngineState::Connected, sent, received});
}

void ScriptedEngine::record(std::string call) {
    log.push_back(call);
    if (onStep) onStep(call);
}

}  // namespace tovra::test
