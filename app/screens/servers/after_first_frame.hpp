#pragma once

#include <QtQml/qqmlregistration.h>
#include <QQuickItem>

namespace tovra::app {

// Says once that a frame with this item in it has been shown: `drawn` follows the first frame
// the window swaps after the item entered it. Work that must not hold up a screen's first
// picture (loading its data) starts there.
class AfterFirstFrame : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool done READ done NOTIFY drawn)

public:
    explicit AfterFirstFrame(QQuickItem* parent = nullptr);

    bool done() const { return m_done; }

signals:
    void drawn();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void watch(QQuickWindow* window);
    void onFrame();

    QMetaObject::Connection m_frame;
    bool m_done = false;
};

}  // namespace tovra::app
