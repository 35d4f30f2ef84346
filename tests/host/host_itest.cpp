// The real TovraVPN program on the offscreen platform: start-up, a missing library, arguments,
// and one program per user session, which deals with no other user.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "prerequisite.hpp"

namespace {

const QString kHost = QStringLiteral(TOVRA_HOST_BINARY);

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "host_itest";
    static char* argv[] = {name, nullptr};
    static auto* instance = new QCoreApplication(argc, argv);
    return *instance;
}

// A private home for one run: state, config and runtime folders, no backend, no service.
struct Sandbox {
    QTemporaryDir dir;

    QProcessEnvironment environment() const {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TOVRA_HOST_TRACE"), QStringLiteral("1"));
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_STATE_HOME"), dir.path() + QStringLiteral("/state"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        env.insert(QStringLiteral("ProgramData"), dir.path() + QStringLiteral("/programdata"));
        env.insert(QStringLiteral("TOVRA_BACKEND_URL"), QStringLiteral("http://127.0.0.1:9"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        return env;
    }
    QString debugLog() const {
        QFile f(dir.path() + QStringLiteral("/state/TovraVPN/debug.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

// Reads standard error until it holds the text or the time is up.
bool waitForOutput(QProcess& p, QByteArray& seen, const QByteArray& text, int limitMs = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (!seen.contains(text) && clock.elapsed() < limitMs) {
        p.waitForReadyRead(100);
        seen += p.readAllStandardError();
        if (p.state() == QProcess::NotRunning) {
            seen += p.readAllStandardError();
            break;
        }
    }
    return seen.contains(text);
}

void stop(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

TEST(HostTest, ShowsTheWindowOnceTheFirstFrameIsDrawn) {
    app();
    Sandbox box;
    QProcess host;
    host.setProcessEnvironment(box.environment());
    host.start(kHost, {});
    QByteArray err;
    ASSERT_TRUE(waitForOutput(host, err, "[host] first frame")) << err.constData();
    ASSERT_TRUE(waitForOutput(host, err, "[host] window shown")) << err.constData();
    EXPECT_TRUE(err.contains("[bootstrap] root view started")) << err.constData();
    EXPECT_EQ(host.state(), QProcess::Running);
    // The desktop learns the program's entry and icon (title bar, task bar) on every desktop.
    host.write("identity\n");
    EXPECT_TRUE(waitForOutput(host, err, "[host] identity desktop=tovravpn icon=16,24,32,48,64,128,256,512"))
        << err.constData();
    stop(host);
}

TEST(HostTest, MissingLibraryEndsWithCodeOneAndOneLine) {
    app();
    Sandbox box;
    const QString copy = box.dir.path() + QStringLiteral("/TovraVPN");
    ASSERT_TRUE(QFile::copy(kHost, copy));
    QProcess host;
    host.setProcessEnvironment(box.environment());
    host.start(copy, {});
    ASSERT_TRUE(host.waitForFinished(30000));
    EXPECT_EQ(host.exitCode(), 1);
    const QString err = QString::fromUtf8(host.readAllStandardError()).trimmed();
    EXPECT_TRUE(err.startsWith(QStringLiteral("TovraVPN: cannot load "))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("data/app.so"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QLatin1Char('\n'))) << err.toStdString();
}

TEST(HostTest, NonAsciiArgumentReachesTheApplicationAsUtf8) {
    app();
    Sandbox box;
    QProcess host;
    auto env = box.environment();
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    host.setProcessEnvironment(env);
    const QString route = QStringLiteral("/çalış-обзор");
    host.start(kHost, {QStringLiteral("--route=") + route});
    QByteArray err;
    ASSERT_TRUE(waitForOutput(host, err, "[bootstrap] start route: ")) << err.constData();
    EXPECT_TRUE(err.contains((QStringLiteral("[bootstrap] start route: ") + route).toUtf8()))
        << err.constData();
    ASSERT_TRUE(waitForOutput(host, err, "[host] view started")) << err.constData();
    EXPECT_TRUE(box.debugLog().contains(route)) << box.debugLog().toStdString();
    stop(host);
}

// A process of another user (nobody, 65534) at one local socket. It tells what happened as single
// characters on a pipe. As a listener that behaves like a running instance: 'L' listening, then
// per connection 'C', then 'B' when bytes came (it then hangs up, as an instance does after
// showing its window) or 'Z' when the other side hung up first. As a client that asks for the
// window: 'E' when the connection ended, 'A' when something was answered, 'X' when it could not
// connect, 'T' when nothing happened.
class ForeignPeer {
public:
    static constexpr uid_t kNobody = 65534;

    ~ForeignPeer() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_report >= 0) ::close(m_report);
    }

    // Binds as root, so that any folder will do, then becomes nobody before it listens: the
    // kernel records the listener's user when it starts listening.
    bool listen(const QString& path) {
        return start(path, [](int report, const sockaddr_un& address) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            ::unlink(address.sun_path);
            if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) ::_exit(4);
            becomeNobody();
            if (::listen(fd, 8) != 0) ::_exit(5);
            note(report, 'L');
            for (;;) {
                const int peer = ::accept(fd, nullptr, nullptr);
                if (peer < 0) continue;
                note(report, 'C');
                pollfd wait{peer, POLLIN, 0};
                char buffer[64];
                const ssize_t got = ::poll(&wait, 1, 3000) > 0 ? ::read(peer, buffer, sizeof buffer) : 0;
                note(report, got > 0 ? 'B' : 'Z');
                ::close(peer);
            }
        });
    }

    // Becomes nobody, connects and asks for the window as a second launch does.
    bool ask(const QString& path) {
        return start(path, [](int report, const sockaddr_un& address) {
            becomeNobody();
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                note(report, 'X');
                ::_exit(0);
            }
            // The host may hang up before the request is even written: that, too, is a refusal.
            if (::send(fd, "show\n", 5, MSG_NOSIGNAL) != 5) {
                note(report, 'E');
                ::_exit(0);
            }
            pollfd wait{fd, POLLIN, 0};
            if (::poll(&wait, 1, 5000) <= 0) {
                note(report, 'T');
                ::_exit(0);
            }
            char c = 0;
            note(report, ::read(fd, &c, 1) > 0 ? 'A' : 'E');
            ::_exit(0);
        });
    }

    // What was reported until `until` came, or for `ms` milliseconds.
    QByteArray reports(int ms, char until = 0) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms && (until == 0 || !m_seen.contains(until))) {
            pollfd wait{m_report, POLLIN, 0};
            if (::poll(&wait, 1, 50) <= 0) continue;
            char c = 0;
            if (::read(m_report, &c, 1) != 1) break;
            m_seen += c;
        }
        return m_seen;
    }

private:
    static void becomeNobody() {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(3);
    }
    static void note(int report, char c) {
        if (::write(report, &c, 1) != 1) ::_exit(7);
    }

