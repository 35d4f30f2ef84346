/*
 * Turns each choice on the settings screen into a one-entry map or a language code and starts the
 * controller's update through runGuarded. Every action first asks settings() for the controller
 * and does nothing when there is none. The website address is built from the same controller's
 * current language.
 */
#include "screens/settings/settings_editor.hpp"

#include "base/guarded.hpp"
#include "screens/shared/view_objects.hpp"
#include "settings/settings_controller.hpp"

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

QString websitePageAddress(const QString& websiteRoot, const QString& language, const QString& page) {
    if (websiteRoot.isEmpty()) return {};
    const QString code = language.trimmed();
    // Nothing is put between root and code, so the root must bring its own separator: root R, code
    // " tr " and page "terms-of-use" give "Rtr/terms-of-use".
    return websiteRoot + (code.isEmpty() ? QStringLiteral("en") : code) + QLatin1Char('/') + page;
}

SettingsEditor::SettingsEditor(QObject* parent) : SettingsEditor(nullptr, parent) {}

SettingsEditor::SettingsEditor(SettingsController* settings, QObject* parent)
    : QObject(parent), m_settings(settings) {}

SettingsController* SettingsEditor::settings() {
    // The lookup waits for the first use and its result is kept. Without a view context the
    // pointer stays null, and the next call tries again.
    if (auto* views = viewContextOf(this); !m_settings && views) m_settings = &views->app().settings();
    return m_settings;
}

QString SettingsEditor::websitePage(const QString& websiteRoot, const QString& page) {
    SettingsController* controller = settings();
    // With no controller the language is empty, which leads to the English page.
    return websitePageAddress(websiteRoot, controller ? controller->language() : QString(), page);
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
