#pragma once

#include <QQuickItem>
#include <QTimer>

#include <chrono>

namespace tovra::app {

// The root view's start-up: after the first frame it starts loading the settings and restoring
// the sign-in side by side; its one-shot splash timer sets splashElapsed and bumps refreshTick so
// that the router looks again.
class AppStartup : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool splashElapsed READ splashElapsed NOTIFY splashElapsedChanged)
    Q_PROPERTY(int refreshTick READ refreshTick NOTIFY refreshTickChanged)
    Q_PROPERTY(bool firstFrameDrawn READ firstFrameDrawn NOTIFY firstFrameDrawnChanged)

public:
    explicit AppStartup(QQuickItem* parent = nullptr);

    bool splashElapsed() const { return m_splashElapsed; }
    int refreshTick() const { return m_refreshTick; }
    bool firstFrameDrawn() const { return m_firstFrame; }

    // The minimum splash time of every AppStartup made afterwards (the product's is 1.5 s).
    static void setSplashDuration(std::chrono::milliseconds duration);
    static std::chrono::milliseconds splashDuration();

signals:
    void splashElapsedChanged();
    void refreshTickChanged();
    void firstFrameDrawnChanged();

protected:
    void componentComplete() override;

private:
    void watchWindow(QQuickWindow* window);
    void onFirstFrame();

    QTimer m_splash;
    QMetaObject::Connection m_frame;
    bool m_splashElapsed = false;
    int m_refreshTick = 0;
    bool m_firstFrame = false;
};

}  // namespace tovra::app
