/*
 * Turns the theme setting, the desktop's preferences and the optional screen plug-in into the
 * state that views read. The constructor subscribes to its sources first and then runs both update
 * methods once, so start values and later changes take the same path. Each update recomputes its
 * result from the current inputs and emits only when that result differs.
 */
#include "theme/theme.hpp"

#include "base/engine_objects.hpp"
#include "platform/screen_info.hpp"
#include "settings/settings_controller.hpp"
#include "theme/inter_font.hpp"

#include <QQmlEngine>

#include <algorithm>

namespace tovra::app {

Theme::Theme(SettingsController* settings, std::unique_ptr<DesktopSettings> desktop, ScreenInfo* screen,
             QObject* parent)
    : QObject(parent),
      m_settings(settings),
      m_desktop(std::move(desktop)),
      m_screen(screen),
      m_type(typeScaleFor(ThemeMode::Dark)) {
    ensureInterFont();
    if (m_settings) connect(m_settings, &SettingsController::themeChanged, this, &Theme::updateMode);
    if (m_desktop) {
        connect(m_desktop.get(), &DesktopSettings::colorSchemeChanged, this, &Theme::updateMode);
        if (!m_screen)
            connect(m_desktop.get(), &DesktopSettings::reduceMotionChanged, this, &Theme::updateReduceMotion);
    }
    if (m_screen) {
        // The plug-in keeps one listener and outlives any theme: the listener must not reach a
        // theme that is gone.
        m_screen->setReduceMotionListener([self = QPointer<Theme>(this)] {
            if (self) self->updateReduceMotion();
        });
    }
    updateMode();
    updateReduceMotion();
}

// Nothing is undone by hand: QObject drops the signal connections, and the screen listener finds
// its QPointer cleared.
Theme::~Theme() = default;

QColor Theme::tint(const QColor& color, qreal opacity) const {
    QColor c = color;
    c.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
    return c;
}

Theme* Theme::create(QQmlEngine* engine, QJSEngine*) {
    if (auto* given = providedBy<Theme>(engine)) {
        // A QML engine takes ownership of what create() returns unless told otherwise, and would
        // then delete an object that was provided from outside.
        QJSEngine::setObjectOwnership(given, QJSEngine::CppOwnership);
        return given;
    }
    return new Theme(nullptr, makeDesktopSettings());
}

void Theme::updateMode() {
    const QString setting = m_settings ? m_settings->theme() : QString();
    const auto scheme = m_desktop ? m_desktop->colorScheme() : DesktopSettings::ColorScheme::NoPreference;
    const ThemeMode next = themeModeFor(setting, scheme);
    if (next == m_mode) return;
    m_mode = next;
    m_palette = &paletteFor(next);
    // Mode, palette and fonts are all replaced before the signal, so a slot never reads a mix of
    // two themes.
    m_type = typeScaleFor(next);
    emit modeChanged();
}

void Theme::updateReduceMotion() {
    const bool next = m_screen ? m_screen->reduceMotion() : (m_desktop && m_desktop->reduceMotion());
    if (next == m_reduceMotion) return;
    m_reduceMotion = next;
    emit reduceMotionChanged();
}

}  // namespace tovra::app
