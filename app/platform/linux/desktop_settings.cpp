// The desktop's appearance settings from the freedesktop settings portal on the session bus.
#include "platform/desktop_settings.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QSet>

#include <optional>

namespace tovra::app {
namespace {

constexpr char kService[] = "org.freedesktop.portal.Desktop";
constexpr char kPath[] = "/org/freedesktop/portal/desktop";
constexpr char kInterface[] = "org.freedesktop.portal.Settings";
constexpr char kAppearance[] = "org.freedesktop.appearance";
constexpr char kColorScheme[] = "color-scheme";
constexpr char kGnomeInterface[] = "org.gnome.desktop.interface";
constexpr char kAnimations[] = "enable-animations";
// The portal answers in milliseconds; a bus that starts it on demand may take longer, but the
// calls are asynchronous, so this only bounds how long a reply is waited for at all.
constexpr int kReplyTimeoutMs = 5000;

// Values arrive as variants; the older Read method wraps them once more.
QVariant unwrap(QVariant value) {
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

std::optional<qlonglong> integerOf(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::UChar:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return value.toLongLong();
        default:
            return std::nullopt;
    }
}

class PortalDesktopSettings final : public DesktopSettings {
    Q_OBJECT
public:
    explicit PortalDesktopSettings(QObject* parent)
        : DesktopSettings(parent),
          m_forceReduceMotion(qEnvironmentVariable("TOVRA_REDUCE_MOTION") == QLatin1String("1")),
          m_bus(QDBusConnection::sessionBus()) {
        if (!m_bus.isConnected()) return;
        // The slot's parameter types are looked up by name when the signal is connected; until
        // something else in the process has named QDBusVariant, the change signal would be
        // received and silently never delivered.
        qRegisterMetaType<QDBusVariant>();
        // Listen first, so that no change between the read and its reply is missed.
        m_bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                      QString::fromLatin1(kInterface), QStringLiteral("SettingChanged"), this,
                      SLOT(onSettingChanged(QString, QString, QDBusVariant)));
        read(QString::fromLatin1(kAppearance), QString::fromLatin1(kColorScheme));
        read(QString::fromLatin1(kGnomeInterface), QString::fromLatin1(kAnimations));
    }

    ColorScheme colorScheme() const override { return m_scheme; }
    bool reduceMotion() const override { return m_forceReduceMotion || !m_animations; }

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
        m_live.insert(group + QLatin1Char('\n') + key);
        apply(group, key, unwrap(value.variant()));
    }

private:
    // ReadOne (portal version 2) first; a portal without it is asked with Read.
    void read(const QString& group, const QString& key, bool legacy = false) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
            legacy ? QStringLiteral("Read") : QStringLiteral("ReadOne"));
        call << group << key;
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kReplyTimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, group, key, legacy](QDBusPendingCallWatcher* w) {
                    w->deleteLater();
                    const QDBusPendingReply<QDBusVariant> reply = *w;
                    if (reply.isError()) {
                        if (!legacy && reply.error().type() == QDBusError::UnknownMethod)
                            read(group, key, true);
                        return;  // no portal, no such setting, or no answer: the defaults stand
                    }
                    // A change signalled meanwhile is newer than this answer.
                    if (m_live.contains(group + QLatin1Char('\n') + key)) return;
                    apply(group, key, unwrap(reply.argumentAt(0)));
                });
    }

    void apply(const QString& group, const QString& key, const QVariant& value) {
        if (group == QLatin1String(kAppearance) && key == QLatin1String(kColorScheme)) {
            const auto n = integerOf(value);
            if (!n) return;
            const ColorScheme next = *n == 1   ? ColorScheme::Dark
                                     : *n == 2 ? ColorScheme::Light
                                               : ColorScheme::NoPreference;
            if (next == m_scheme) return;
            m_scheme = next;
            emit colorSchemeChanged();
        } else if (group == QLatin1String(kGnomeInterface) && key == QLatin1String(kAnimations)) {
            if (value.typeId() != QMetaType::Bool) return;
            const bool before = reduceMotion();
            m_animations = value.toBool();
            if (reduceMotion() != before) emit reduceMotionChanged();
        }
    }

    const bool m_forceReduceMotion;
    QDBusConnection m_bus;
    ColorScheme m_scheme = ColorScheme::NoPreference;
    bool m_animations = true;
    QSet<QString> m_live;  // settings whose value came from a change signal
};

}  // namespace

std::unique_ptr<DesktopSettings> makeDesktopSettings(QObject* parent) {
    return std::make_unique<PortalDesktopSettings>(parent);
}

}  // namespace tovra::app

#include "desktop_settings.moc"
