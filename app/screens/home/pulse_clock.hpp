#pragma once

#include <QtQml/qqmlregistration.h>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace tovra::app {

// A slow wave, 0 → 1 → 0 over twice `duration`, for a look that changes gently (the connect
// button's glow). It steps a few times a second on a timer of its own rather than with the
// display's frames: an animation of the scene would redraw the window at the full frame rate,
// while each step here asks for one small redraw. Inactive, the value is 0; paused, it holds.
class PulseClock : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)
    Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY durationChanged)  // one way, in ms
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)  // between steps, in ms
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
    // Active and not paused: the steps are being taken.
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    explicit PulseClock(QObject* parent = nullptr);

    bool active() const { return m_active; }
    void setActive(bool active);
    bool paused() const { return m_paused; }
    void setPaused(bool paused);
    int duration() const { return m_duration; }
    void setDuration(int duration);
    int interval() const { return m_timer.interval(); }
    void setInterval(int interval);
    double value() const { return m_value; }
    bool running() const { return m_timer.isActive(); }

    // The wave at `phase` ms into a cycle of 2 × duration: up, then down.
    static double waveAt(qint64 phase, int duration);

signals:
    void activeChanged();
    void pausedChanged();
    void durationChanged();
    void intervalChanged();
    void valueChanged();
    void runningChanged();

private:
    void update();
    void step();
    void setValue(double value);

    bool m_active = false;
    bool m_paused = false;
    int m_duration = 1800;
    double m_value = 0;
    qint64 m_phase = 0;  // ms into the cycle at the last step
    QElapsedTimer m_sinceStep;
    QTimer m_timer;
};

}  // namespace tovra::app
