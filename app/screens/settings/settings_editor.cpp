#include "screens/settings/settings_editor.hpp"

#include "shell/app_context.hpp"
#include "shell/guarded.hpp"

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
    : QObject(parent), m_settings(settings) {
    if (!m_settings && AppContext::current()) m_settings = &AppContext::current()->settings();
}

void SettingsEditor::chooseTheme(const QString& value) {
    if (m_settings) runGuarded(m_settings->updateSettings(themeEntry(value)));
}
void SettingsEditor::chooseLanguage(const QString& code) {
    if (m_settings) runGuarded(m_settings->setLanguage(code));
}
void SettingsEditor::setNotifications(bool on) {
    if (m_settings) runGuarded(m_settings->updateSettings(notificationsEntry(on)));
}
void SettingsEditor::setAdBlock(bool on) {
    if (m_settings) runGuarded(m_settings->updateSettings(adBlockEntry(on)));
}

}  // namespace tovra::app
