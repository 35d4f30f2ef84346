#pragma once

#include <QMetaObject>
#include <QObject>
#include <QQmlEngine>
#include <QTimer>

#include <chrono>
#include <functional>

class QQuickWindow;

namespace tovra::app {

// The start-up of the views: after the window's first frame it runs `firstFrameWork` (loading the
// settings and restoring the sign-in side by side); its one-shot splash timer, started when it is
// made, sets splashElapsed and bumps refreshTick so that the router looks again.
class AppStartup : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(bool splashElapsed READ splashElapsed NOTIFY splashElapsedChanged)
    Q_PROPERTY(int refreshTick READ refreshTick NOTIFY refreshTickChanged)
    Q_PROPERTY(bool firstFrameDrawn READ firstFrameDrawn NOTIFY firstFrameDrawnChanged)

public:
    static constexpr std::chrono::milliseconds kSplashDuration{1500};

    explicit AppStartup(std::function<void()> firstFrameWork,
                        std::chrono::milliseconds splash = kSplashDuration, QObject* parent = nullptr);

    // The window whose first frame starts the work (once; later windows change nothing).
    void watchWindow(QQuickWindow* window);

    bool splashElapsed() const { return m_splashElapsed; }
    int refreshTick() const { return m_refreshTick; }
    bool firstFrameDrawn() const { return m_firstFrame; }

signals:
    void splashElapsedChanged();
    void refreshTickChanged();
    void firstFrameDrawnChanged();

private:
    void onFirstFrame();

    std::function<void()> m_firstFrameWork;
    QTimer m_splash;
    QMetaObject::Connection m_frame;
    bool m_splashElapsed = false;
    int m_refreshTick = 0;
    bool m_firstFrame = false;
};

}  // namespace tovra::app
