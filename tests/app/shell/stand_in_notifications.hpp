#pragma once

// A stand-in for the desktop's notification service on a private session bus
// (private_session_bus.hpp): it records every Notify call and answers with ids of its own.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace tovra::test {

// org.freedesktop.Notifications at /org/freedesktop/Notifications, on a connection of its own.
class StandInNotifications : public QDBusVirtualObject {
public:
    static constexpr char kService[] = "org.freedesktop.Notifications";
    static constexpr char kPath[] = "/org/freedesktop/Notifications";

    struct Call {
        QString appName;
        uint replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
        uint id = 0;  // what the stand-in answered
    };

    QStringList capabilities{QStringLiteral("body"), QStringLiteral("icon-static")};  // switch
    std::vector<Call> calls;  // log: every Notify, in order
    int capabilityQueries = 0;

    explicit StandInNotifications(const QString& address)
        : m_bus(QDBusConnection::connectToBus(
              address, QStringLiteral("stand-in-notifications-%1").arg(++counter()))) {}
    ~StandInNotifications() override {
        m_bus.unregisterObject(QString::fromLatin1(kPath));
        m_bus.unregisterService(QString::fromLatin1(kService));
        QDBusConnection::disconnectFromBus(m_bus.name());
    }

    // Takes the service's name on the bus; false when the bus refused.
    bool start() {
        return m_bus.isConnected() && m_bus.registerVirtualObject(QString::fromLatin1(kPath), this) &&
               m_bus.registerService(QString::fromLatin1(kService));
    }

    QString introspect(const QString&) const override {
        return QStringLiteral(R"(<interface name="org.freedesktop.Notifications">
  <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  <method name="Notify"><arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/><arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/></method>
</interface>)");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() != QDBusMessage::MethodCallMessage) return false;
        const QList<QVariant> args = message.arguments();
        if (message.member() == QLatin1String("GetCapabilities")) {
            ++capabilityQueries;
            connection.send(message.createReply(capabilities));
            return true;
        }
        if (message.member() != QLatin1String("Notify") ||
            message.signature() != QLatin1String("susssasa{sv}i")) {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, message.signature()));
            return true;
        }
        Call call;
        call.appName = args[0].toString();
        call.replacesId = args[1].toUInt();
        call.icon = args[2].toString();
        call.summary = args[3].toString();
        call.body = args[4].toString();
        call.actions = qdbus_cast<QStringList>(args[5]);
        call.hints = qdbus_cast<QVariantMap>(args[6]);
        call.expireTimeout = args[7].toInt();
        // A fresh id every time, unlike a real service that keeps the replaced one's: the
        // client's next replaces_id shows that it took the answer, not a number of its own.
        call.id = ++m_lastId;
        calls.push_back(call);
        connection.send(message.createReply(QVariant::fromValue(call.id)));
        return true;
    }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }

    QDBusConnection m_bus;
    uint m_lastId = 40;
};

}  // namespace tovra::test
