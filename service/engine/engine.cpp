// Placeholder until the engine lands; keeps the service linkable.
#include "engine/engine.hpp"

namespace tovra::service {

struct Engine::State {
    std::string token;
};

Engine::Engine(Paths paths, EngineTimings timings)
    : m_paths(std::move(paths)), m_timings(timings), m_state(std::make_unique<State>()) {}
Engine::~Engine() = default;
std::string Engine::start(std::string) { return "ERR spawn"; }
std::string Engine::stop() { return "OK"; }
std::string Engine::statusLine() { return "STOPPED"; }
std::string Engine::token() const { return m_state->token; }
std::string Engine::ensureToken() { return m_state->token; }
void Engine::teardown() {}
std::string Engine::spawnAndVerify() { return "ERR spawn"; }

}  // namespace tovra::service
