/*
 * Drives a QQuickWindow on behalf of the app, holding it through a QPointer that turns null when
 * the window is deleted. Operations on the window go through win(), so after that they throw a
 * PlatformException instead of touching freed memory. Close requests take another path: an event
 * filter installed on the window can swallow them and call a listener. The screen source serves
 * only to centre the window.
 */
#include "platform/platform_exception.hpp"
#include "platform/system_plugins.hpp"
#include "platform/window_placement.hpp"

#include <QEvent>
#include <QPointer>
#include <QQuickWindow>

namespace tovra::app {
namespace {

// Turns a close request into a call of the listener while prevent-close is on.
class CloseFilter final : public QObject {
public:
    bool preventClose = false;
    std::function<void()> listener;

    bool eventFilter(QObject* watched, QEvent* event) override {
        // With prevent-close on, the close is refused even when no listener is set; returning true
        // also keeps the event from the window itself.
        if (event->type() == QEvent::Close && preventClose) {
            event->ignore();
            if (listener) listener();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

class QuickWindowManager final : public WindowManager {
public:
    QuickWindowManager(QQuickWindow& window, std::shared_ptr<ScreenInfo> screens)
        : m_window(&window), m_screens(std::move(screens)) {
        window.installEventFilter(&m_filter);
    }
    ~QuickWindowManager() override {
        // The window may have been deleted first, and a destructor must not throw, so this tests
        // the pointer instead of calling win().
        if (m_window) m_window->removeEventFilter(&m_filter);
    }

    // Checks only that the window still exists: win() throws if not.
    void ensureInitialized() override { win(); }
    void waitUntilReadyToShow() override { win().create(); }
    void setTitleBarStyle(TitleBarStyle style) override {
        win().setFlag(Qt::FramelessWindowHint, style == TitleBarStyle::Hidden);
    }
    bool isFullScreen() const override { return win().windowStates() & Qt::WindowFullScreen; }
    void setFullScreen(bool on) override { setState(Qt::WindowFullScreen, on); }
    bool isMaximized() const override { return win().windowStates() & Qt::WindowMaximized; }
    void unmaximize() override { setState(Qt::WindowMaximized, false); }
    bool isMinimized() const override { return win().windowStates() & Qt::WindowMinimized; }
    void restore() override { setState(Qt::WindowMinimized, false); }
    // Unlike a change of the state flag alone, showMinimized() also makes a hidden window visible.
    void minimize() override { win().showMinimized(); }
    void setSize(QSize size) override { win().resize(size); }
    void center() override {
        if (!m_screens) throw PlatformException("no screen information");
        // The origin is worked out from the size at this moment, so a size set later calls for
        // centring again.
        const auto origin = centredOrigin(m_screens->screens(), m_screens->pointer(), win().size());
        if (!origin) throw PlatformException("no display");
        win().setPosition(*origin);
    }
    void setMinimumSize(QSize size) override { win().setMinimumSize(size); }
    void setMaximumSize(QSize size) override { win().setMaximumSize(size); }
    void setTitle(const QString& title) override { win().setTitle(title); }
    void setPreventClose(bool on) override { m_filter.preventClose = on; }
    bool isPreventClose() const override { return m_filter.preventClose; }
    bool isVisible() const override { return win().isVisible(); }
    void show() override {
        if (isMinimized()) restore();
        win().show();
    }
    void hide() override { win().hide(); }
    void focus() override {
        win().raise();
        win().requestActivate();
    }
    void destroy() override {
        // Later, so that a caller inside one of the window's own events returns first.
        win().deleteLater();
    }
    void setCloseListener(std::function<void()> listener) override {
        m_filter.listener = std::move(listener);
    }

private:
    QQuickWindow& win() const {
        if (!m_window) throw PlatformException("the window is gone");
        return *m_window;
    }
    // Changes one flag and keeps the others: clearing the minimized flag of a window that is also
    // maximized leaves it maximized.
    void setState(Qt::WindowState state, bool on) {
        auto states = win().windowStates();
        states.setFlag(state, on);
        win().setWindowStates(states);
    }

    QPointer<QQuickWindow> m_window;
    std::shared_ptr<ScreenInfo> m_screens;
    CloseFilter m_filter;
};

}  // namespace

std::shared_ptr<WindowManager> makeQuickWindowManager(QQuickWindow& window,
                                                      std::shared_ptr<ScreenInfo> screens) {
    return std::make_shared<QuickWindowManager>(window, std::move(screens));
}

}  // namespace tovra::app
