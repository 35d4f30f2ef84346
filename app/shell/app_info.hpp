#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

namespace tovra::app {

// What the program says of itself: its version, from the build (the project's version in CMake).
class AppInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString version READ version CONSTANT)

public:
    using QObject::QObject;

    static QString version();
};

}  // namespace tovra::app
