#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace tovra::app {

// formatBytes and formatElapsed for the views.
class Formatters : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // A byte count, e.g. "2 KB", "1.0 MB".
    Q_INVOKABLE QString bytes(double count) const;
    // A duration in seconds, e.g. "05:09", "1:05:09"; fractions of a second are dropped.
    Q_INVOKABLE QString elapsed(double seconds) const;
};

}  // namespace tovra::app
