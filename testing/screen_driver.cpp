/*
 * Finds items in a Qt Quick window and sends it input through QTest. The lookups by name, role or
 * text are all predicates handed to one recursive search, and typing into a field goes through a
 * click on it first. After each click, key or run of keys the pending events are delivered, so a
 * caller can look at the result at once. Without a window, searches that name no starting item
 * find nothing and input does nothing.
 */
#include "screen_driver.hpp"

#include <QCoreApplication>
#include <QKeySequence>
#include <QTest>

namespace tovra::test {
namespace {

// Depth first, testing an item before its children, so an outer match wins over one nested in it.
// In a Visible search a hidden item ends its whole branch. The second loop takes only children
// without a visual parent, since the others are reached through childItems().
QQuickItem* search(QQuickItem* item, const std::function<bool(QQuickItem*)>& match, ScreenDriver::Seek seek) {
    if (!item) return nullptr;
    if (seek == ScreenDriver::Seek::Visible && !item->isVisible()) return nullptr;
    if (match(item)) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = search(child, match, seek)) return found;
    // Items a QML object holds as plain children, not (yet) placed under a visual parent.
    for (QObject* child : item->children())
        if (auto* childItem = qobject_cast<QQuickItem*>(child); childItem && !childItem->parentItem())
            if (QQuickItem* found = search(childItem, match, seek)) return found;
    return nullptr;
}

}  // namespace

QQuickItem* ScreenDriver::findIf(const std::function<bool(QQuickItem*)>& match, QQuickItem* within,
                                 Seek seek) const {
    if (!within && m_window) within = m_window->contentItem();
    return search(within, match, seek);
}

QQuickItem* ScreenDriver::named(const QString& objectName, QQuickItem* within, Seek seek) const {
    return findIf([&](QQuickItem* item) { return item->objectName() == objectName; }, within, seek);
}

QQuickItem* ScreenDriver::control(QAccessible::Role role, const QString& name, QQuickItem* within) const {
    return findIf(
        [&](QQuickItem* item) { return accessibleRole(item) == role && accessibleName(item) == name; },
        within, Seek::Visible);
}

QQuickItem* ScreenDriver::showing(const QString& text, QQuickItem* within) const {
    return findIf(
        [&](QQuickItem* item) {
            // An item without this property gives an invalid QVariant, which would turn into an
            // empty string; the validity check keeps it from matching an empty text.
            const QVariant value = item->property("text");
            return value.isValid() && value.toString() == text;
        },
        within, Seek::Visible);
}

bool ScreenDriver::click(QQuickItem* item, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    if (!item || !m_window) return false;
    // Scene coordinates are what the window's mouse events use: an unscaled 100x40 item placed at
    // (20, 10) in the scene is clicked at (70, 30).
    const QPoint middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    if (!m_window->contentItem()->contains(middle)) return false;
    QTest::mouseClick(m_window, button, modifiers, middle);
    settle();
    return true;
}

void ScreenDriver::key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (!m_window) return;
    QTest::keyClick(m_window, key, modifiers);
    settle();
}

void ScreenDriver::keys(const QString& text) {
    if (!m_window) return;
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(m_window, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, m_window, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    settle();
}

bool ScreenDriver::type(QQuickItem* field, const QString& text) {
    // The click comes first because the keys go to the window, which passes them to whatever has
    // focus.
    if (!click(field)) return false;
    keys(text);
    return true;
}

bool ScreenDriver::replace(QQuickItem* field, const QString& text) {
    if (!click(field)) return false;
    QTest::keySequence(m_window, QKeySequence::SelectAll);
    keys(text);
    return true;
}

QString ScreenDriver::accessibleName(QQuickItem* item) {
    QAccessibleInterface* iface = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return iface ? iface->text(QAccessible::Name) : QString();
}

QAccessible::Role ScreenDriver::accessibleRole(QQuickItem* item) {
    QAccessibleInterface* iface = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return iface ? iface->role() : QAccessible::NoRole;
}

void ScreenDriver::settle() const {
    // A hook replaces the default delivery below, it does not add to it.
    if (afterEvent) {
        afterEvent();
        return;
    }
    QCoreApplication::processEvents();
    // processEvents() does not reliably carry out deleteLater() requests, so they are sent
    // explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace tovra::test
