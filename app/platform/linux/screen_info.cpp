/*
 * Answers questions about screens, pointer and reduced motion from Qt and the desktop settings,
 * and passes a change of the motion setting on to one listener.
 */
#include "platform/desktop_settings.hpp"
#include "platform/system_plugins.hpp"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace tovra::app {
namespace {

class QtScreenInfo final : public ScreenInfo {
public:
    QtScreenInfo() : m_desktop(makeDesktopSettings()) {
        // The settings object is both sender and receiver, so the connection ends with it. The
        // lambda reads m_listener at each signal, so a listener set or replaced later takes effect
        // without reconnecting.
        QObject::connect(m_desktop.get(), &DesktopSettings::reduceMotionChanged, m_desktop.get(), [this] {
            if (m_listener) m_listener();
        });
    }

    std::vector<Screen> screens() const override {
        std::vector<Screen> out;
        const QScreen* primary = QGuiApplication::primaryScreen();
        for (const QScreen* s : QGuiApplication::screens())
            out.push_back({s->geometry(), s->availableGeometry(), s == primary});
        return out;
    }
    QPoint pointer() const override { return QCursor::pos(); }
    bool reduceMotion() const override { return m_desktop->reduceMotion(); }
    void setReduceMotionListener(std::function<void()> listener) override {
        m_listener = std::move(listener);
    }

private:
    std::unique_ptr<DesktopSettings> m_desktop;
    std::function<void()> m_listener;
};

}  // namespace

std::shared_ptr<ScreenInfo> makeSystemScreenInfo() {
    return std::make_shared<QtScreenInfo>();
}

}  // namespace tovra::app
