#pragma once

#include <QtQml/qqmlregistration.h>
#include <QQuickPaintedItem>

namespace tovra::app {

// The turning ring of the brand mark, a layer of its own: a change of `progress` repaints this
// item and nothing around it. It fills its square; the animation that drives `progress` lives in
// the view.
class BrandRing : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // One turn from 0 to 1.
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)

public:
    explicit BrandRing(QQuickItem* parent = nullptr);

    double progress() const { return m_progress; }
    void setProgress(double progress);

    void paint(QPainter* painter) override;

signals:
    void progressChanged();

private:
    double m_progress = 0;
};

}  // namespace tovra::app
