#include "screens/settings/settings_editor.hpp"

#include "base/guarded.hpp"
#include "screens/shared/view_objects.hpp"

namespace tovra::app {

QVariantMap themeEntry(const QString& value) {
    return {{QStringLiteral("theme"), value}};
}
QVariantMap notificationsEntry(bool on) {
    return {{QStringLiteral("notifications"), on}};
}
QVariantMap adBlockEntry(bool on) {
    return {{QStringLiteral("ad_block"), on}};
}

QString sectionHeader(const QString& title) {
    // QString::toUpper is the locale-independent Unicode mapping.
    return title.toUpper();
}

SettingsEditor::SettingsEditor(QObject* parent) : SettingsEditor(nullptr, parent) {}

SettingsEditor::SettingsEditor(SettingsController* settings, QObject* parent)
    : QObject(parent), m_settings(settings) {}

SettingsController* SettingsEditor::settings() {
    if (auto* views = viewContextOf(this); !m_settings && views) m_settings = &views->app().settings();
    return m_settings;
}

void SettingsEditor::chooseTheme(const QString& value) {
    if (auto* controller = settings()) runGuarded(controller->updateSettings(themeEntry(value)));
}
void SettingsEditor::chooseLanguage(const QString& code) {
    if (auto* controller = settings()) runGuarded(controller->setLanguage(code));
}
void SettingsEditor::setNotifications(bool on) {
    if (auto* controller = settings()) runGuarded(controller->updateSettings(notificationsEntry(on)));
}
void SettingsEditor::setAdBlock(bool on) {
    if (auto* controller = settings()) runGuarded(controller->updateSettings(adBlockEntry(on)));
}

}  // namespace tovra::app
