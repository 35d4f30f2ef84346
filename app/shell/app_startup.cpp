/*
 * Turns two one-time events, the splash timeout and the window's first swapped frame, into
 * properties that views can bind to.
 */
#include "shell/app_startup.hpp"

#include <QQuickWindow>

namespace tovra::app {

AppStartup::AppStartup(std::function<void()> firstFrameWork, std::chrono::milliseconds splash,
                       QObject* parent)
    : QObject(parent), m_firstFrameWork(std::move(firstFrameWork)) {
    m_splash.setSingleShot(true);
    m_splash.setInterval(splash);
    connect(&m_splash, &QTimer::timeout, this, [this] {
        m_splashElapsed = true;
        emit splashElapsedChanged();
        ++m_refreshTick;
        emit refreshTickChanged();
    });
    m_splash.start();
}

void AppStartup::watchWindow(QQuickWindow* w) {
    if (m_firstFrame || !w || m_frame) return;
    // With a threaded render loop the signal comes from the render thread; queuing runs the slot
    // on this object's thread.
    m_frame = connect(w, &QQuickWindow::frameSwapped, this, &AppStartup::onFirstFrame, Qt::QueuedConnection);
    w->update();
}

void AppStartup::onFirstFrame() {
    // Frames queued before the disconnect can still arrive.
    if (m_firstFrame) return;
    m_firstFrame = true;
    disconnect(m_frame);
    emit firstFrameDrawnChanged();
    if (m_firstFrameWork) m_firstFrameWork();
}

}  // namespace tovra::app
