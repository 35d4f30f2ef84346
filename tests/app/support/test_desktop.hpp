#pragma once

// A desktop of a test's own: helper programs (a virtual X server, a private D-Bus session, the
// accessibility bus launcher) started by the test before its application object, each ending with
// the test process at the latest.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace tovra::test {

// The program's path on PATH, or empty.
inline std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

// A helper program that ends with this process at the latest. Started with `announces`, it tells
// on descriptor 3 where it can be reached (one line), and `start` waits for that line.
struct Helper {
    pid_t pid = -1;
    std::string line;  // what it printed on descriptor 3
    std::string error;

    void start(const std::string& program, std::vector<std::string> args, std::chrono::milliseconds limit,
               bool announces = true) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            error = "pipe failed";
            return;
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t parent = ::getpid();
        pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(127);
            // The copy on 3 must survive exec: dup2 clears close-on-exec, except when it copies
            // a descriptor onto itself.
            if (fds[1] == 3)
                ::fcntl(3, F_SETFD, 0);
            else
                ::dup2(fds[1], 3);
            const int devnull = ::open("/dev/null", O_RDWR);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        if (pid < 0) {
            ::close(fds[0]);
            error = "fork failed";
            return;
        }
        if (!announces) {
            ::close(fds[0]);
            return;
        }
        QElapsedTimer clock;
        clock.start();
        char c = 0;
        while (clock.elapsed() < limit.count()) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            if (::read(fds[0], &c, 1) != 1) break;
            if (c == '\n') break;
            line += c;
        }
        ::close(fds[0]);
        if (c != '\n' || line.empty()) error = program + " did not start";
    }
    void stop() {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
};

// An X server and a session bus of the test's own: Xvfb and dbus-daemon, with DISPLAY and
// DBUS_SESSION_BUS_ADDRESS pointing at them. Must start before the process first asks for either.
struct PrivateDesktop {
    Helper xserver;
    Helper bus;

    // Empty when both run; otherwise why not (a missing package, or a start that failed).
    std::string start(const std::string& screen) {
        const std::string xvfb = findProgram("Xvfb");
        const std::string daemon = findProgram("dbus-daemon");
        if (xvfb.empty()) return "Xvfb is not installed (package xvfb)";
        if (daemon.empty()) return "dbus-daemon is not installed (package dbus)";
        xserver.start(xvfb, {"-displayfd", "3", "-nolisten", "tcp", "-screen", "0", screen},
                      std::chrono::seconds(20));
        if (!xserver.error.empty()) return xserver.error;
        bus.start(daemon, {"--session", "--nofork", "--nopidfile", "--print-address=3"},
                  std::chrono::seconds(20));
        if (!bus.error.empty()) return bus.error;
        ::setenv("DISPLAY", (":" + xserver.line).c_str(), 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.line.c_str(), 1);
        return {};
    }
    void stop() {
        bus.stop();
        xserver.stop();
    }
};

}  // namespace tovra::test
