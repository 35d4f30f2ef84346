#include "after_first_frame.hpp"

#include <QQuickWindow>

namespace tovra::app {

AfterFirstFrame::AfterFirstFrame(QQuickItem* parent) : QQuickItem(parent) {}

void AfterFirstFrame::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange) watch(data.window);
}

void AfterFirstFrame::watch(QQuickWindow* window) {
    disconnect(m_frame);
    if (m_done || !window) return;
    // frameSwapped comes from the render thread when there is one; the queued call brings it here.
    m_frame =
        connect(window, &QQuickWindow::frameSwapped, this, &AfterFirstFrame::onFrame, Qt::QueuedConnection);
    window->update();
}

void AfterFirstFrame::onFrame() {
    if (m_done) return;
    m_done = true;
    disconnect(m_frame);
    emit drawn();
}

}  // namespace tovra::app
