// The home screen in the real program (the application library in process on a private Xvfb
// display with the software renderer, or on the offscreen platform where Xvfb is missing; the
// reference backend on loopback, the real service with the stand-in core in a private network
// namespace; root):
//  1. pressing "Sign In" to the first frame of the home screen, against the sign-in request alone
//     (AuthController::login on the same backend) as the baseline;
//  2. CPU time per minute while connected, with the status polls every 1.5 s updating the screen,
//     with the window visible and hidden in the tray, against the disconnected home screen visible.
//   bench_home_screen [SECONDS-PER-PHASE]   (default 60)
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/debug_log.hpp"
#include "dev_backend.hpp"
#include "fake_plugins.hpp"
#include "memory_secure_store.hpp"
#include "netns.hpp"
#include "platform/plugin_registry.hpp"
#include "qt_test_app.hpp"
#include "quick_app.hpp"
#include "screen_driver.hpp"
#include "service_run.hpp"
#include "shell/bootstrap.hpp"

namespace {

using namespace std::chrono_literals;
using tovra::app::ConnectionController;
using VpnState = ConnectionController::VpnState;
namespace test = tovra::test;

// Drives the whole application inside this process and prints its sign-in times, CPU time, frames
// and resident memory. main enters the private network before it starts the service and the
// backend, and sets the display and platform before quickApp; Program is then built over all of
// them. The first part signs in through the screen and then through the controller directly; the
// second samples CPU time over phases of equal length. Both read the frame counter that Program
// raises on each swap, and the waits between steps spin the event loop.
const QString kEmail = QStringLiteral("bench@tovra.test");
const QString kPassword = QStringLiteral("bench-Pass1");
// Rounds that count. The loop runs one more, as round 0 is thrown away, and an odd number gives
// the median a true middle value.
constexpr int kRounds = 7;

// User plus kernel time of this process with all its threads, the reference backend included.
// RUSAGE_SELF leaves out child processes.
double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Joins whole seconds and microseconds: 2 s and 500,000 µs give 2.5.
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A private X server for the run: DISPLAY points at it; stopped with the object.
class PrivateDisplay {
public:
    // Starts at 90 plus the process id modulo 50 and goes up to 199, so that runs side by side
    // seldom begin at the same number; process 1234 starts at 90 + 34 = 124. Returns true once the
    // server's socket exists and DISPLAY names it, and false when Xvfb is missing, cannot be
    // spawned or no number worked.
    bool start() {
        const std::string xvfb = "/usr/bin/Xvfb";
        if (::access(xvfb.c_str(), X_OK) != 0) return false;
        for (int number = 90 + static_cast<int>(::getpid() % 50); number < 200; ++number) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
            // A socket file means the number is in use or was left behind by a server that died;
            // both are passed over.
            if (::access(socket.c_str(), F_OK) == 0) continue;
            const std::string display = ":" + std::to_string(number);
            const char* argv[] = {xvfb.c_str(), display.c_str(), "-nolisten", "tcp", "-screen",
                                  "0",          "1280x1024x24",  nullptr};
            if (::posix_spawn(&m_pid, xvfb.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ) !=
                0) {
                return false;
            }
            // Waits up to 100 × 50 ms = 5 s for the socket. A server that has not made it by then
            // is stopped and the next number is tried.
            for (int waited = 0; waited < 100; ++waited) {
                if (::access(socket.c_str(), F_OK) == 0) {
                    ::setenv("DISPLAY", display.c_str(), 1);
                    return true;
                }
                ::usleep(50'000);
            }
            stop();
        }
        return false;
    }
    void stop() {
        // The check matters: kill with -1 would signal every process this user may signal, and for
        // root that is nearly all of them.
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
        // Makes a second stop, such as the one from the destructor, do nothing.
        m_pid = -1;
    }
    ~PrivateDisplay() { stop(); }

private:
    pid_t m_pid = -1;
};

// The second number in statm counts resident pages, so it is multiplied by the page size: 25,600
// pages of 4,096 bytes are 100 MiB. A file that cannot be opened or parsed gives 0.
double residentMiB() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Sorts its own copy, so the caller's order stays. The list must not be empty; of seven values it
// takes index 3, the fourth smallest.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The application with in-memory and fake plug-ins in place of the host's. The order of the
// members matters: bootstrap is declared after the plug-ins, engine and window whose addresses it
// is given, so it is destroyed before them.
struct Program {
    QTemporaryDir dir;
    tovra::app::PluginRegistry plugins;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<tovra::app::Bootstrap> bootstrap;
    test::ScreenDriver driver{&window};
    // Grows for the whole life of the window; readers take the difference between two readings.
    int frames = 0;

