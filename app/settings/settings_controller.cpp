/*
 * Keeps the current settings in memory and moves them between the store and the views. load and
 * updateSettings both copy the members into a Fields value, work on that copy across their awaits
 * and hand it to apply, which writes the members back together and emits the signals. Storage
 * failures end here: they are caught and not passed on to the caller.
 */
#include "settings/settings_controller.hpp"

#include "platform/storage_exception.hpp"

#include <QDebug>

namespace tovra::app {
namespace {

// The match is exact and case-sensitive, so "EN" or "en-US" does not count.
bool isUiLanguage(const QString& code) {
    return code == QLatin1String("tr") || code == QLatin1String("ru") || code == QLatin1String("en");
}

// Looks at the type alone and converts nothing, so the number 1 or the text "true" is refused as a
// boolean.
bool isBoolean(const QVariant& value) {
    return value.typeId() == QMetaType::Bool;
}
bool isText(const QVariant& value) {
    return value.typeId() == QMetaType::QString;
}

}  // namespace

QString appLanguageFor(const QString& code) {
    return isUiLanguage(code) ? code : QString::fromUtf8("en");
}

SettingsController::SettingsController(SettingsStore& store, std::function<QLocale()> systemLocale,
                                       QObject* parent)
    : QObject(parent), m_store(store), m_systemLocale(std::move(systemLocale)) {}

SettingsController::Fields SettingsController::fields() const {
    return Fields{m_language, m_languageExplicit, m_theme, m_notifications, m_adBlock};
}

// Compares before assigning and emits after all members are set, so a slot on any of these signals
// reads a consistent state. The two language members share one signal: going from an "en" taken
// from the system to a chosen "en" still emits languageChanged.
void SettingsController::apply(const Fields& next) {
    const bool language = next.language != m_language || next.languageExplicit != m_languageExplicit;
    const bool theme = next.theme != m_theme;
    const bool notifications = next.notifications != m_notifications;
    const bool adBlock = next.adBlock != m_adBlock;
    m_language = next.language;
    m_languageExplicit = next.languageExplicit;
    m_theme = next.theme;
    m_notifications = next.notifications;
    m_adBlock = next.adBlock;
    if (language) emit languageChanged();
    if (theme) emit themeChanged();
    if (notifications) emit notificationsChanged();
    if (adBlock) emit adBlockChanged();
    emit changed();
}

// Fills next step by step instead of returning a whole, so that load can apply what was read
// before an exception. The reference must outlive the task, which load ensures by awaiting it.
QCoro::Task<void> SettingsController::loadInto(Fields& next) {
    // Comes first so that a store that cannot be opened fails before any field of next is touched.
    co_await m_store.init();
    // Read for completeness; nothing acts on these yet.
    co_await m_store.readOr(QString::fromUtf8("auto_connect"), false);
    co_await m_store.readOr(QString::fromUtf8("kill_switch"), false);
    co_await m_store.readOr(QString::fromUtf8("split_tunneling"), false);

    // Uses get and not readOr, because whether a usable choice is stored also decides
    // languageExplicit. With "de" stored on a Russian system the text is ignored, and the result
    // is "ru" with languageExplicit false.
    const std::optional<QVariant> stored = co_await m_store.get(QString::fromUtf8("language"));
    if (stored && isText(*stored) && isUiLanguage(stored->toString())) {
        next.language = stored->toString();
        next.languageExplicit = true;
    } else {
        // Qt already maps the old codes (iw, in, ji) to their current forms.
        next.language = appLanguageFor(QLocale::languageToCode(m_systemLocale().language()));
        next.languageExplicit = false;
    }
    // readOr returns the fallback's kind, so the conversions here and below do not meet a foreign
    // type. The theme text itself is taken as it is.
    next.theme = (co_await m_store.readOr(QString::fromUtf8("theme"), QString::fromUtf8("dark"))).toString();
    next.notifications = (co_await m_store.readOr(QString::fromUtf8("notifications"), true)).toBool();
    co_await m_store.readOr(QString::fromUtf8("biometric_auth"), false);
    next.adBlock = (co_await m_store.readOr(QString::fromUtf8("ad_block"), true)).toBool();
}

QCoro::Task<void> SettingsController::load() {
    Fields next = fields();
    try {
        co_await loadInto(next);
    } catch (const std::exception& e) {
        // The steps read so far still count; the rest keep their values.
        qWarning().noquote() << "[settings] load failed:" << e.what();
    }
    apply(next);
}

// The map is taken by value so that the coroutine owns it while the loop runs across awaits. Each
// entry is stored on its own, so a failed write does not stop the ones after it.
QCoro::Task<void> SettingsController::updateSettings(QVariantMap values) {
    Fields next = fields();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString& name = it.key();
        const QVariant& value = it.value();
        bool ok = true;
        // These four have no field in this class, so they are only checked for type and stored.
        if (name == QLatin1String("auto_connect") || name == QLatin1String("kill_switch") ||
            name == QLatin1String("split_tunneling") || name == QLatin1String("biometric_auth")) {
            ok = isBoolean(value);
        } else if (name == QLatin1String("language")) {
            ok = isText(value);
            if (ok) {
                next.language = value.toString();
                next.languageExplicit = true;
            }
        } else if (name == QLatin1String("theme")) {
            ok = isText(value);
            if (ok) next.theme = value.toString();
        } else if (name == QLatin1String("notifications")) {
            ok = isBoolean(value);
            if (ok) next.notifications = value.toBool();
        } else if (name == QLatin1String("ad_block")) {
            ok = isBoolean(value);
            if (ok) next.adBlock = value.toBool();
        }
        if (!ok) continue;
        try {
            co_await m_store.set(name, value);
        } catch (const std::exception&) {
            // The field keeps the new value in memory; the next start reads the old one.
        }
    }
    apply(next);
}

// Goes through updateSettings so that a single choice is stored, marked as explicit and announced
// like any other change.
QCoro::Task<void> SettingsController::setLanguage(QString code) {
    // Built outside the braces: g++ 12 cannot keep an initializer list in a coroutine frame.
    QVariantMap values;
    values.insert(QString::fromUtf8("language"), code);
    co_await updateSettings(std::move(values));
}

// The store's readOr covers a missing value or one of another kind; the catch adds storage
// failures. fallback is passed on as a copy and not moved, since the catch still needs it.
QCoro::Task<QVariant> SettingsController::readOr(QString name, QVariant fallback) {
    try {
        co_return co_await m_store.readOr(name, fallback);
    } catch (const std::exception&) {
        co_return fallback;
    }
}

}  // namespace tovra::app
