// The real TovraVPN program on the offscreen platform: start-up, a missing library, arguments,
// and one program per user session.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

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

}  // namespace
