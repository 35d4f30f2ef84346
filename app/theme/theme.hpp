/*
 * Gives QML one object from which views read colours, fonts and the reduced-motion flag. The
 * getters hold no logic of their own: they read either the current palette, the current type scale
 * or fixed brand constants. A change of mode swaps palette and type scale together and announces
 * it with a single signal, on which bindings read their values again. Reduced motion runs
 * separately, with its own signal, and does not touch the colours. The inputs are optional, so a
 * theme can also exist with no settings, desktop or screen object at all.
 */
#pragma once

#include "platform/desktop_settings.hpp"
#include "theme/app_colors.hpp"
#include "theme/theme_mode.hpp"
#include "theme/theme_palette.hpp"
#include "theme/type_scale.hpp"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>

#include <memory>

// The engine types appear here only as pointers in create(), so their names are enough and users
// of this header need not include the QML engine.
class QJSEngine;
class QQmlEngine;

namespace tovra::app {

// Held by pointer only; the source file includes the full types before it calls them.
class ScreenInfo;
class SettingsController;

// The look of every view: the palette, the type scale and whether to reduce motion. The mode
// follows the theme setting and, for "system", the desktop's colour-scheme preference, both live.
// Every colour and font notifies through modeChanged, since they all change together.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY modeChanged)
    // The theme settings offered, each {value, iconName, label} (themeChoices).
    Q_PROPERTY(QVariantList choices READ choices CONSTANT)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(tovra::app::AppColors colors READ colors NOTIFY modeChanged)
    Q_PROPERTY(QColor background READ background NOTIFY modeChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY modeChanged)
    Q_PROPERTY(QColor onAccent READ onAccent NOTIFY modeChanged)
    Q_PROPERTY(QColor textButton READ textButton NOTIFY modeChanged)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY modeChanged)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY modeChanged)
    Q_PROPERTY(QColor error READ error NOTIFY modeChanged)
    Q_PROPERTY(QColor warning READ warning NOTIFY modeChanged)
    Q_PROPERTY(QColor success READ success NOTIFY modeChanged)
    Q_PROPERTY(QColor scrim READ scrim NOTIFY modeChanged)
    Q_PROPERTY(QColor inputFill READ inputFill NOTIFY modeChanged)
    Q_PROPERTY(QColor inputLabel READ inputLabel NOTIFY modeChanged)
    Q_PROPERTY(QColor hint READ hint NOTIFY modeChanged)
    Q_PROPERTY(QColor fieldIcon READ fieldIcon NOTIFY modeChanged)
    Q_PROPERTY(QColor switchOffThumb READ switchOffThumb NOTIFY modeChanged)
    Q_PROPERTY(QColor switchOffTrack READ switchOffTrack NOTIFY modeChanged)
    Q_PROPERTY(QColor switchOnThumb READ switchOnThumb NOTIFY modeChanged)
    Q_PROPERTY(QColor switchOnTrack READ switchOnTrack NOTIFY modeChanged)
    Q_PROPERTY(QColor snackBackground READ snackBackground NOTIFY modeChanged)
    Q_PROPERTY(QColor snackText READ snackText NOTIFY modeChanged)
    Q_PROPERTY(QColor tabBarBackground READ tabBarBackground NOTIFY modeChanged)
    Q_PROPERTY(QColor tabSelected READ tabSelected NOTIFY modeChanged)
    Q_PROPERTY(QColor tabOther READ tabOther NOTIFY modeChanged)
    Q_PROPERTY(QColor violet READ violet CONSTANT)
    Q_PROPERTY(QColor purple READ purple CONSTANT)
    Q_PROPERTY(QColor lavender READ lavender CONSTANT)
    Q_PROPERTY(QColor pink READ pink CONSTANT)
    Q_PROPERTY(QColor appBarStart READ appBarStart CONSTANT)
    Q_PROPERTY(QColor appBarMiddle READ appBarMiddle CONSTANT)
    Q_PROPERTY(QColor appBarEnd READ appBarEnd CONSTANT)
    Q_PROPERTY(QColor appBarForeground READ appBarForeground CONSTANT)
    Q_PROPERTY(QFont displayLarge READ displayLarge NOTIFY modeChanged)
    Q_PROPERTY(QFont displayMedium READ displayMedium NOTIFY modeChanged)
    Q_PROPERTY(QFont headlineLarge READ headlineLarge NOTIFY modeChanged)
    Q_PROPERTY(QFont headline READ headline NOTIFY modeChanged)
    Q_PROPERTY(QFont titleLarge READ titleLarge NOTIFY modeChanged)
    Q_PROPERTY(QFont title READ title NOTIFY modeChanged)
    Q_PROPERTY(QFont titleSmall READ titleSmall NOTIFY modeChanged)
    Q_PROPERTY(QFont bodyLarge READ bodyLarge NOTIFY modeChanged)
    Q_PROPERTY(QFont body READ body NOTIFY modeChanged)
    Q_PROPERTY(QFont bodySmall READ bodySmall NOTIFY modeChanged)
    Q_PROPERTY(QFont label READ label NOTIFY modeChanged)
    Q_PROPERTY(QFont appBarTitle READ appBarTitle NOTIFY modeChanged)
    Q_PROPERTY(QFont buttonText READ buttonText NOTIFY modeChanged)
    Q_PROPERTY(QFont textButtonText READ textButtonText NOTIFY modeChanged)
    Q_PROPERTY(QFont fieldText READ fieldText NOTIFY modeChanged)
    Q_PROPERTY(QFont fieldLabel READ fieldLabel NOTIFY modeChanged)
    Q_PROPERTY(QFont itemTitle READ itemTitle NOTIFY modeChanged)
    Q_PROPERTY(QFont detail READ detail NOTIFY modeChanged)
    Q_PROPERTY(QFont smallLabel READ smallLabel NOTIFY modeChanged)
    Q_PROPERTY(QFont sectionHeader READ sectionHeader NOTIFY modeChanged)
    Q_PROPERTY(QFont planName READ planName NOTIFY modeChanged)
    Q_PROPERTY(QFont tabLabel READ tabLabel NOTIFY modeChanged)
    Q_PROPERTY(QFont tabLabelSelected READ tabLabelSelected NOTIFY modeChanged)
    Q_PROPERTY(QColor bodyColor READ bodyColor NOTIFY modeChanged)
    Q_PROPERTY(QColor bodySmallColor READ bodySmallColor NOTIFY modeChanged)

