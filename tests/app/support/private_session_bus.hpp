#pragma once

// A dbus-daemon of the test's own, so that tests of what the program says on the session bus
// (settings portal, notifications, tray) never reach the desktop of whoever runs them.

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace tovra::test {

// A dbus-daemon that knows no services of its own (nothing is started on demand), reached through
// DBUS_SESSION_BUS_ADDRESS. Must start before the process first asks for the session bus.
class PrivateSessionBus {
public:
    // Empty when the bus could not be started; why() then says why.
    static QString address() {
        static PrivateSessionBus bus;
        return bus.m_address;
    }
    static QString why() { return whyNot(); }

private:
    PrivateSessionBus() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            whyNot() = QStringLiteral("dbus-daemon not found (Debian package dbus)");
            return;
        }
        static QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) {
            whyNot() = QStringLiteral("cannot write the bus configuration");
            return;
        }
        file.write(
            QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                .arg(dir.path())
                .toUtf8());
        file.close();
        QProcess*& process = daemonProcess();
        process = new QProcess;
        // The daemon ends with the test program, however that ends.
        const pid_t parent = getpid();
        process->setChildProcessModifier([parent] {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(1);
        });
        process->start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                QStringLiteral("--print-address=1")});
        if (!process->waitForStarted(5000) || !waitForLine(*process)) {
            whyNot() = QStringLiteral("dbus-daemon did not start: ") + process->errorString() +
                       QString::fromUtf8(process->readAllStandardError());
            stopDaemon();
            return;
        }
        m_address = QString::fromUtf8(process->readLine()).trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    }

    static bool waitForLine(QProcess& process) {
        while (!process.canReadLine())
            if (!process.waitForReadyRead(5000)) return false;
        return true;
    }
    static QProcess*& daemonProcess() {
        static QProcess* process = nullptr;
        return process;
    }
    static QString& whyNot() {
        static QString reason;
        return reason;
    }
    static void stopDaemon() {
        QProcess*& process = daemonProcess();
        if (!process) return;
        process->kill();
        process->waitForFinished(5000);
        delete process;
        process = nullptr;
    }

    QString m_address;
};

}  // namespace tovra::test