    // Registers the plug-ins before Bootstrap is made and run, and connects the frame counter
    // before the window is shown, so that the first frame is counted too.
    Program(const QUrl& backend, const std::string& tokenPath) {
        plugins.add<tovra::app::SecureStore>(tovra::app::PluginRegistry::kSecureStorage,
                                             std::make_shared<test::MemorySecureStore>());
        plugins.add<tovra::app::ScreenInfo>(tovra::app::PluginRegistry::kScreenInfo,
                                            std::make_shared<test::FakeScreenInfo>());
        plugins.add<tovra::app::TrayIcon>(tovra::app::PluginRegistry::kTray,
                                          std::make_shared<test::FakeTrayIcon>());
        plugins.add<tovra::app::WindowManager>(tovra::app::PluginRegistry::kWindow,
                                               std::make_shared<test::FakeWindowManager>());
        tovra::app::BootstrapOptions options;
        // The settings file lies in the temporary directory, so a run starts without saved
        // settings and leaves none behind.
        options.app.settingsPath = dir.filePath(QStringLiteral("settings.json"));
        options.app.tokenPath = QString::fromStdString(tokenPath);
        options.app.backendUrl = backend;
        // A fixed locale keeps the result from depending on the machine's language.
        options.app.systemLocale = [] { return QLocale(QLocale::English); };
        options.notifier = {};  // no desktop notifications from a benchmark
        window.resize(tovra::app::kWindowSize);
        QObject::connect(&window, &QQuickWindow::frameSwapped, [this] { ++frames; });
        bootstrap = std::make_unique<tovra::app::Bootstrap>(
            tovra::app::HostContext{&plugins, &engine, &window, {}}, std::move(options));
        bootstrap->run();
        window.show();
    }
    ConnectionController& connection() { return bootstrap->context()->connection(); }
    QQuickItem* named(const QString& name) const { return driver.visible(name); }
    void click(QQuickItem* item) { driver.click(item); }
    // The given name belongs to an outer item, and the keys go to the item called "input" inside
    // it. A field that is not visible is passed over without a message.
    void type(const QString& field, const QString& text) {
        if (QQuickItem* outer = named(field)) driver.type(driver.named(QStringLiteral("input"), outer), text);
    }
};

// Runs the event loop for `seconds` and returns the CPU time used meanwhile.
double cpuOver(int seconds) {
    // Taking the difference of two readings leaves out what start-up and earlier phases used.
    const double before = cpuSeconds();
    test::spinFor(std::chrono::seconds(seconds));
    return cpuSeconds() - before;
}

}  // namespace

