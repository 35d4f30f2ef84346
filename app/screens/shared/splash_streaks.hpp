#pragma once

#include <QtQml/qqmlregistration.h>
#include <QQuickPaintedItem>

namespace tovra::app {

// The splash intro's background, one layer of its own: five vertical guide lines with a streak
// falling down each. A change of `progress` repaints only this item; once the intro has faded
// out it draws nothing.
class SplashStreaks : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The intro's raw progress, 0 to 1.
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)

public:
    explicit SplashStreaks(QQuickItem* parent = nullptr);

    double progress() const { return m_progress; }
    void setProgress(double progress);

    void paint(QPainter* painter) override;

signals:
    void progressChanged();

private:
    double m_progress = 0;
};

}  // namespace tovra::app
