// The program's notifications through the freedesktop notification service on the session bus.
#include "platform/desktop_notifier.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <cstddef>
#include <deque>
#include <utility>

namespace tovra::app {
namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kInterface[] = "org.freedesktop.Notifications";
// Bounds how long an answer is waited for at all; nothing waits on the UI thread.
constexpr int kReplyTimeoutMs = 5000;
constexpr int kDefaultExpiry = -1;  // the desktop decides how long a notification stays
constexpr std::size_t kMaxWaiting = 8;

// A desktop that reads markup in the body would take "<" and "&" of a server's name as markup.
QString markupEscaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else
            out += c;
    }
    return out;
}

// One call on the bus at a time: a notification asked for while the previous call is under way
// waits for that call's id, so it replaces the previous notification instead of standing beside
// it. Waiting notifications go out in order; past a few, the oldest waiting one is dropped.
class FreedesktopNotifier final : public QObject, public DesktopNotifier {
public:
    FreedesktopNotifier(NotifierIdentity identity, std::function<void(const QString&)> failed)
        : m_identity(std::move(identity)),
          m_failed(std::move(failed)),
          m_bus(QDBusConnection::sessionBus()) {}

    void show(const QString& summary, const QString& body) override {
        m_waiting.push_back(Texts{summary, body});
        if (m_waiting.size() > kMaxWaiting) m_waiting.pop_front();
        pump();
    }

private:
    struct Texts {
        QString summary;
        QString body;
    };

    void pump() {
        if (m_busy || m_waiting.empty()) return;
        if (!m_bus.isConnected()) {
            m_waiting.clear();
            fail(QStringLiteral("no session bus"));
            return;
        }
        // Whether the body is read as markup decides how it is written; asked once per service.
        if (!m_capabilitiesKnown) {
            askCapabilities();
        } else {
            const Texts next = m_waiting.front();
            m_waiting.pop_front();
            send(next);
        }
    }

    QDBusMessage call(const char* method) const {
        return QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                              QString::fromLatin1(kInterface), QString::fromLatin1(method));
    }

    template <typename Handler>
    void await(const QDBusMessage& message, Handler handler) {
        m_busy = true;
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, kReplyTimeoutMs), this);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
                         [this, handler](QDBusPendingCallWatcher* w) {
                             w->deleteLater();
                             m_busy = false;
                             handler(*w);
                             pump();
                         });
    }

    void askCapabilities() {
        await(call("GetCapabilities"), [this](QDBusPendingCallWatcher& w) {
            const QDBusPendingReply<QStringList> reply = w;
            if (reply.isError()) {
                fail(reply.error().message());
                // No service: the notification this asked for would fail the same way. The next
                // one asks again, so a service that has started since is found.
                if (!m_waiting.empty()) m_waiting.pop_front();
                return;
            }
            m_capabilitiesKnown = true;
            m_markup = reply.value().contains(QStringLiteral("body-markup"));
        });
    }

    void send(const Texts& texts) {
        QVariantMap hints;
        if (!m_identity.desktopEntry.isEmpty())
            hints.insert(QStringLiteral("desktop-entry"), m_identity.desktopEntry);
        QDBusMessage notify = call("Notify");
        notify << m_identity.appName << m_lastId << m_identity.icon << texts.summary
               << (m_markup ? markupEscaped(texts.body) : texts.body) << QStringList() << hints
               << kDefaultExpiry;
        await(notify, [this](QDBusPendingCallWatcher& w) {
            const QDBusPendingReply<uint> reply = w;
            if (reply.isError()) {
                // A service that went away may come back as another one, with other capabilities.
                m_capabilitiesKnown = false;
                fail(reply.error().message());
                return;
            }
            m_lastId = reply.value();
            m_reported = false;
        });
    }

    void fail(const QString& why) {
        if (m_reported) return;
        m_reported = true;
        if (m_failed) m_failed(why);
    }

    const NotifierIdentity m_identity;
    const std::function<void(const QString&)> m_failed;
    QDBusConnection m_bus;
    std::deque<Texts> m_waiting;
    bool m_busy = false;
    bool m_capabilitiesKnown = false;
    bool m_markup = false;
    bool m_reported = false;  // a failure was told and nothing has been shown since
    uint m_lastId = 0;        // the service's id of our previous notification; 0: none
};

}  // namespace

std::unique_ptr<DesktopNotifier> makeDesktopNotifier(NotifierIdentity identity,
                                                     std::function<void(const QString&)> failed) {
    return std::make_unique<FreedesktopNotifier>(std::move(identity), std::move(failed));
}

}  // namespace tovra::app