int main(int argc, char** argv) {
    // Zero, a negative number or text that is no number becomes 1, which also keeps 60.0 / phase
    // below from dividing by zero.
    const int phase = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    if (std::string(TOVRA_FAKE_CORE_BINARY).empty() || ::geteuid() != 0) {
        std::fprintf(stderr, "needs root and the stand-in core (a build with tests)\n");
        return 1;
    }
    // The call returns the reason for a failure as text; an empty text means that the namespace
    // was entered.
    if (const std::string failure = test::enterPrivateNetwork(); !failure.empty()) {
        std::fprintf(stderr, "no private network namespace: %s\n", failure.c_str());
        return 1;
    }
    PrivateDisplay display;
    const bool xvfb = display.start();
    // Qt reads this variable when the application object is created, so a later change would have
    // no effect.
    qputenv("QT_QPA_PLATFORM", xvfb ? "xcb" : "offscreen");
    std::printf("platform: %s, software renderer\n", xvfb ? "xcb on a private Xvfb" : "offscreen (no Xvfb)");
    test::quickApp();
    // The graphics API has to be chosen before a window sets up its scene graph, hence before
    // Program shows its own.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    tovra::app::DebugLog::setFilePath(QString());

    test::ServiceRun service(TOVRA_SERVICE_BINARY, TOVRA_FAKE_CORE_BINARY);
    if (!service.start({"TOVRA_FAKE_CORE_PUSH=1"})) return 1;
    tovra::devbackend::DevBackend backend;
    backend.addAccount(kEmail, kPassword, QStringLiteral("Bench User"));
    backend.listen();
    Program program(QUrl(backend.baseUrl()), service.tokenPath().string());
    auto& auth = program.bootstrap->context()->auth();

    // 1. "Sign In" to the home screen's first frame; between rounds the account signs out.
    std::vector<double> toHome, loginAlone;
    // Runs eight times, from 0 to 7. The sign-out at the end of each round is what brings back the
    // sign-in screen that the next one waits for.
    for (int round = 0; round <= kRounds; ++round) {
        if (!test::spinUntil([&] { return program.named(QStringLiteral("signInScreen")) != nullptr; }, 10s)) {
            std::fprintf(stderr, "no sign-in screen\n");
            return 1;
        }
        test::spinFor(900ms);  // the screen's fade-in
        program.type(QStringLiteral("emailField"), kEmail);
        program.type(QStringLiteral("passwordField"), kPassword);
        QElapsedTimer clock;
        clock.start();
        program.click(program.named(QStringLiteral("submitButton")));
        if (!test::spinUntil([&] { return program.named(QStringLiteral("homeScreen")) != nullptr; }, 10s)) {
            std::fprintf(stderr, "no home screen after signing in\n");
            return 1;
        }
        // Finding the home screen in the item tree does not mean that it has been drawn, so the
        // clock runs on until one more frame is swapped.
        const int framesAtHome = program.frames;
        test::spinUntil([&] { return program.frames > framesAtHome; }, 5s);
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        test::run(auth.signOut());

        // The same account through the same controller, called directly without the form; this is
        // the figure the on-screen time is compared with.
        clock.restart();
        test::run(auth.login(kEmail, kPassword, std::nullopt));
        const double aloneMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        test::run(auth.signOut());
        if (round > 0) {  // round 0 warms up
            toHome.push_back(ms);
            loginAlone.push_back(aloneMs);
        }
    }
    std::printf(
        "sign-in, median of %d (ms): \"Sign In\" to the home screen's first frame %.1f; baseline: the "
        "sign-in request alone %.1f\n",
        kRounds, median(toHome), median(loginAlone));

    // 2. CPU per minute on the home screen.
    test::run(auth.login(kEmail, kPassword, std::nullopt));
    test::spinUntil([&] { return program.named(QStringLiteral("homeScreen")) != nullptr; }, 10s);
    test::spinFor(3s);  // the list and announcement loads
    std::printf(
        "resident memory on the home screen with the demo subscription: %.1f MiB (this process, "
        "with the reference backend in it)\n",
        residentMiB());
    // The disconnected figure comes first, on the same screen and window that the connected phases
    // use later.
    const int framesIdle = program.frames;
    const double idle = cpuOver(phase);
    const int idleFrames = program.frames - framesIdle;
    test::run(program.connection().connect());
    if (!test::spinUntil([&] { return program.connection().state() == VpnState::Connected; }, 20s)) {
        std::fprintf(stderr, "the tunnel did not come up: %s\n",
                     qPrintable(program.connection().errorCode()));
        return 1;
    }
    // Keeps the work that follows directly on connecting out of the sample.
    test::spinFor(2s);
    int frames = program.frames;
    const double visible = cpuOver(phase);
    const int visibleFrames = program.frames - frames;
    program.window.hide();
    // Lets frames still under way when the window was hidden pass before the counter is read.
    test::spinFor(1s);
    frames = program.frames;
    const double hidden = cpuOver(phase);
    const int hiddenFrames = program.frames - frames;
    // Scales CPU time to a minute: with phases of 30 s the factor is 2, so 1.5 s used prints as
    // 3.00 s. The frame counts are printed per phase, unscaled.
    const double perMinute = 60.0 / phase;
    std::printf(
        "CPU per minute on the home screen (%d s each, polls every 1.5 s): connected, window visible "
        "%.2f s (%d frames); connected, hidden in the tray %.2f s (%d frames); baseline: disconnected, "
        "visible %.2f s (%d frames)\n",
        phase, visible * perMinute, visibleFrames, hidden * perMinute, hiddenFrames, idle * perMinute,
        idleFrames);
    // Ends the tunnel while everything it uses still exists; on return the program goes first,
    // then the backend, the service and the display.
    test::run(program.connection().disconnect());
    return 0;
}
