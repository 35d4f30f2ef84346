#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovra::service::platform {

// How to start the proxy core.
struct CoreCommand {
    std::filesystem::path program;
    std::vector<std::string> args;  // after the program name
    std::filesystem::path workingDir;
    // stdout and stderr go through the service into this file, truncated at the start (and the
    // file's ".1" from before removed). Past `logLimit` bytes the file is renamed to
    // logPath + ".1" (replacing the one there) and a new one begun, so the two never hold more
    // than twice the limit. The output is discarded when the file cannot be opened.
    std::filesystem::path logPath;
    std::uint64_t logLimit = 8U << 20U;
};

// Carries a core's output into its log file; one per core, defined by the platform.
class OutputPump;

// A started proxy core. It leads a process group of its own and dies with the service. Its id
// stays reserved until reap(), so a signal sent through this object never reaches a stranger
// that reused the id.
class CoreProcess {
public:
    CoreProcess(int pid, std::unique_ptr<OutputPump> output);
    ~CoreProcess();
    CoreProcess(const CoreProcess&) = delete;
    CoreProcess& operator=(const CoreProcess&) = delete;

    int pid() const { return m_pid; }

    // Sends `sig` to the core's process group; false when it could not be sent (already reaped).
    bool signalGroup(int sig);
    // Blocks until the core has ended, without reaping it.
    void waitExited();
    // Kills whatever is left of the group and reaps the core, then writes what is left of its
    // output to the log and closes it. Call after waitExited(), once.
    void reap();

private:
    std::mutex m_mu;
    const int m_pid;
    bool m_reaped = false;
    std::unique_ptr<OutputPump> m_output;
};

// Starts the core from the service's launcher thread; nullptr when it could not be started
// (missing or non-executable program, working folder not usable, no resources).
std::shared_ptr<CoreProcess> startCore(const CoreCommand& command);

// The console break: SIGINT to the core's process group. False when it could not be sent.
bool gracefulStop(CoreProcess& process);
// Forcible end: SIGKILL to the core's process group.
void killCore(CoreProcess& process);

// What stands for a job object with kill-on-close here. The core already leads its own process
// group with a parent-death signal, so the job only remembers the process; closing it (or
// destroying it) kills the whole group, as closing the last handle of such a job would.
class Job {
public:
    Job() = default;
    Job(Job&& other) noexcept : m_process(std::move(other.m_process)) {}
    Job& operator=(Job&& other) noexcept;
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    ~Job() { close(); }

    void assign(std::shared_ptr<CoreProcess> process) { m_process = std::move(process); }
    // Kills every process still in the job; an empty job does nothing.
    void close();
    explicit operator bool() const { return m_process != nullptr; }

private:
    std::shared_ptr<CoreProcess> m_process;
};

// A new, empty job; nothing when one cannot be made (never on Linux, where the group and the
// parent-death signal are set up by startCore itself).
std::optional<Job> killOnCloseJob();

}  // namespace tovra::service::platform
