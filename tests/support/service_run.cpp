/*
 * Runs a copy of the service from a temporary directory of its own, with ProgramData pointing into
 * that directory. The constructor lays out the tree, start spawns the program, and the destructor
 * stops it before deleting the files. A failed mkdtemp leaves the root empty, and start then
 * refuses.
 */
#include "service_run.hpp"

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <string_view>
#include <system_error>

extern char** environ;

namespace tovra::test {

namespace fs = std::filesystem;

ServiceRun::ServiceRun(const std::string& serviceBinary, const std::string& coreBinary) {
    char pattern[] = "/tmp/tovra-service-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return;
    m_root = pattern;
    fs::create_directories(m_root / "bin");
    fs::create_directories(programData() / "TovraVPN");
    std::ofstream(tokenPath()) << kToken << "\n";
    fs::copy_file(serviceBinary, m_root / "bin" / "tovra-vpn-service");
    if (!coreBinary.empty()) fs::copy_file(coreBinary, corePath());
}

ServiceRun::~ServiceRun() {
    stop();
    std::error_code ignored;
    if (!m_root.empty()) fs::remove_all(m_root, ignored);
}

bool ServiceRun::start(const std::vector<std::string>& extraEnv) {
    if (m_root.empty() || running()) return false;
    std::vector<std::string> env;
    // An inherited ProgramData is left out, since a second entry of that name would make the value
    // the service reads ambiguous.
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string_view(*e).rfind("ProgramData=", 0) != 0) env.emplace_back(*e);
    env.push_back("ProgramData=" + programData().string());
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    // These pointers aim into the strings of env, so env must be complete before they are taken.
    std::vector<char*> envp;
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
    // A process whose exe link cannot be read yields an empty path and simply does not match.
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        std::error_code linkError;
        if (fs::read_symlink(entry.path() / "exe", linkError) == corePath())
            return static_cast<pid_t>(std::stoi(entry.path().filename().string()));
    }
    return -1;
}

}  // namespace tovra::test
