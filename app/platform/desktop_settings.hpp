#pragma once

#include <QObject>

#include <memory>

namespace tovra::app {

// What the desktop says about appearance: the light or dark preference and whether to reduce
// motion. Followed live; the signals fire on the UI thread when a value changes.
class DesktopSettings : public QObject {
    Q_OBJECT
public:
    enum class ColorScheme { NoPreference, Dark, Light };

    using QObject::QObject;
    virtual ColorScheme colorScheme() const = 0;
    virtual bool reduceMotion() const = 0;

signals:
    void colorSchemeChanged();
    void reduceMotionChanged();
};

// The desktop's own settings (on Linux: the settings portal on the session bus, with
// TOVRA_REDUCE_MOTION=1 forcing reduced motion). Never throws: without an answer the scheme is
// NoPreference and motion is not reduced.
std::unique_ptr<DesktopSettings> makeDesktopSettings(QObject* parent = nullptr);

}  // namespace tovra::app
