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
// The platform's handles of one started core (a process id here, process and thread handles
// there), defined by the platform.
struct CoreHandles;

// A started proxy core. It leads a process group of its own and dies with the service. Its id
// stays reserved until reap(), so a stop sent through this object never reaches a stranger that
// reused the id.
class CoreProcess {
public:
    CoreProcess(std::unique_ptr<CoreHandles> handles, std::unique_ptr<OutputPump> output);
    ~CoreProcess();
    CoreProcess(const CoreProcess&) = delete;
    CoreProcess& operator=(const CoreProcess&) = delete;

    // The core's process id.
    int pid() const;

    // Blocks until the core has ended, without reaping it.
    void waitExited();
    // Kills whatever is left of the core's group (or job) and reaps the core, then writes what is
    // left of its output to the log and closes it. Call after waitExited(), once.
    void reap();

private:
    friend bool gracefulStop(CoreProcess& process);
    friend void killCore(CoreProcess& process);
    friend class Job;

    std::mutex m_mu;
    const std::unique_ptr<CoreHandles> m_handles;
    bool m_reaped = false;
    std::unique_ptr<OutputPump> m_output;
};

// Starts the core from the service's launcher thread; nullptr when it could not be started
// (missing or non-executable program, working folder not usable, no resources).
std::shared_ptr<CoreProcess> startCore(const CoreCommand& command);

// The console break: SIGINT to the core's process group here, CTRL_BREAK_EVENT to it on Windows.
// False when it could not be sent.
bool gracefulStop(CoreProcess& process);
// Forcible end of the core and its group.
void killCore(CoreProcess& process);

// A job object with kill-on-close: closing it (or destroying it) ends every process in it, and
// the system closes it when the service ends, taking the core along. On Windows the core starts
// suspended and runs once assign() has put it in the job, so nothing it starts escapes the job;
// assign() must follow startCore(). Here, where the core already leads its own process group with
// a parent-death signal, the job only remembers the process and closing it kills the group.
class Job {
public:
    Job() = default;
    Job(Job&& other) noexcept;
    Job& operator=(Job&& other) noexcept;
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    ~Job() { close(); }

    // Puts the core into the job and lets it run. Should that fail, the core runs outside it.
    void assign(std::shared_ptr<CoreProcess> process);
    // Kills every process still in the job and lets go of it; an empty job does nothing.
    void close();
    explicit operator bool() const { return m_process != nullptr || m_handle != nullptr; }

private:
    friend std::optional<Job> killOnCloseJob();

    std::shared_ptr<CoreProcess> m_process;
    void* m_handle = nullptr;  // the job object where the system has one
};

// A new, empty job; nothing when one cannot be made (never here, where the group and the
// parent-death signal are set up by startCore itself).
std::optional<Job> killOnCloseJob();

}  // namespace tovra::service::platform
