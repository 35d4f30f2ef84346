#pragma once

#include "settings/settings_store.hpp"

#include <QCoro/QCoroTask>
#include <QLocale>
#include <QObject>
#include <QVariantMap>

#include <functional>

namespace tovra::app {

// The settings the views show and change. Reached from QML as a singleton; every field has its
// own change signal, and changed() follows every load or update once.
class SettingsController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    Q_PROPERTY(bool languageExplicit READ languageExplicit NOTIFY languageChanged)
    Q_PROPERTY(QString theme READ theme NOTIFY themeChanged)
    Q_PROPERTY(bool notifications READ notifications NOTIFY notificationsChanged)
    Q_PROPERTY(bool adBlock READ adBlock NOTIFY adBlockChanged)

public:
    // systemLocale: the system's primary locale, asked at load (a parameter so tests can pick one).
    explicit SettingsController(SettingsStore& store,
                                std::function<QLocale()> systemLocale = &QLocale::system,
                                QObject* parent = nullptr);

    QString language() const { return m_language; }
    bool languageExplicit() const { return m_languageExplicit; }
    QString theme() const { return m_theme; }
    bool notifications() const { return m_notifications; }
    bool adBlock() const { return m_adBlock; }

    // Fills the fields from the store; never throws: on a store failure the fields keep what they
    // have and listeners are notified all the same.
    QCoro::Task<void> load();
    // Applies and stores each entry; an entry of the wrong type is skipped; notifies once.
    QCoro::Task<void> updateSettings(QVariantMap values);
    QCoro::Task<void> setLanguage(QString code);
    // The stored value when it has the type of fallback, else fallback; never throws.
    QCoro::Task<QVariant> readOr(QString name, QVariant fallback);

signals:
    void languageChanged();
    void themeChanged();
    void notificationsChanged();
    void adBlockChanged();
    void changed();

private:
    struct Fields {
        QString language = QStringLiteral("en");
        bool languageExplicit = false;
        QString theme = QStringLiteral("dark");
        bool notifications = true;
        bool adBlock = true;
    };
    Fields fields() const;
    void apply(const Fields& next);  // sets the fields and emits the signals of those that changed
    QCoro::Task<void> loadInto(Fields& next);

    SettingsStore& m_store;
    std::function<QLocale()> m_systemLocale;
    QString m_language = QStringLiteral("en");
    bool m_languageExplicit = false;
    QString m_theme = QStringLiteral("dark");
    bool m_notifications = true;
    bool m_adBlock = true;
};

// The UI language for a language code: "tr", "ru" and "en" stay, everything else is "en".
QString appLanguageFor(const QString& code);

}  // namespace tovra::app
