#pragma once

#include <QObject>

namespace tovra::app {

// A one-time signal that coroutines wait for, with or without a time limit: the end of a piece
// of work that several callers share (a token renewal, the device identifier) or that a caller
// waits on for a while (a disconnect). `released` is emitted once, on the first `release`;
// `isReleased` covers a release that happened before anyone waited.
class OneShot : public QObject {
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
