#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tovra::test {

// A new empty folder, mode 0755, from which the service (as root) will run a proxy core: it and
// every folder above it belong to root and no one else may write to them. It lies under /run,
// since /tmp is writable by everyone; under the temporary folder when /run cannot be used (not
// root), where START then refuses the core. Empty when no folder could be made.
std::filesystem::path makeServiceFolder(const std::string& prefix);

// The real tunnel service in a throw-away folder of its own (makeServiceFolder): the service
// binary copied to bin/
// with the stand-in proxy core beside it as sing-box (when one is given), its data folder at
// programdata/ with a known token. Meant for a private network namespace, since the service takes
// its fixed port and the core creates an adapter. Stops the service (SIGTERM, then waits) and
// deletes the folder when it goes.
class ServiceRun {
public:
    static constexpr const char* kToken = "0123456789abcdef";

    // core: the stand-in core's binary, or empty for none (START then fails as the service says).
    ServiceRun(const std::string& serviceBinary, const std::string& coreBinary);
    ~ServiceRun();
    ServiceRun(const ServiceRun&) = delete;
    ServiceRun& operator=(const ServiceRun&) = delete;

    // Starts the service with ProgramData set and `extraEnv` ("NAME=value") added to this
    // process's environment. False when it could not be spawned.
    bool start(const std::vector<std::string>& extraEnv = {});
    // SIGTERM and wait; nothing when it is not running.
    void stop();
    bool running() const;

    pid_t pid() const { return m_pid; }
    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path programData() const { return m_root / "programdata"; }
    std::filesystem::path tokenPath() const { return programData() / "TovraVPN" / "token"; }
    std::filesystem::path corePath() const { return m_root / "bin" / "sing-box"; }
    // The running stand-in core's process id, or -1.
    pid_t corePid() const;

private:
    std::filesystem::path m_root;
    pid_t m_pid = -1;
};

}  // namespace tovra::test
