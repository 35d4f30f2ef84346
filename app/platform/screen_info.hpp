#pragma once

#include <QPoint>
#include <QRect>

#include <functional>
#include <vector>

namespace tovra::app {

// The displays, the pointer and the desktop's request to reduce motion.
class ScreenInfo {
public:
    struct Screen {
        QRect geometry;  // logical pixels, in the virtual desktop
        QRect workArea;  // the part that panels and taskbars leave free
        bool primary = false;
    };

    virtual ~ScreenInfo() = default;
    virtual std::vector<Screen> screens() const = 0;
    virtual QPoint pointer() const = 0;  // logical pixels, in the virtual desktop
    virtual bool reduceMotion() const = 0;
    // Called on the UI thread whenever reduceMotion() may have changed.
    virtual void setReduceMotionListener(std::function<void()> listener) = 0;
};

}  // namespace tovra::app
