#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>

namespace tovra::app {

// The six palette roles every view reaches through Theme.colors.
struct AppColors {
    Q_GADGET
    QML_VALUE_TYPE(appColors)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor surfaceRaised MEMBER surfaceRaised CONSTANT)
    Q_PROPERTY(QColor border MEMBER border CONSTANT)
    Q_PROPERTY(QColor textPrimary MEMBER textPrimary CONSTANT)
    Q_PROPERTY(QColor textSecondary MEMBER textSecondary CONSTANT)
    Q_PROPERTY(QColor textMuted MEMBER textMuted CONSTANT)

public:
    QColor surface;  // cards, input fields, app bar
    QColor surfaceRaised;
    QColor border;  // outlines, dividers
    QColor textPrimary;
    QColor textSecondary;
    QColor textMuted;

    friend bool operator==(const AppColors&, const AppColors&) = default;
};

}  // namespace tovra::app