    bool start(const QString& path, void (*body)(int, const sockaddr_un&)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        if (native.size() >= static_cast<qsizetype>(sizeof address.sun_path)) return false;
        std::memcpy(address.sun_path, native.constData(), static_cast<std::size_t>(native.size()));
        int pipe[2];
        if (::pipe(pipe) != 0) return false;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(pipe[0]);
            body(pipe[1], address);
            ::_exit(0);
        }
        ::close(pipe[1]);
        m_report = pipe[0];
        return m_pid > 0;
    }

    pid_t m_pid = -1;
    int m_report = -1;
    QByteArray m_seen;
};

std::string needsRoot() {
    return ::geteuid() == 0 ? std::string() : std::string("acting as another user needs root");
}

bool waitForFile(const QString& path, int limitMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(path) && clock.elapsed() < limitMs) QThread::msleep(20);
    return QFile::exists(path);
}

// A folder of its own for nobody, as another user's runtime folder would be.
bool makeForeignFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    return ::mkdir(native.constData(), 0700) == 0 &&
           ::chown(native.constData(), ForeignPeer::kNobody, ForeignPeer::kNobody) == 0;
}

TEST(HostTest, SecondLaunchShowsTheFirstAndEnds) {
    app();
    Sandbox box;
    QProcess first;
    first.setProcessEnvironment(box.environment());
    first.start(kHost, {});
    QByteArray err;
    ASSERT_TRUE(waitForOutput(first, err, "[host] view started")) << err.constData();

    QProcess second;
    second.setProcessEnvironment(box.environment());
    second.start(kHost, {});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(second.readAllStandardError().contains("[host] library loaded"));
    EXPECT_TRUE(waitForOutput(first, err, "[host] activated by another launch")) << err.constData();
    EXPECT_EQ(first.state(), QProcess::Running);
    stop(first);
}

