#include "engine/engine.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <system_error>
#include <thread>

#include "config/config_builder.hpp"
#include "engine/done_signal.hpp"
#include "platform/adapter_watch.hpp"
#include "platform/adapters.hpp"
#include "platform/files.hpp"
#include "platform/process.hpp"
#include "platform/program_trust.hpp"
#include "platform/random.hpp"

namespace tovra::service {

using Clock = std::chrono::steady_clock;

struct Engine::State {
    std::mutex mu;
    std::shared_ptr<platform::CoreProcess> core;  // the proxy core that belongs to the engine
    platform::Job job;
    std::shared_ptr<DoneSignal> done;
    std::optional<Clock::time_point> startedAt;
    std::string token;
};

namespace {

std::string trimmed(const std::string& text) {
    constexpr const char* kSpace = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

std::string newToken() {
    std::array<std::byte, 32> bytes{};
    // Without a random source there is no secret to guard the channel with; refuse to run.
    if (!platform::cryptoRandom(bytes))
        throw std::system_error(std::make_error_code(std::errc::io_error), "random source");
    constexpr const char* kHex = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const auto b : bytes) {
        const auto v = std::to_integer<unsigned>(b);
        text.push_back(kHex[v >> 4]);
        text.push_back(kHex[v & 0xFU]);
    }
    return text;
}

// Waits for the adapters to change, at most `step` and never past `deadline`; without a watch,
// simply sleeps that long.
void awaitAdapterChange(platform::AdapterWatch* watch, Clock::time_point deadline,
                        std::chrono::milliseconds step) {
    const auto now = Clock::now();
    if (now >= deadline) return;
    const auto wait = std::min(step, std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
    if (watch != nullptr) {
        watch->waitForChange(wait);
    } else {
        std::this_thread::sleep_for(wait);
    }
}

// One line on standard error (the journal under systemd): why the service refused or failed
// something that the reply alone cannot explain. Never carries the token.
void report(const std::string& what, const std::string& why) {
    const std::string line = what + ": " + why + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace

Engine::Engine(Paths paths, EngineTimings timings, EngineClock clock)
    : m_paths(std::move(paths)),
      m_timings(timings),
      m_clock(std::move(clock)),
      m_state(std::make_shared<State>()) {}

Engine::~Engine() {
    std::lock_guard op(m_opMu);
    teardown();
}

std::string Engine::start(std::string body) {
    std::lock_guard op(m_opMu);

    const Acceptance accepted = acceptOutbound(body);
    if (!accepted.ok()) return accepted.error;
    if (const auto error = platform::makeDataDirs(m_paths.dataDir, 0755); !error.empty()) {
        report("data folder", error);
        return "ERR mkdir";
    }
    // Written before any running core is stopped: that one has read its own file already.
    if (const auto error = platform::replaceDataFile(m_paths.configPath, accepted.config, 0600);
        !error.empty()) {
        report("configuration", error);
        return "ERR write_config";
    }

    std::string reply;
    const int attempts = std::max(1, m_timings.attempts);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        teardown();
        reply = spawnAndVerify();
        if (reply == "OK") return reply;
        std::this_thread::sleep_for(m_timings.retryPause);
    }
    teardown();
    return reply;
}

std::string Engine::stop() {
    std::lock_guard op(m_opMu);
    teardown();
    return "OK";
}

std::string Engine::statusLine() {
    bool running = false;
    std::optional<Clock::time_point> startedAt;
    {
        std::lock_guard lock(m_state->mu);
        running = m_state->core != nullptr;
        startedAt = m_state->startedAt;
    }
    if (!running) return "STOPPED";
    const std::uint32_t index = platform::findTunAdapter();
    if (index == 0) return "STOPPED";
    const platform::Octets octets = platform::adapterOctets(index);
    long long seconds = 0;
    if (startedAt) seconds = std::chrono::duration_cast<std::chrono::seconds>(m_clock() - *startedAt).count();
    return "RUNNING " + std::to_string(octets.out) + " " + std::to_string(octets.in) + " " +
           std::to_string(seconds);
}

std::string Engine::token() const {
    std::lock_guard lock(m_state->mu);
    return m_state->token;
}

std::string Engine::ensureToken() {
    std::lock_guard lock(m_state->mu);
    if (!m_state->token.empty()) return m_state->token;
    if (const auto content = platform::readDataFile(m_paths.tokenPath)) {
        auto text = trimmed(*content);
        if (!text.empty()) {
            m_state->token = std::move(text);
            return m_state->token;
        }
    }
    std::string text = newToken();
    // A token that cannot be stored still guards the channel; clients just cannot read it.
    auto error = platform::makeDataDirs(m_paths.dataDir, 0755);
    if (error.empty()) error = platform::replaceDataFile(m_paths.tokenPath, text, 0644);
    if (!error.empty()) report("token", error);
    m_state->token = std::move(text);
    return m_state->token;
}

void Engine::teardown() {
    std::shared_ptr<platform::CoreProcess> process;
    platform::Job job;
    std::shared_ptr<DoneSignal> done;
    {
        std::lock_guard lock(m_state->mu);
        process = std::move(m_state->core);
        m_state->core.reset();
        job = std::move(m_state->job);
        done = std::move(m_state->done);
        m_state->done.reset();
        m_state->startedAt.reset();
    }

    if (process) {
        if (!platform::gracefulStop(*process)) {
            platform::killCore(*process);
        } else if (!done || !done->waitFor(m_timings.gracefulWait)) {
            platform::killCore(*process);
        }
    }
    job.close();
    if (done) done->waitFor(m_timings.doneWait);

    // Also on an idle engine: a leftover adapter with the tunnel address is waited out. Watched
    // from before the first look, so that its going cannot fall between a look and the wait.
    const auto watch = platform::watchAdapters();
    const auto deadline = Clock::now() + m_timings.goneWait;
    while (platform::findTunAdapter() != 0 && Clock::now() < deadline)
        awaitAdapterChange(watch.get(), deadline, m_timings.gonePoll);
}

std::string Engine::spawnAndVerify() {
    // Root runs only what root alone can change; anything else is as good as missing.
    if (const auto why = platform::untrustedProgram(m_paths.singboxPath); !why.empty()) {
        report("proxy core", why);
        return "ERR singbox_missing";
    }

    auto job = platform::killOnCloseJob();
    if (!job) return "ERR job";

    // Watched from before the core starts, so that its adapter cannot appear unnoticed.
    const auto watch = platform::watchAdapters();
    auto process = platform::startCore(platform::CoreCommand{m_paths.singboxPath,
                                                             {"run", "-c", m_paths.configPath.string()},
                                                             m_paths.coreDir,
                                                             m_paths.logPath,
                                                             m_timings.logLimit});
    if (!process) return "ERR spawn";
    job->assign(process);

    auto done = std::make_shared<DoneSignal>();
    {
        std::lock_guard lock(m_state->mu);
        m_state->core = process;
        m_state->job = std::move(*job);
        m_state->done = done;
        m_state->startedAt.reset();
    }
    try {
        // The watcher: once this core has ended, it returns the engine to idle unless a newer
        // core has taken its place, and only then tells the waiters.
        std::thread([state = m_state, process, done] {
            process->waitExited();
            platform::Job ownJob;
            {
                std::lock_guard lock(state->mu);
                if (state->core == process) {
                    state->core.reset();
                    ownJob = std::move(state->job);
                    state->startedAt.reset();
                }
            }
            ownJob.close();
            process->reap();
            done->close();
        }).detach();
    } catch (const std::system_error&) {
        // Without a watcher nobody would notice the exit; do not keep a core we cannot supervise.
        platform::Job orphan;
        {
            std::lock_guard lock(m_state->mu);
            if (m_state->core == process) {
                m_state->core.reset();
                orphan = std::move(m_state->job);
                m_state->done.reset();
            }
        }
        platform::killCore(*process);
        orphan.close();
        process->waitExited();
        process->reap();
        return "ERR spawn";
    }

    const auto deadline = Clock::now() + m_timings.adapterWait;
    for (;;) {
        if (done->isClosed()) return "ERR tunnel_exited";
        if (platform::findTunAdapter() != 0) {
            std::lock_guard lock(m_state->mu);
            if (m_state->core == process) m_state->startedAt = m_clock();
            return "OK";
        }
        if (Clock::now() >= deadline) return "ERR tunnel_timeout";
        awaitAdapterChange(watch.get(), deadline, m_timings.adapterPoll);
    }
}

}  // namespace tovra::service
