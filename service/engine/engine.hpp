#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/tunnel_engine.hpp"
#include "paths.hpp"

namespace tovra::service {

// The waits of the engine, and the bound on the core's log; tests shorten them.
struct EngineTimings {
    std::chrono::milliseconds adapterWait{6000};  // per attempt, for the adapter to appear
    // The adapter waits wake on the system's change notifications; the polls are their fallback
    // (no notifications to be had, or some lost) and how soon a core's early exit is seen.
    std::chrono::milliseconds adapterPoll{200};
    int attempts = 3;
    std::chrono::milliseconds retryPause{400};     // after every failed attempt
    std::chrono::milliseconds gracefulWait{3000};  // after the console break, before the kill
    std::chrono::milliseconds doneWait{5000};      // for the watcher to see the exit
    std::chrono::milliseconds goneWait{6000};      // for the adapter to disappear
    std::chrono::milliseconds gonePoll{150};
    // singbox.log is renamed to singbox.log.1 past this size and begun afresh.
    std::uint64_t logLimit = 8U << 20U;
};

// Where the engine reads the time for the age of the tunnel (STATUS's seconds); tests move it by
// hand. The waits are measured on the steady clock whatever this one says.
using EngineClock = std::function<std::chrono::steady_clock::time_point()>;

// Owns the proxy core: writes its configuration, starts it, supervises it, stops it.
// Declared here so the host and the control channel can hold one; defined in engine.cpp.
class Engine final : public TunnelEngine {
public:
    explicit Engine(
        Paths paths, EngineTimings timings = {},
        EngineClock clock = [] { return std::chrono::steady_clock::now(); });
    // Stops any core it still owns: no core outlives its engine.
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    std::string start(std::string body) override;
    std::string stop() override;
    std::string statusLine() override;
    std::string token() const override;

    // Reads the token file, or makes and writes a new token; returns the engine's token.
    std::string ensureToken();

    // Stops whatever core belongs to the engine and waits for the adapter to go.
    void teardown();
    // Starts one core and waits for its adapter: "OK" or an "ERR ..." code.
    std::string spawnAndVerify();

    const Paths& paths() const { return m_paths; }

private:
    // The fields guarded by the state lock; shared with the watcher threads, which may run
    // a little past the engine's own life.
    struct State;
    Paths m_paths;
    EngineTimings m_timings;
    EngineClock m_clock;
    std::mutex m_opMu;  // held for the whole of start and stop; taken before m_state->mu
    std::shared_ptr<State> m_state;
};

}  // namespace tovra::service