// A client of another user that reaches the socket (here the folder is opened up after the
// start, as a careless chmod would) is closed unanswered; a launch of the same user still works.
TEST(HostTest, LaunchOfAnotherUserIsNotAnswered) {
    TOVRA_REQUIRE(needsRoot());
    app();
    Sandbox box;
    QProcess first;
    first.setProcessEnvironment(box.environment());
    first.start(kHost, {});
    QByteArray err;
    ASSERT_TRUE(waitForOutput(first, err, "[host] view started")) << err.constData();
    const QString socket = box.dir.path() + QStringLiteral("/tovravpn.sock");
    ASSERT_TRUE(waitForFile(socket));
    const QByteArray folder = QFile::encodeName(box.dir.path());
    ASSERT_EQ(::chmod(folder.constData(), 0711), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(socket).constData(), 0777), 0);

    ForeignPeer stranger;
    ASSERT_TRUE(stranger.ask(socket));
    EXPECT_EQ(stranger.reports(10000, 'E'), "E");  // reached it, and was hung up on
    EXPECT_TRUE(waitForOutput(first, err, "[host] refused a launch of another user")) << err.constData();
    EXPECT_FALSE(err.contains("[host] activated by another launch")) << err.constData();

    ASSERT_EQ(::chmod(folder.constData(), 0700), 0);
    QProcess second;
    second.setProcessEnvironment(box.environment());
    second.start(kHost, {});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(waitForOutput(first, err, "[host] activated by another launch")) << err.constData();
    EXPECT_EQ(err.count("[host] activated by another launch"), 1) << err.constData();
    stop(first);
}

// A folder or socket of another user is neither obeyed nor used: the launch goes on as the first
// instance, and the stranger's listener hears nothing from it.
TEST(HostTest, FolderOrSocketOfAnotherUserIsNotUsed) {
    TOVRA_REQUIRE(needsRoot());
    app();
    struct Case {
        const char* name;
        // Arranges the folders and the environment; returns where the stranger listens.
        std::function<QString(const QString& root, QProcessEnvironment& env)> arrange;
        bool guarded;         // a second launch still finds the first
        const char* warning;  // on standard error when the guard is off
    };
    const QString own = QStringLiteral("/tmp/tovravpn-%1").arg(::getuid());
    const Case cases[] = {
        {"runtime folder of another user",
         [](const QString& root, QProcessEnvironment& env) {
             const QString foreign = root + QStringLiteral("/foreign");
             EXPECT_TRUE(makeForeignFolder(foreign));
             env.insert(QStringLiteral("XDG_RUNTIME_DIR"), foreign);
             return foreign + QStringLiteral("/tovravpn.sock");
         },
         true, nullptr},
        {"own fallback folder taken by another user",
         [&](const QString& root, QProcessEnvironment& env) {
             env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
             EXPECT_TRUE(makeForeignFolder(root + own));
             return root + own + QStringLiteral("/tovravpn.sock");
         },
         false, "belongs to user 65534"},
        {"link in place of the fallback folder",
         [&](const QString& root, QProcessEnvironment& env) {
             env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
             EXPECT_TRUE(QDir().mkpath(root + QStringLiteral("/elsewhere")));
             EXPECT_TRUE(QFile::link(root + QStringLiteral("/elsewhere"), root + own));
             return root + QStringLiteral("/elsewhere/tovravpn.sock");
         },
         false, "symbolic link"},
        {"socket of another user in our own folder",
         [](const QString& root, QProcessEnvironment&) { return root + QStringLiteral("/tovravpn.sock"); },
         true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        const QString root = box.dir.path();
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/tmp")));
        auto env = box.environment();
        env.insert(QStringLiteral("TMPDIR"), root + QStringLiteral("/tmp"));
        const QString trap = c.arrange(root, env);
        ForeignPeer stranger;
        ASSERT_TRUE(stranger.listen(trap));
        ASSERT_EQ(stranger.reports(5000, 'L'), "L");

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(kHost, {});
        QByteArray err;
        ASSERT_TRUE(waitForOutput(first, err, "[host] view started")) << err.constData();
        EXPECT_EQ(first.state(), QProcess::Running);
        // At most a look at who listens, and a hang-up: never a word.
        const QByteArray heard = stranger.reports(1000);
        EXPECT_FALSE(heard.contains('B')) << heard.constData();
        if (c.warning) {
            EXPECT_TRUE(err.contains("TovraVPN: not checking for another running TovraVPN"))
                << err.constData();
            EXPECT_TRUE(err.contains(c.warning)) << err.constData();
        } else {
            EXPECT_FALSE(err.contains("not checking")) << err.constData();
        }
        if (c.guarded) {
            QProcess second;
            second.setProcessEnvironment(env);
            second.start(kHost, {});
            ASSERT_TRUE(second.waitForFinished(30000));
            EXPECT_EQ(second.exitCode(), 0);
            EXPECT_TRUE(waitForOutput(first, err, "[host] activated by another launch")) << err.constData();
        }
        // Only a socket in our own folder is even knocked on, to learn whose it is.
        const QByteArray all = stranger.reports(200);
        EXPECT_EQ(all.contains('C'), trap == root + QStringLiteral("/tovravpn.sock")) << all.constData();
        stop(first);
    }
}

}  // namespace
