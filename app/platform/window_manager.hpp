#pragma once

#include <QSize>
#include <QString>

#include <functional>

namespace tovra::app {

// The application's main window. Calls may throw PlatformException.
class WindowManager {
public:
    enum class TitleBarStyle { Normal, Hidden };

    virtual ~WindowManager() = default;
    virtual void ensureInitialized() = 0;
    virtual void waitUntilReadyToShow() = 0;
    virtual void setTitleBarStyle(TitleBarStyle style) = 0;
    virtual bool isFullScreen() const = 0;
    virtual void setFullScreen(bool on) = 0;
    virtual bool isMaximized() const = 0;
    virtual void unmaximize() = 0;
    virtual bool isMinimized() const = 0;
    virtual void restore() = 0;
    virtual void minimize() = 0;
    virtual void setSize(QSize size) = 0;
    virtual void center() = 0;  // in the work area of the pointer's display, else the primary one
    virtual void setMinimumSize(QSize size) = 0;
    virtual void setMaximumSize(QSize size) = 0;
    virtual void setTitle(const QString& title) = 0;
    virtual void setPreventClose(bool on) = 0;
    virtual bool isPreventClose() const = 0;
    virtual bool isVisible() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void focus() = 0;
    virtual void destroy() = 0;  // the window goes away; the host then ends the program
    // Called when the user asks to close the window while prevent-close is on.
    virtual void setCloseListener(std::function<void()> listener) = 0;
};

}  // namespace tovra::app
