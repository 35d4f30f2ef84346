// The service manager on Linux: systemd. install writes and enables a service unit and the
// socket unit that holds its port; run serves until SIGTERM (systemd's stop) or SIGINT (Ctrl+C),
// telling systemd when it is ready.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// Optimised builds see possible null dereferences inside Asio's scheduler; not ours to fix.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <asio/io_context.hpp>
#include <asio/signal_set.hpp>
#pragma GCC diagnostic pop
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/files.hpp"
#include "platform/linux/systemd_unit.hpp"
#include "platform/service_manager.hpp"

extern char** environ;

namespace tovra::service::platform {

namespace {

// Points install and uninstall at another unit folder (tests, packaging). The unit is then
// enabled by its wants link alone and systemctl is never called.
constexpr const char* kUnitDirVariable = "TOVRA_SYSTEMD_UNIT_DIR";
constexpr const char* kSystemUnitDir = "/etc/systemd/system";

std::string errnoText(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// Runs systemctl with `args` (no shell), its output discarded. Returns its exit status, or -1.
int systemctl(std::initializer_list<const char*> args) {
    const char* program = ::access("/usr/bin/systemctl", X_OK) == 0 ? "/usr/bin/systemctl" : "/bin/systemctl";
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("systemctl"));
    for (const char* a : args) argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One sd_notify message to the datagram socket systemd named in NOTIFY_SOCKET.
void notifySystemd(const std::string& socketPath, const char* message) {
    if (socketPath.empty() || (socketPath[0] != '/' && socketPath[0] != '@')) return;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof addr.sun_path) return;
    std::memcpy(addr.sun_path, socketPath.data(), socketPath.size());
    if (addr.sun_path[0] == '@') addr.sun_path[0] = '\0';  // abstract namespace
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + socketPath.size());
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    ::sendto(fd, message, std::strlen(message), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&addr),
             length);
    ::close(fd);
}

// The channel puts no limit on simultaneous connections; let it use every descriptor allowed.
void raiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

bool pathTaken(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

class SystemdServiceManager final : public ServiceManager {
public:
    SystemdServiceManager(ServiceRegistration registration, std::filesystem::path unitDir, bool managed)
        : m_registration(std::move(registration)),
          m_unitDir(std::move(unitDir)),
          m_managed(managed),
          m_unitName(m_registration.name + ".service"),
          m_socketName(m_registration.name + ".socket") {}

    std::string install() override {
        const auto unit = unitPath();
        const auto socket = socketPath();
        if (pathTaken(unit) || pathTaken(socket)) return "service " + m_registration.name + " already exists";
        if (std::string refusal = execStartRefusal(m_registration.program.string()); !refusal.empty())
            return refusal;
        if (!makeDirs(m_unitDir, 0755)) return errnoText("mkdir " + m_unitDir.string(), errno);

        std::string error;
        if (!writeFile(socket, systemdSocketUnitText(m_registration), 0644)) {
            error = errnoText("write " + socket.string(), errno);
        } else if (!writeFile(unit, systemdUnitText(m_registration), 0644)) {
            error = errnoText("write " + unit.string(), errno);
        } else if (m_managed) {
            systemctl({"daemon-reload"});
            if (systemctl({"enable", m_socketName.c_str(), m_unitName.c_str()}) != 0)
                error = "systemctl enable " + m_unitName + " failed";
        } else {
            for (const auto& [link, target] :
                 {std::pair{wantsLink(), unit}, std::pair{socketWantsLink(), socket}}) {
                if (!makeDirs(link.parent_path(), 0755)) {
                    error = errnoText("mkdir " + link.parent_path().string(), errno);
                } else if (::symlink(target.c_str(), link.c_str()) != 0) {
                    error = errnoText("symlink " + link.string(), errno);
                }
                if (!error.empty()) break;
            }
        }
        if (!error.empty()) {
            // Leave nothing half-registered behind, so that install can be tried again.
            std::error_code ignored;
            if (!m_managed) {
                std::filesystem::remove(wantsLink(), ignored);
                std::filesystem::remove(socketWantsLink(), ignored);
            }
            std::filesystem::remove(unit, ignored);
            std::filesystem::remove(socket, ignored);
            if (m_managed) systemctl({"daemon-reload"});
        }
        return error;
    }

    std::string uninstall() override {
        const auto unit = unitPath();
        const auto socket = socketPath();
        if (!pathTaken(unit)) return "service " + m_registration.name + " is not installed";
        if (m_managed) {
            // A socket unit left from an older install may be missing: disable what is there.
            if (systemctl({"disable", m_unitName.c_str()}) != 0)
                return "systemctl disable " + m_unitName + " failed";
            if (pathTaken(socket) && systemctl({"disable", m_socketName.c_str()}) != 0)
                return "systemctl disable " + m_socketName + " failed";
        } else {
            for (const auto& link : {wantsLink(), socketWantsLink()}) {
                if (::unlink(link.c_str()) != 0 && errno != ENOENT)
                    return errnoText("remove " + link.string(), errno);
            }
        }
        if (::unlink(unit.c_str()) != 0) return errnoText("remove " + unit.string(), errno);
        if (::unlink(socket.c_str()) != 0 && errno != ENOENT)
            return errnoText("remove " + socket.string(), errno);
        if (m_managed) systemctl({"daemon-reload"});
        return {};
    }

    void start() override {
        if (m_managed) systemctl({"start", m_unitName.c_str()});
    }

    void stop() override {
        // systemctl waits until the unit has stopped.
        if (m_managed) systemctl({"stop", m_unitName.c_str()});
    }

    std::string run(const ServiceProgram& program) override {
        // Set by systemd for a Type=notify unit; the proxy core has no business with it.
        const char* notifyVariable = std::getenv("NOTIFY_SOCKET");
        const std::string notifySocket = notifyVariable != nullptr ? notifyVariable : "";
        ::unsetenv("NOTIFY_SOCKET");
        raiseDescriptorLimit();

        // Caught before start, so that a stop request during start is not lost.
        asio::io_context io;
        asio::signal_set signals(io, SIGINT, SIGTERM);
        if (std::string error = program.start(); !error.empty()) return error;
        notifySystemd(notifySocket, "READY=1");
        signals.async_wait([](const std::error_code&, int) {});
        io.run();
        notifySystemd(notifySocket, "STOPPING=1");
        program.stop();
        return {};
    }

private:
    std::filesystem::path unitPath() const { return m_unitDir / m_unitName; }
    std::filesystem::path socketPath() const { return m_unitDir / m_socketName; }
    std::filesystem::path wantsLink() const {
        return m_unitDir / (std::string(kBootTarget) + ".wants") / m_unitName;
    }
    std::filesystem::path socketWantsLink() const {
        return m_unitDir / (std::string(kSocketsTarget) + ".wants") / m_socketName;
    }

    ServiceRegistration m_registration;
    std::filesystem::path m_unitDir;
    bool m_managed;  // false under the unit-folder override: systemctl is never called
    std::string m_unitName;
    std::string m_socketName;
};

}  // namespace

std::unique_ptr<ServiceManager> makeServiceManager(ServiceRegistration registration, std::string& error) {
    if (registration.program.empty() || !registration.program.is_absolute()) {
        error = "cannot find the path of the running executable";
        return nullptr;
    }
    const char* overrideDir = std::getenv(kUnitDirVariable);
    const bool managed = overrideDir == nullptr || *overrideDir == '\0';
    return std::make_unique<SystemdServiceManager>(
        std::move(registration), managed ? std::filesystem::path(kSystemUnitDir) : overrideDir, managed);
}

}  // namespace tovra::service::platform