public:
    // settings: the theme setting (none: dark). desktop: the desktop's colour scheme (none: no
    // preference), and its reduce-motion request unless a screen-info plug-in is given, which then
    // decides whether motion is reduced.
    Theme(SettingsController* settings, std::unique_ptr<DesktopSettings> desktop,
          ScreenInfo* screen = nullptr, QObject* parent = nullptr);
    ~Theme() override;

    // The singleton of a QML engine, wired to the application context and the host's plug-ins.
    static Theme* create(QQmlEngine* engine, QJSEngine* js);

    // For C++ callers: it has no property, so QML sees only the derived `dark`.
    ThemeMode mode() const { return m_mode; }
    // Builds a new list on each read. The entries depend on neither mode nor setting, which is why
    // the property can be CONSTANT.
    static QVariantList choices() { return themeChoices(); }
    bool dark() const { return m_mode == ThemeMode::Dark; }
    bool reduceMotion() const { return m_reduceMotion; }
    QString fontFamily() const { return QString::fromLatin1(kFontFamily); }
    // This and the palette getters below dereference without a null check, because m_palette
    // starts at the dark palette and is only ever set to the address of another one. The colours
    // are copied out, so a copy kept in C++ still has the old theme's values after a switch.
    AppColors colors() const { return m_palette->colors; }
    QColor background() const { return m_palette->background; }
    QColor accent() const { return m_palette->accent; }
    QColor onAccent() const { return m_palette->onAccent; }
    QColor textButton() const { return m_palette->textButton; }
    QColor secondary() const { return m_palette->secondary; }
    QColor tertiary() const { return m_palette->tertiary; }
    QColor error() const { return m_palette->error; }
    QColor warning() const { return m_palette->warning; }
    QColor success() const { return m_palette->success; }
    QColor scrim() const { return m_palette->scrim; }
    QColor inputFill() const { return m_palette->inputFill; }
    QColor inputLabel() const { return m_palette->inputLabel; }
    QColor hint() const { return m_palette->hint; }
    QColor fieldIcon() const { return m_palette->fieldIcon; }
    QColor switchOffThumb() const { return m_palette->switchOffThumb; }
    QColor switchOffTrack() const { return m_palette->switchOffTrack; }
    QColor switchOnThumb() const { return m_palette->switchOnThumb; }
    // The one palette colour that is not opaque: violet at 0.28 in the dark theme and 0.35 in the
    // light one, so what lies beneath it shows through.
    QColor switchOnTrack() const { return m_palette->switchOnTrack; }
    QColor snackBackground() const { return m_palette->snackBackground; }
    QColor snackText() const { return m_palette->snackText; }
    QColor tabBarBackground() const { return m_palette->tabBarBackground; }
    QColor tabSelected() const { return m_palette->tabSelected; }
    QColor tabOther() const { return m_palette->tabOther; }
    // The brand and app bar colours come from constants instead of the palette, so their
    // properties have no notify signal. If one of them is ever made to differ by theme, its
    // property needs modeChanged too, or bindings keep the colour they read first.
    QColor violet() const { return QColor::fromRgb(kViolet); }
    QColor purple() const { return QColor::fromRgb(kPurple); }
    QColor lavender() const { return QColor::fromRgb(kLavender); }
    QColor pink() const { return QColor::fromRgb(kPink); }
    QColor appBarStart() const { return QColor::fromRgb(kAppBarStart); }
    QColor appBarMiddle() const { return QColor::fromRgb(kAppBarMiddle); }
    QColor appBarEnd() const { return QColor::fromRgb(kAppBarEnd); }
    QColor appBarForeground() const { return QColor::fromRgb(kAppBarForeground); }
    // The fonts are returned by value, which is cheap because QFont shares its data implicitly.
    // Even those that are equal in both themes notify through modeChanged, since the whole scale
    // is replaced at once.
    QFont displayLarge() const { return m_type.displayLarge; }
    QFont displayMedium() const { return m_type.displayMedium; }
    QFont headlineLarge() const { return m_type.headlineLarge; }
    QFont headline() const { return m_type.headline; }
    QFont titleLarge() const { return m_type.titleLarge; }
    QFont title() const { return m_type.title; }
    QFont titleSmall() const { return m_type.titleSmall; }
    QFont bodyLarge() const { return m_type.bodyLarge; }
    QFont body() const { return m_type.body; }
    QFont bodySmall() const { return m_type.bodySmall; }
    QFont label() const { return m_type.label; }
    QFont appBarTitle() const { return m_type.appBarTitle; }
    QFont buttonText() const { return m_type.buttonText; }
    QFont textButtonText() const { return m_type.textButtonText; }
    QFont fieldText() const { return m_type.fieldText; }
    QFont fieldLabel() const { return m_type.fieldLabel; }
    QFont itemTitle() const { return m_type.itemTitle; }
    QFont detail() const { return m_type.detail; }
    QFont smallLabel() const { return m_type.smallLabel; }
    QFont sectionHeader() const { return m_type.sectionHeader; }
    QFont planName() const { return m_type.planName; }
    // The tab labels change size with the mode: 11 pixels in the dark theme, but 12 for a plain
    // and 14 for a selected tab in the light one. A tab bar layout has to allow for that.
    QFont tabLabel() const { return m_type.tabLabel; }
    QFont tabLabelSelected() const { return m_type.tabLabelSelected; }
    // These two come from the type scale, not the palette. In the dark theme they equal
    // textSecondary and textMuted, in the light theme they do not, so the roles cannot stand in
    // for each other.
    QColor bodyColor() const { return m_type.bodyColor; }
    QColor bodySmallColor() const { return m_type.bodySmallColor; }

    // `color` at the given opacity (0 to 1), whatever its own alpha: the tints, glows and veils
    // that views lay over a role.
    Q_INVOKABLE QColor tint(const QColor& color, qreal opacity) const;

