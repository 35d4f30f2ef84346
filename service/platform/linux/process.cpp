#include "platform/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <thread>
#include <type_traits>

#include "platform/linux/no_follow.hpp"
#include "platform/linux/output_pump.hpp"

namespace tovra::service::platform {

static_assert(std::is_same_v<pid_t, int>);

struct CoreHandles {
    pid_t pid;
};

namespace {

// Everything the child needs, prepared before fork: the child may only make async-signal-safe
// calls, so it allocates nothing and touches no lock.
struct SpawnRequest {
    const char* program = nullptr;
    std::vector<char*> argv;
    const char* workingDir = nullptr;
    int stdinFd = -1;
    int outputFd = -1;
    int errorPipe = -1;  // the child writes its errno here when it cannot exec
    long maxFd = 1024;
    pid_t pid = -1;
    bool finished = false;
};

[[noreturn]] void failChild(int errorPipe) {
    const int error = errno;
    ssize_t ignored = ::write(errorPipe, &error, sizeof error);
    static_cast<void>(ignored);
    ::_exit(127);
}

void closeAbove(unsigned first, unsigned last, long maxFd) {
    if (first > last) return;
    if (::close_range(first, last, 0) == 0) return;
    const long end = last < static_cast<unsigned>(maxFd) ? static_cast<long>(last) : maxFd;
    for (long fd = first; fd <= end; ++fd) ::close(static_cast<int>(fd));
}

[[noreturn]] void execChild(const SpawnRequest& request, pid_t parent) {
    // Handlers are reset by exec anyway; ignored signals are not, and the core must see SIGINT.
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &defaults, nullptr);

    if (::setpgid(0, 0) != 0) failChild(request.errorPipe);
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) failChild(request.errorPipe);
    // The service may have died between fork and prctl; then no signal will ever come.
    if (::getppid() != parent) ::_exit(127);

    if (::dup2(request.stdinFd, 0) < 0 || ::dup2(request.outputFd, 1) < 0 || ::dup2(request.outputFd, 2) < 0)
        failChild(request.errorPipe);
    if (::chdir(request.workingDir) != 0) failChild(request.errorPipe);

    const auto pipeFd = static_cast<unsigned>(request.errorPipe);
    closeAbove(3, pipeFd - 1, request.maxFd);
    closeAbove(pipeFd + 1, ~0U, request.maxFd);

    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execv(request.program, request.argv.data());
    failChild(request.errorPipe);
}

// The one thread that forks proxy cores. The kernel sends the parent-death signal when the
// thread that created the child ends, not the process, so the forking thread must live as long
// as the service: it is never stopped and its state is never freed.
class Launcher {
public:
    static Launcher& instance() {
        static Launcher* launcher = new Launcher;
        return *launcher;
    }

    pid_t spawn(SpawnRequest& request) {
        std::unique_lock lock(m_mu);
        m_queue.push_back(&request);
        m_cv.notify_all();
        m_cv.wait(lock, [&] { return request.finished; });
        return request.pid;
    }

private:
    Launcher() {
        std::thread([this] { run(); }).detach();
    }

    void run() {
        // Signals meant for the service are handled by its other threads.
        sigset_t all;
        ::sigfillset(&all);
        ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
        for (;;) {
            SpawnRequest* request = nullptr;
            {
                std::unique_lock lock(m_mu);
                m_cv.wait(lock, [this] { return !m_queue.empty(); });
                request = m_queue.front();
                m_queue.pop_front();
            }
            const pid_t parent = ::getpid();
            const pid_t pid = ::fork();
            if (pid == 0) execChild(*request, parent);
            {
                std::lock_guard lock(m_mu);
                request->pid = pid;
                request->finished = true;
            }
            m_cv.notify_all();
        }
    }

    std::mutex m_mu;
    std::condition_variable m_cv;
    std::deque<SpawnRequest*> m_queue;
};

// Moves `fd` to 3 or above so that dup2 onto 0-2 in the child cannot clobber it.
int aboveStdio(int fd) {
    if (fd < 0 || fd > 2) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return moved;
}

void closeIfOpen(int fd) {
    if (fd >= 0) ::close(fd);
}

}  // namespace

