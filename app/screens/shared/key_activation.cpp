/*
 * Watches the key events of the item it is attached to and turns a press of an activating key into
 * a signal.
 */
#include "screens/shared/key_activation.hpp"

#include <QKeyEvent>

namespace tovra::app {

KeyActivation::KeyActivation(QObject* target) : QObject(target) {
    // A filter sees an event before the item's own handlers do, so a key taken here never reaches
    // them.
    if (target) target->installEventFilter(this);
}

KeyActivation* KeyActivation::qmlAttachedProperties(QObject* target) {
    return new KeyActivation(target);
}

void KeyActivation::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    emit enabledChanged();
}

void KeyActivation::setSpace(bool space) {
    if (m_space == space) return;
    m_space = space;
    emit spaceChanged();
}

bool KeyActivation::eventFilter(QObject* watched, QEvent* event) {
    if (!m_enabled || watched != parent()) return false;
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!enter && !(m_space && key->key() == Qt::Key_Space)) return false;
    // The release is taken along with the press, though only the first press signals, so the item
    // is not left with half a keystroke.
    key->accept();
    if (event->type() == QEvent::KeyPress && !key->isAutoRepeat()) emit activated();
    return true;
}

}  // namespace tovra::app
