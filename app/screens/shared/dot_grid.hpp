#pragma once

#include <QtQml/qqmlregistration.h>
#include <QPointF>
#include <QQuickPaintedItem>

#include <vector>

namespace tovra::app {

// One dot of the app bar's pattern: its centre and its colour number (0 violet, 1 purple, 2 pink).
struct GridDot {
    QPointF centre;
    int color = 0;
};

// The app bar's dot pattern for a bar of the given size: rows at y = 6, 16, 26, ...; in row k the
// dots stand every 10 from x = 0 (even k) or x = 5 (odd k); the colours cycle by row and column.
std::vector<GridDot> dotGrid(double width, double height);

// The dot pattern as a static layer: it paints once per size, never per frame.
class DotGrid : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit DotGrid(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
};

}  // namespace tovra::app
