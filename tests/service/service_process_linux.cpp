// The service executable as a child of the test on Linux: fork and exec with the output in files,
// optionally in a mount namespace of its own (/var/lib) and with a listener handed over as
// systemd does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "service_process.hpp"
#include "service_run.hpp"

extern char** environ;

namespace tovra::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Has the form wait() gives to a run ended by a signal: SIGKILL is 9, so -9.
const int kKilledExitCode = -SIGKILL;

namespace {

// In the child between fork and exec: writes "<step>: errno <n>" to `fd` (no allocation, no lock).
void writeFailure(int fd, const char* step) {
    const int error = errno;
    char text[96];
    std::size_t n = 0;
    // The cap keeps the text inside the buffer: 60 characters, 8 for ": errno ", at most 10 digits
    // and the line feed make 79 of 96.
    for (const char* p = step; *p != '\0' && n < 60; ++p) text[n++] = *p;
    for (const char* p = ": errno "; *p != '\0'; ++p) text[n++] = *p;
    char digits[12];
    std::size_t d = 0;
    // Digits come out lowest first and are copied backwards below: 13 is held as "31". The test
    // for d == 0 lets a zero print one digit.
    for (unsigned v = static_cast<unsigned>(error); d == 0 || v != 0; v /= 10)
        digits[d++] = static_cast<char>('0' + v % 10);
    while (d > 0) text[n++] = digits[--d];
    text[n++] = '\n';
    ssize_t ignored = ::write(fd, text, n);
    static_cast<void>(ignored);
}

std::string readText(const fs::path& p) {
    // A file that cannot be opened gives an empty text, which processEnded takes for a process
    // that is gone.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

struct ServiceProcess::Impl {
    fs::path outPath, errPath;
    pid_t pid = -1;
    // Set once the child has been collected; its pid may then belong to another process, so the
    // destructor must no longer signal it.
    bool waited = false;
};

// Everything that allocates is built before the fork. Another thread may hold the allocator's lock
// at that moment, and in the child nobody would ever release it.
ServiceProcess::ServiceProcess(const fs::path& scratch, ServiceLaunch launch) : m(std::make_unique<Impl>()) {
    m->outPath = scratch / "stdout";
    m->errPath = scratch / "stderr";
    std::vector<std::string> argv{launch.program.string()};
    argv.insert(argv.end(), launch.args.begin(), launch.args.end());
    std::vector<std::string> envp;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "ProgramData" && name != "TOVRA_SYSTEMD_UNIT_DIR" && name != "NOTIFY_SOCKET" &&
            name.rfind("LISTEN_", 0) != 0 && name != "SUDO_UID" && name != "INVOCATION_ID") {
            envp.push_back(entry);
        }
    }
    // Added after the filter, so a test can still hand in a name that was taken out, such as
    // ProgramData.
    for (const auto& [name, value] : launch.env) envp.push_back(name + "=" + value);
    const int listener = launch.listener;
    // Handed over as systemd does: the socket at descriptor 3, LISTEN_PID the child's own pid
    // (written into this entry after the fork).
    constexpr std::size_t kPidDigits = 12;
    if (listener >= 0) {
        envp.push_back("LISTEN_FDS=1");
        // Must stay the last entry, since the child finds it by that position. The blanks leave
        // room for the digits of a pid and the closing null.
        envp.push_back("LISTEN_PID=" + std::string(kPidDigits, ' '));
    }
    // These arrays point into the strings of argv and envp, which must not change from here on.
    std::vector<char*> argvp, envpp;
    for (auto& a : argv) argvp.push_back(a.data());
    argvp.push_back(nullptr);
    for (auto& e : envp) envpp.push_back(e.data());
    envpp.push_back(nullptr);
    // Close-on-exec drops these two descriptors at the exec, while the copies that dup2 makes at 1
    // and 2 stay open.
    const int out = ::open(m->outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = ::open(m->errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const std::string varLibSource = launch.varLib ? launch.varLib->string() : std::string();

    m->pid = ::fork();
    if (m->pid == 0) {
        // Only system calls between fork and exec.
        if (!varLibSource.empty()) {
            // /var/lib of this child alone is the test's folder; why not goes to its stderr.
            const char* step = nullptr;
            if (::unshare(CLONE_NEWNS) != 0) {
                // A new namespace can still pass mount changes on to the one it was copied from;
                // without this step the bind mount could show up outside the child.
                step = "unshare(CLONE_NEWNS)";
            } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
                step = "mount / private";
            } else if (::mount(varLibSource.c_str(), "/var/lib", nullptr, MS_BIND, nullptr) != 0) {
                step = "bind mount on /var/lib";
            }
            if (step != nullptr) {
                // Written to `err` directly, because descriptor 2 is not yet the test's file.
                writeFailure(err, step);
                ::_exit(kNoMountNamespace);
            }
        }
        if (listener >= 0) {
            char* digits = envpp[envp.size() - 1] + std::strlen("LISTEN_PID=");
            std::size_t n = 0;
            for (auto v = static_cast<unsigned>(::getpid()); n == 0 || v != 0; v /= 10)
                digits[n++] = static_cast<char>('0' + v % 10);
            // The digits were written lowest first: pid 417 stands as "714" until this swap. The
            // null after them cuts off the unused blanks.
            for (std::size_t i = 0; i < n / 2; ++i) std::swap(digits[i], digits[n - 1 - i]);
            digits[n] = '\0';
            // dup2 of a descriptor onto itself changes nothing, so close-on-exec is cleared by
            // hand here; a copy made by dup2 comes without it.
            if (listener == 3) {
                ::fcntl(3, F_SETFD, 0);
            } else {
                ::dup2(listener, 3);
            }
        }
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execve(argvp[0], argvp.data(), envpp.data());
        ::_exit(127);
    }
    ::close(out);
    ::close(err);
}

ServiceProcess::~ServiceProcess() {
    // The wait after the kill collects the child, so that no zombie stays behind.
    if (m->pid > 0 && !m->waited) {
        ::kill(m->pid, SIGKILL);
        ::waitpid(m->pid, nullptr, 0);
    }
}

bool ServiceProcess::started() const {
    // Says only that the fork worked; a program that could not be executed shows up as exit code
    // 127 from wait().
    return m->pid > 0;
}

bool ServiceProcess::interrupt() {
    return ::kill(m->pid, SIGINT) == 0;
}

void ServiceProcess::kill() {
    ::kill(m->pid, SIGKILL);
}

void ServiceProcess::signal(int sig) {
    ::kill(m->pid, sig);
}

Outcome ServiceProcess::wait(std::chrono::seconds limit) {
    Outcome o;
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + limit;
    // Polls instead of blocking, so that the limit can be enforced: 0 means the child is still
    // running.
    while (::waitpid(m->pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            ADD_FAILURE() << "the service did not exit in time";
            ::kill(m->pid, SIGKILL);
            ::waitpid(m->pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    m->waited = true;
    // Exit codes are 0 to 255 and signals come out negative, so the two cannot be confused.
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    o.out = readText(m->outPath);
    o.err = readText(m->errPath);
    return o;
}

bool processEnded(std::uint32_t pid) {
    const std::string stat = readText("/proc/" + std::to_string(pid) + "/stat");
    // The state letter follows the last ')', since the program's name in the parentheses may
    // contain one itself: in "42 (a) b) Z 1" it stands two places after the second.
    const auto close = stat.rfind(')');
    return stat.empty() || (close != std::string::npos && stat.substr(close + 2, 1) == "Z");
}

void forceEnd(std::uint32_t pid) {
    ::kill(static_cast<pid_t>(pid), SIGKILL);
}

fs::path makeScratchFolder(const std::string& prefix) {
    return makeServiceFolder(prefix);
}

}  // namespace tovra::test
