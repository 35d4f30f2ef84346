#pragma once

// A stand-in for the desktop's settings portal on a private session bus (private_session_bus.hpp):
// an object that answers Read and ReadOne from a table and signals changes.

#include "private_session_bus.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMap>
#include <QStringList>

#include <vector>

namespace tovra::test {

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
