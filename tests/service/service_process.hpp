#pragma once

// The service executable as a child of the test, and the control channel's one exchange: what
// command_line_itest needs of the operating system, in service_process_linux.cpp and
// service_process_windows.cpp. No OS header here.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tovra::test {

// How a run of the service ended and what it printed. On Windows the texts are as the program
// wrote them: lines end in CR LF there.
struct Outcome {
    int exitCode = -1;  // Linux: negative when killed by that signal
    std::string out;
    std::string err;
};

// The exit code of a run ended by ServiceProcess::kill.
extern const int kKilledExitCode;

struct ServiceLaunch {
    ServiceLaunch(std::filesystem::path program_, std::vector<std::string> args_ = {},
                  std::map<std::string, std::string> env_ = {})
        : program(std::move(program_)), args(std::move(args_)), env(std::move(env_)) {}

    std::filesystem::path program;
    std::vector<std::string> args;
    // Added to the test's own environment, from which the variables that steer the service
    // (ProgramData, the systemd and sudo ones) are taken out first: a name missing here is unset.
    std::map<std::string, std::string> env;
#ifndef _WIN32
    std::optional<std::filesystem::path>
        varLib;         // bind-mounted on /var/lib in a mount namespace of the child's own
    int listener = -1;  // handed over as systemd does (LISTEN_FDS)
#endif
};

#ifndef _WIN32
// The child's exit code when it cannot take /var/lib; its standard error says why.
constexpr int kNoMountNamespace = 125;
#endif

// One run of the service executable, its standard output and error in files in `scratch`. On
// Windows it shares the test's console (made when the test has none) in a process group of its
// own, so that Ctrl+C reaches it alone. Killed, if still running, when dropped.
class ServiceProcess {
public:
    ServiceProcess(const std::filesystem::path& scratch, ServiceLaunch launch);
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;
    ~ServiceProcess();

    bool started() const;
    // Ctrl+C: SIGINT on Linux, CTRL_C_EVENT to the child's process group on Windows. False when
    // it could not be sent.
    bool interrupt();
    // Ends the child at once (SIGKILL, TerminateProcess).
    void kill();
#ifndef _WIN32
    void signal(int sig);
#endif
    // Waits for the exit (killing the child after `limit`, a test failure) and collects the output.
    Outcome wait(std::chrono::seconds limit = std::chrono::seconds(30));

    struct Impl;

private:
    std::unique_ptr<Impl> m;
};

// True once process `pid` has ended (on Linux also when it is only a zombie left to its new
// parent). `forceEnd` ends it.
bool processEnded(std::uint32_t pid);
void forceEnd(std::uint32_t pid);

// A fresh folder for one test, which the service trusts for its core: root's under /run on
// Linux, a folder with spaces in its name on Wine's C: drive on Windows. Empty on failure.
std::filesystem::path makeScratchFolder(const std::string& prefix);

#ifdef _WIN32
// What the service control manager holds of a registered service.
struct ScmRegistration {
    std::uint32_t serviceType = 0;
    std::uint32_t startType = 0;
    std::uint32_t errorControl = 0;
    std::string binaryPath;
    std::string account;
    std::string displayName;
    std::string description;
    std::string dependencies;  // the list with its separators as '|', empty for none
};
// The registration of service `name`, or nothing (with why in `error`) when there is none.
std::optional<ScmRegistration> scmRegistration(const std::string& name, std::string& error);
// The service's current state (SERVICE_STOPPED = 1 ... SERVICE_RUNNING = 4), 0 when unknown.
std::uint32_t scmState(const std::string& name);
// The system's words for Win32 or Winsock error `code` without the final full stop and line end,
// empty when it has none (Wine has none for the socket errors).
std::string systemText(std::uint32_t code);
// The ProgramData folder of the environment the system gives a service (its default environment
// block, without a user's): what a service started by the service control manager gets. Empty
// when the block has none.
std::filesystem::path serviceProgramData();
// Stops (or ends) service `name` and removes its registration, if there is one.
void scmRemove(const std::string& name);
constexpr std::uint32_t kScmStopped = 1;
constexpr std::uint32_t kScmRunning = 4;
constexpr std::uint32_t kScmOwnProcess = 0x10;
constexpr std::uint32_t kScmAutoStart = 2;
constexpr std::uint32_t kScmErrorNormal = 1;
#endif

}  // namespace tovra::test
