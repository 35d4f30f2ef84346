#pragma once

#include <QObject>

namespace tovra::app {

// The signal that one shared piece of work (a token renewal, the device identifier) has ended;
// later callers wait for it instead of starting the work again.
class Flight : public QObject {
    Q_OBJECT
signals:
    void finished();
};

}  // namespace tovra::app