std::shared_ptr<CoreProcess> startCore(const CoreCommand& command) {
    std::string program = command.program.string();
    std::string workingDir = command.workingDir.string();
    std::vector<std::string> args;
    args.push_back(program);
    args.insert(args.end(), command.args.begin(), command.args.end());

    SpawnRequest request;
    request.program = program.c_str();
    request.workingDir = workingDir.c_str();
    for (auto& arg : args) request.argv.push_back(arg.data());
    request.argv.push_back(nullptr);
    const long openMax = ::sysconf(_SC_OPEN_MAX);
    if (openMax > 0) request.maxFd = openMax;

    int pipeFds[2] = {-1, -1};
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return nullptr;
    const int errorRead = aboveStdio(pipeFds[0]);
    request.errorPipe = aboveStdio(pipeFds[1]);
    request.stdinFd = aboveStdio(::open("/dev/null", O_RDONLY | O_CLOEXEC));

    // The core's output reaches the log through the service, which keeps it bounded; without a
    // log it goes nowhere.
    std::unique_ptr<OutputPump> pump;
    int outputWrite = -1;
    std::string ignored;
    const int logDir = openDirNoFollow(command.logPath.parent_path(), false, 0, ignored);
    if (logDir >= 0) {
        const std::string name = command.logPath.filename().string();
        ::unlinkat(logDir, (name + ".1").c_str(), 0);
        const int logFd = openLogFile(logDir, name);
        int output[2] = {-1, -1};
        if (logFd >= 0 && ::pipe2(output, O_CLOEXEC) == 0) {
            try {
                pump = std::make_unique<OutputPump>(output[0], logDir, logFd, name, command.logLimit);
                outputWrite = aboveStdio(output[1]);
            } catch (const std::exception&) {
                ::close(output[0]);
                ::close(output[1]);
            }
        }
        if (!pump) {
            if (logFd >= 0) ::close(logFd);
            ::close(logDir);
        }
    }
    const int sinkFd = pump ? -1 : aboveStdio(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    request.outputFd = pump ? outputWrite : sinkFd;

    pid_t pid = -1;
    if (errorRead >= 0 && request.errorPipe >= 0 && request.stdinFd >= 0 && request.outputFd >= 0) {
        try {
            pid = Launcher::instance().spawn(request);
        } catch (const std::system_error&) {
            pid = -1;  // no launcher thread: nothing was started
        }
    }
    closeIfOpen(request.errorPipe);
    closeIfOpen(request.stdinFd);
    // From here the core holds the only write end: the pump sees the end when the core's group does.
    closeIfOpen(outputWrite);
    closeIfOpen(sinkFd);

    bool started = pid > 0;
    if (started) {
        // The pipe closes on exec; anything read from it is the child's errno before exec.
        int childError = 0;
        ssize_t n = 0;
        do {
            n = ::read(errorRead, &childError, sizeof childError);
        } while (n < 0 && errno == EINTR);
        if (n != 0) {
            started = false;
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    }
    closeIfOpen(errorRead);
    return started ? std::make_shared<CoreProcess>(std::make_unique<CoreHandles>(CoreHandles{pid}),
                                                   std::move(pump))
                   : nullptr;
}

namespace {

// Sends `sig` to the core's process group; false when it could not be sent (already reaped).
bool signalGroup(std::mutex& mu, const bool& reaped, pid_t pid, int sig) {
    std::lock_guard lock(mu);
    if (reaped) return false;
    return ::kill(-pid, sig) == 0;
}

}  // namespace

CoreProcess::CoreProcess(std::unique_ptr<CoreHandles> handles, std::unique_ptr<OutputPump> output)
    : m_handles(std::move(handles)), m_output(std::move(output)) {}

CoreProcess::~CoreProcess() = default;

int CoreProcess::pid() const {
    return m_handles->pid;
}

void CoreProcess::waitExited() {
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(m_handles->pid), &info, WEXITED | WNOWAIT) != 0) {
        if (errno == EINTR) continue;
        // Reaped elsewhere (SIGCHLD ignored by someone): the id is no longer ours to signal.
        std::lock_guard lock(m_mu);
        m_reaped = true;
        return;
    }
}

void CoreProcess::reap() {
    std::lock_guard lock(m_mu);
    if (m_reaped) return;
    // The group id stays reserved while its leader is unreaped; end its other members now.
    ::kill(-m_handles->pid, SIGKILL);
    while (::waitpid(m_handles->pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    m_reaped = true;
    // The group is gone: what it wrote is in the pipe, and the log is complete once that is in.
    if (m_output) m_output->finish();
}

bool gracefulStop(CoreProcess& process) {
    return signalGroup(process.m_mu, process.m_reaped, process.m_handles->pid, SIGINT);
}

void killCore(CoreProcess& process) {
    signalGroup(process.m_mu, process.m_reaped, process.m_handles->pid, SIGKILL);
}

Job::Job(Job&& other) noexcept : m_process(std::move(other.m_process)) {}

Job& Job::operator=(Job&& other) noexcept {
    if (this != &other) {
        close();
        m_process = std::move(other.m_process);
    }
    return *this;
}

void Job::assign(std::shared_ptr<CoreProcess> process) {
    m_process = std::move(process);
}

void Job::close() {
    if (!m_process) return;
    killCore(*m_process);
    m_process.reset();
}

std::optional<Job> killOnCloseJob() {
    return Job{};
}

}  // namespace tovra::service::platform
