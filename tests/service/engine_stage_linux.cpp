/*
 * Implements the engine tests' stage with POSIX calls and the `ip` command. Switches change the
 * test process's own environment, so a core sees only those set before it was started. Extra
 * interfaces appear in the network namespace the process is in, so engineStageMissing has to come
 * back empty before one is made.
 */
#include <net/if.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>

#include "engine_stage.hpp"
#include "netns.hpp"
#include "prerequisite.hpp"
#include "service_run.hpp"

namespace tovra::test {

struct ExtraInterface::Impl {
    std::string name;
};

std::string engineStageMissing(const std::filesystem::path& core) {
    if (!netnsFailure().empty()) return "no private network namespace: " + netnsFailure();
    return programMissing("the stand-in proxy core", core.string());
}

std::filesystem::path makeTrustedFolder(const std::string& prefix) {
    return makeServiceFolder(prefix);
}

void installCore(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::create_directories(to.parent_path());
    ::chmod(to.parent_path().c_str(), 0755);
    // Throws when `to` already exists: a path takes one installation.
    std::filesystem::copy_file(from, to);
    ::chmod(to.c_str(), 0755);
}

void setSwitch(const char* name, const std::string& value) {
    ::setenv(name, value.c_str(), 1);
}

void clearSwitch(const char* name) {
    ::unsetenv(name);
}

bool processAlive(int pid) {
    // Signal 0 delivers nothing and only checks the pid; an exited child that nobody has waited
    // for still counts as alive.
    return ::kill(pid, 0) == 0;
}

bool killProcess(int pid) {
    return ::kill(pid, SIGKILL) == 0;
}

bool tunnelAdapterExists() {
    return ::if_nametoindex("TovraVPN") != 0;
}

bool breakReachesCore() {
    return true;
}

ExtraInterface::ExtraInterface(const std::string& name, const std::string& address)
    : m_impl(std::make_unique<Impl>(Impl{name})) {
    // A TUN device that nobody reads, as a core leaves one behind; the names and addresses are the
    // test's own constants.
    const std::string command = "ip tuntap add dev " + name + " mode tun && ip addr add " + address +
                                " dev " + name + " && ip link set " + name + " up";
    // The chain stops at its first failing step, so an interface added without its address stays
    // until the destructor deletes it.
    if (std::system(command.c_str()) != 0) m_error = "cannot make " + name;
}

ExtraInterface::~ExtraInterface() {
    const std::string command = "ip link del " + m_impl->name + " 2>/dev/null";
    static_cast<void>(std::system(command.c_str()));
}

}  // namespace tovra::test
