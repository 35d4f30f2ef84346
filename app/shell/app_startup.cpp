#include "shell/app_startup.hpp"

#include "shell/app_context.hpp"
#include "shell/guarded.hpp"

#include <QQuickWindow>

namespace tovra::app {
namespace {

std::chrono::milliseconds g_splash{1500};

}  // namespace

void AppStartup::setSplashDuration(std::chrono::milliseconds duration) {
    g_splash = duration;
}
std::chrono::milliseconds AppStartup::splashDuration() {
    return g_splash;
}

AppStartup::AppStartup(QQuickItem* parent) : QQuickItem(parent) {
    m_splash.setSingleShot(true);
    m_splash.setInterval(g_splash);
    connect(&m_splash, &QTimer::timeout, this, [this] {
        m_splashElapsed = true;
        emit splashElapsedChanged();
        ++m_refreshTick;
        emit refreshTickChanged();
    });
    connect(this, &QQuickItem::windowChanged, this, &AppStartup::watchWindow);
}

void AppStartup::componentComplete() {
    QQuickItem::componentComplete();
    m_splash.start();
    watchWindow(window());
}

void AppStartup::watchWindow(QQuickWindow* w) {
    if (m_firstFrame || !w || m_frame) return;
    m_frame = connect(w, &QQuickWindow::frameSwapped, this, &AppStartup::onFirstFrame, Qt::QueuedConnection);
    w->update();
}

void AppStartup::onFirstFrame() {
    if (m_firstFrame) return;
    m_firstFrame = true;
    disconnect(m_frame);
    emit firstFrameDrawnChanged();
    if (auto* context = AppContext::current()) {
        runGuarded(context->settings().load());
        runGuarded(context->auth().restore());
    }
}

}  // namespace tovra::app