signals:
    // Emitted once per switch, after mode, palette and type scale are all in place.
    void modeChanged();
    void reduceMotionChanged();

private:
    // Reads setting and desktop scheme afresh, so it does not matter which of the two changed.
    // With the setting on "light", for instance, a change of the desktop's scheme ends here
    // without a signal.
    void updateMode();
    // Asks the screen plug-in if there is one and the desktop otherwise; with neither, motion is
    // not reduced.
    void updateReduceMotion();

    // Becomes null if the controller is deleted first; the next updateMode() then works without a
    // setting and resolves to dark.
    QPointer<SettingsController> m_settings;
    // Owned, and may be null. Its signals lead back into this object.
    std::unique_ptr<DesktopSettings> m_desktop;
    // Not owned and not guarded, so it has to stay valid for as long as updateReduceMotion() can
    // run.
    ScreenInfo* m_screen = nullptr;
    // Must agree with the initial m_palette and with the type scale the constructor builds:
    // updateMode() returns early when the resolved mode equals this one, so a mismatch would stay
    // until the next switch.
    ThemeMode m_mode = ThemeMode::Dark;
    // Points at one of two palettes that live until the process ends, so it is never deleted and
    // does not dangle.
    const ThemePalette* m_palette = &paletteFor(ThemeMode::Dark);
    // Held by value and replaced as a whole on a mode change, so the fonts go away with the theme.
    TypeScale m_type;
    // Starts at false, so the constructor's first update signals only if motion is to be reduced.
    bool m_reduceMotion = false;
};

}  // namespace tovra::app
