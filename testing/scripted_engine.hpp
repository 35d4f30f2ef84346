#pragma once

#include "base/one_shot.hpp"
#include "catalogue/server_entry.hpp"
#include "tunnel/tunnel_engine.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tovra::test {

// The tunnel service as a script, for everything that drives a connection controller without a
// service: switches for what the service answers, gates that hold START or STOP until released,
// and a log of what was asked, in order ("ping", "start NAME", "stop").
//
// START reports connecting, then (unless held, failed or made moot by a later call) connected.
// STOP reports disconnecting with the last counters, then disconnected (or the error state with
// `stopFails`). A released gate stays released until `rearm`, so later calls pass straight through.
class ScriptedEngine final : public app::TunnelEngine {
public:
    bool serviceUp = true;    // PING answers
    bool holdStart = false;   // START waits for `releaseStart`
    bool startFails = false;  // START answers as a service without a proxy core does
    bool holdStop = false;    // STOP waits for `releaseStop`
    bool stopFails = false;   // STOP fails with the tunnel still running

    std::vector<std::string> log;
    // Told of each step in order, to interleave the engine with other stand-ins: every call as it
    // is logged, and "stopped" when STOP has answered, just before the event that reports it.
    std::function<void(const std::string&)> onStep;

    int parkedAtStart = 0;  // calls waiting at each gate now
    int parkedAtStop = 0;

    QCoro::Task<bool> waitForService() override;
    QCoro::Task<void> connect(app::ServerEntryPtr server) override;
    QCoro::Task<void> disconnect() override;

    void releaseStart() { m_startGate->release(); }
    void releaseStop() { m_stopGate->release(); }
    bool startReleased() const { return m_startGate->isReleased(); }
    bool stopReleased() const { return m_stopGate->isReleased(); }
    // Fresh gates, for holding again after a release. Calls already waiting are let go first.
    void rearm();

    // What a status poll reports while connected; STOP's disconnecting event carries it on.
    void traffic(std::int64_t sent, std::int64_t received);
    // Any event, as the service's status would bring it.
    void push(app::EngineEvent event) { emitEvent(event); }

private:
    void record(std::string call);

    // Shared with the calls waiting on them, so a gate never goes while it is signalling.
    std::shared_ptr<app::OneShot> m_startGate = std::make_shared<app::OneShot>();
    std::shared_ptr<app::OneShot> m_stopGate = std::make_shared<app::OneShot>();
    int m_generation = 0;  // a START made moot by a later call reports nothing more
    std::int64_t m_sent = 0;
    std::int64_t m_received = 0;
};

}  // namespace tovra::test
