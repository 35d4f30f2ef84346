#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace tovra::app {

// The splash intro's and the loading dots' curves (motion_curves.hpp) for the views.
class MotionCurves : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE double introOpacity(double a) const;
    Q_INVOKABLE double introScale(double a) const;
    Q_INVOKABLE double loadingDotOpacity(double t, int dot) const;
};

}  // namespace tovra::app
