#pragma once

#include <QObject>

namespace tovra::app {

// A one-time signal that a coroutine can wait for, with or without a time limit: `released` is
// emitted once, and `isReleased` covers a release that happened before anyone waited.
class Latch : public QObject {
    Q_OBJECT
public:
    bool isReleased() const { return m_released; }
    void release() {
        if (m_released) return;
        m_released = true;
        emit released();
    }

signals:
    void released();

private:
    bool m_released = false;
};

}  // namespace tovra::app
