#pragma once

// A stand-in for the desktop's settings portal on a private session bus: a dbus-daemon of the
// test's own, and an object that answers Read and ReadOne from a table and signals changes.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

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

// org.freedesktop.portal.Settings at /org/freedesktop/portal/desktop, on a connection of its own.
class StandInPortal : public QDBusVirtualObject {
public:
    static constexpr char kPath[] = "/org/freedesktop/portal/desktop";
    static constexpr char kInterface[] = "org.freedesktop.portal.Settings";

    bool withoutReadOne = false;     // switch: an older portal that knows only Read
    bool holdReplies = false;        // switch: keep the answers until release()
    QStringList calls;               // log: "ReadOne group key", in order
    QMap<QString, QVariant> values;  // "group key" → value

    explicit StandInPortal(const QString& address)
        : m_bus(QDBusConnection::connectToBus(address,
                                              QStringLiteral("stand-in-portal-%1").arg(++counter()))) {}
    ~StandInPortal() override {
        m_bus.unregisterObject(QString::fromLatin1(kPath));
        m_bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        QDBusConnection::disconnectFromBus(m_bus.name());
    }

    // Takes the portal's name on the bus; false when the bus refused.
    bool start() {
        return m_bus.isConnected() && m_bus.registerVirtualObject(QString::fromLatin1(kPath), this) &&
               m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

    void set(const QString& group, const QString& key, const QVariant& value) {
        values[group + QLatin1Char(' ') + key] = value;
    }
    // Sets the value and signals the change, as the portal does when the desktop's setting moves.
    void change(const QString& group, const QString& key, const QVariant& value) {
        set(group, key, value);
        QDBusMessage signal = QDBusMessage::createSignal(
            QString::fromLatin1(kPath), QString::fromLatin1(kInterface), QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        m_bus.send(signal);
    }
    // Sends the answers kept while holdReplies was on, with the values they had when asked.
    void release() {
        for (const auto& reply : m_held) m_bus.send(reply);
        m_held.clear();
    }

    QString introspect(const QString&) const override {
        return QStringLiteral(R"(<interface name="org.freedesktop.portal.Settings">
  <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
  <method name="ReadOne"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
  <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
</interface>)");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() != QDBusMessage::MethodCallMessage) return false;
        const QString method = message.member();
        const QList<QVariant> args = message.arguments();
        const QString group = args.value(0).toString();
        const QString key = args.value(1).toString();
        calls << method + QLatin1Char(' ') + group + QLatin1Char(' ') + key;

        QDBusMessage reply;
        const bool known =
            method == QLatin1String("Read") || (method == QLatin1String("ReadOne") && !withoutReadOne);
        const auto value = values.constFind(group + QLatin1Char(' ') + key);
        if (!known) {
            reply = message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("no such method"));
        } else if (value == values.constEnd()) {
            reply = message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                             QStringLiteral("no such setting"));
        } else if (method == QLatin1String("ReadOne")) {
            reply = message.createReply(QVariant::fromValue(QDBusVariant(*value)));
        } else {
            // Read wraps the value in one more variant.
            reply = message.createReply(
                QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(*value)))));
        }
        if (holdReplies) {
            message.setDelayedReply(true);
            m_held.push_back(reply);
        } else {
            connection.send(reply);
        }
        return true;
    }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }

    QDBusConnection m_bus;
    std::vector<QDBusMessage> m_held;
};

}  // namespace tovra::test
