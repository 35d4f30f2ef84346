#pragma once

#include <QAccessible>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include <functional>

namespace tovra::test {

// Drives a Qt Quick window as a person does: finds controls the way a screen reader does (by role
// and accessible name), or by object name where a control has no name of its own, and clicks and
// types with real mouse and key events sent to the window.
//
// Searches walk the visual tree from the window's content item (popups live in its overlay there)
// and also the items a QML object holds as plain children without a visual parent. `Visible`
// searches skip hidden subtrees, so a screen that a stack keeps out of sight is not found.
class ScreenDriver {
public:
    enum class Seek { Any, Visible };

    // `window` may be null until the caller shows one; see `setWindow`.
    explicit ScreenDriver(QQuickWindow* window = nullptr) : m_window(window) {}
    void setWindow(QQuickWindow* window) { m_window = window; }
    QQuickWindow* window() const { return m_window; }

    // Runs after every click and key (default: delivers what is queued, deferred deletes included);
    // a test with stepped animation time moves its clock on here.
    std::function<void()> afterEvent;

    // The first item under `within` (the whole window when null) that `match` accepts.
    QQuickItem* findIf(const std::function<bool(QQuickItem*)>& match, QQuickItem* within = nullptr,
                       Seek seek = Seek::Any) const;
    // By object name.
    QQuickItem* named(const QString& objectName, QQuickItem* within = nullptr, Seek seek = Seek::Any) const;
    QQuickItem* visible(const QString& objectName, QQuickItem* within = nullptr) const {
        return named(objectName, within, Seek::Visible);
    }
    // A visible control of that role whose accessible name is `name`, as a screen reader finds it.
    QQuickItem* control(QAccessible::Role role, const QString& name, QQuickItem* within = nullptr) const;
    // A visible item whose `text` is exactly `text`.
    QQuickItem* showing(const QString& text, QQuickItem* within = nullptr) const;

    // A real click in the middle of the item; false when there is no item or its middle lies
    // outside the window.
    bool click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // One key press per character: ASCII as its key, anything else as a key event carrying the text.
    void keys(const QString& text);
    // Clicks the field and types.
    bool type(QQuickItem* field, const QString& text);
    // Clicks the field, selects what it holds and types over it.
    bool replace(QQuickItem* field, const QString& text);

    static QString accessibleName(QQuickItem* item);
    static QAccessible::Role accessibleRole(QQuickItem* item);

private:
    void settle() const;

    QPointer<QQuickWindow> m_window;
};

}  // namespace tovra::test
