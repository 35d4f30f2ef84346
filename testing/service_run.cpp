/*
 * Sets up a throw-away folder for the service binary, an optional core and a token, and runs the
 * service from it as a child process. The constructor prepares the files, start() spawns the child
 * with an adjusted environment, and stop() ends and reaps it. If no folder could be made, the root
 * path stays empty and start() returns false.
 */
#include "service_run.hpp"

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string_view>
#include <system_error>

extern char** environ;

namespace tovra::test {

namespace fs = std::filesystem;

fs::path makeServiceFolder(const std::string& prefix) {
    struct stat run {};
    // Mode 0755 owned by root passes, 0775 does not, because the group could then write; the
    // process itself must also be able to write there.
    const bool runUsable = ::stat("/run", &run) == 0 && S_ISDIR(run.st_mode) && run.st_uid == 0 &&
                           (run.st_mode & (S_IWGRP | S_IWOTH)) == 0 && ::access("/run", W_OK) == 0;
    std::error_code ec;
    const fs::path base = runUsable ? fs::path("/run") : fs::temp_directory_path(ec);
    // mkdtemp replaces the six X characters in place, hence a writable string and not a temporary.
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    // mkdtemp makes it 0700; the client of a test, maybe not root, reads the token below it.
    ::chmod(pattern.c_str(), 0755);
    return pattern;
}

ServiceRun::ServiceRun(const std::string& serviceBinary, const std::string& coreBinary) {
    m_root = makeServiceFolder("tovra-service");
    if (m_root.empty()) return;
    fs::create_directories(m_root / "bin");
    fs::create_directories(programData() / "TovraVPN");
    std::ofstream(tokenPath()) << kToken << "\n";
    fs::copy_file(serviceBinary, m_root / "bin" / "tovra-vpn-service");
    if (!coreBinary.empty()) fs::copy_file(coreBinary, corePath());
    // Whatever the umask: the service refuses a core that others may change.
    const auto rwxr_xr_x = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(m_root / "bin", rwxr_xr_x);
    if (!coreBinary.empty()) fs::permissions(corePath(), rwxr_xr_x);
}

ServiceRun::~ServiceRun() {
    stop();
    // The error_code overload keeps a failed deletion from throwing out of the destructor.
    std::error_code ignored;
    if (!m_root.empty()) fs::remove_all(m_root, ignored);
}

bool ServiceRun::start(const std::vector<std::string>& extraEnv) {
    if (m_root.empty() || running()) return false;
    std::vector<std::string> env;
    // An inherited ProgramData is left out, so the service sees only the one added below and not
    // two entries of that name.
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string_view(*e).rfind("ProgramData=", 0) != 0) env.emplace_back(*e);
    env.push_back("ProgramData=" + programData().string());
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    // Pointers are taken only once env is complete, since adding strings could move the earlier
    // ones.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = (m_root / "bin" / "tovra-vpn-service").string();
    char* argv[] = {program.data(), nullptr};
    return ::posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv, envp.data()) == 0;
}

void ServiceRun::stop() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

bool ServiceRun::running() const {
    return m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == 0;
}

pid_t ServiceRun::corePid() const {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        std::error_code linkError;
        // A process whose link cannot be read, or an entry without one, gives an empty path and so
        // never matches.
        if (fs::read_symlink(entry.path() / "exe", linkError) == corePath())
            return static_cast<pid_t>(std::stoi(entry.path().filename().string()));
    }
    return -1;
}

}  // namespace tovra::test
