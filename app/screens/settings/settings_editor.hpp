#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace tovra::app {

class SettingsController;

// The one-entry change each control of the settings screen writes: {"theme": value},
// {"notifications": on}, {"ad_block": on}.
QVariantMap themeEntry(const QString& value);
QVariantMap notificationsEntry(bool on);
QVariantMap adBlockEntry(bool on);

// A section header: capitals by the plain Unicode mapping, no language's rules (Turkish
// "Gizlilik" gives "GIZLILIK").
QString sectionHeader(const QString& title);

// A page of the vendor website in the settings language (English when none is set): the website
// root, the language code, "/" and the page ("privacy-policy", "terms-of-use").
QString websitePageAddress(const QString& websiteRoot, const QString& language, const QString& page);

// What the settings screen calls: hands each change to `SettingsController` without waiting; the
// controller notifies once the value is in place.
class SettingsEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    // Null: the application context's controller.
    explicit SettingsEditor(QObject* parent = nullptr);
    explicit SettingsEditor(SettingsController* settings, QObject* parent = nullptr);

    Q_INVOKABLE void chooseTheme(const QString& value);
    Q_INVOKABLE void chooseLanguage(const QString& code);
    Q_INVOKABLE void setNotifications(bool on);
    Q_INVOKABLE void setAdBlock(bool on);
    // websitePageAddress in the language of the settings now.
    Q_INVOKABLE QString websitePage(const QString& websiteRoot, const QString& page);

private:
    // The given settings, else those of the engine that made this object.
    SettingsController* settings();

    SettingsController* m_settings;
};

// `sectionHeader` for the views.
class SectionText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit SectionText(QObject* parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE QString capitals(const QString& title) const { return sectionHeader(title); }
};

}  // namespace tovra::app
