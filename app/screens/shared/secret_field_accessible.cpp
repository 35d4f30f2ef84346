#include "screens/shared/secret_field_accessible.hpp"

#include <QAccessibleObject>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>

#include <algorithm>

namespace tovra::app {

const char* const SecretFieldAccessible::kMark = "tovraSecretField";

QString maskedText(const QString& text) {
    return QString(text.size(), QChar(0x2022));
}

namespace {

// The field's accessible form: it reads everything from the field itself when asked, so that it
// is never behind the field (a language switch renames the field, and the bridge asks for the new
// name while the change is being announced).
class SecretFieldInterface : public QAccessibleObject,
                             public QAccessibleTextInterface,
                             public QAccessibleActionInterface {
public:
    explicit SecretFieldInterface(QQuickItem* item) : QAccessibleObject(item) {}

    QQuickItem* item() const { return static_cast<QQuickItem*>(object()); }

    // The field hides its text unless its echo mode is Normal (the eye toggled).
    bool obscured() const { return item()->property("echoMode").toInt() != 0; }

    // The text as assistive technology may have it.
    QString shown() const {
        const QString text = item()->property("text").toString();
        return obscured() ? maskedText(text) : text;
    }

    // ---- QAccessibleInterface ----

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QWindow* window() const override { return item()->window(); }

    QAccessible::Role role() const override { return QAccessible::EditableText; }

    QAccessible::State state() const override {
        QAccessible::State s;
        QQuickItem* field = item();
        const bool readOnly = field->property("readOnly").toBool();
        s.focusable = true;
        s.focused = field->hasActiveFocus();
        s.passwordEdit = obscured();
        s.editable = !readOnly;
        s.readOnly = readOnly;
        s.selectableText = true;
        s.disabled = !field->isEnabled();
        if (!field->isVisible()) {
            s.invisible = true;
            s.offscreen = true;
        }
        return s;
    }

    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Name:
                return item()->property("spokenName").toString();
            case QAccessible::Description:
                return item()->property("spokenDescription").toString();
            case QAccessible::Value:
                return shown();
            default:
                return {};
        }
    }

    QRect rect() const override {
        QQuickItem* field = item();
        QQuickWindow* w = field->window();
        if (!w) return {};
        const QRectF scene = field->mapRectToScene(QRectF(0, 0, field->width(), field->height()));
        return QRect(w->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
    }

    // The nearest ancestor whose accessible form lists this field among its children, so that
    // the tree read downwards and upwards is the same; the window for a field at the root.
    QAccessibleInterface* parent() const override {
        QAccessibleInterface* nearest = nullptr;
        for (QQuickItem* p = item()->parentItem(); p; p = p->parentItem()) {
            if (QQuickWindow* w = item()->window(); w && p == w->contentItem())
                return nearest ? nearest : QAccessible::queryAccessibleInterface(w);
            QAccessibleInterface* candidate = QAccessible::queryAccessibleInterface(p);
            if (!candidate) continue;
            if (candidate->indexOfChild(this) >= 0) return candidate;
            if (!nearest) nearest = candidate;
        }
        if (nearest) return nearest;
        return item()->window() ? QAccessible::queryAccessibleInterface(item()->window()) : nullptr;
    }

    // The accessible items inside the field (the eye button), found as Qt Quick finds an item's
    // children: the nearest accessible descendants.
    QList<QQuickItem*> childItems() const {
        QList<QQuickItem*> found;
        collect(item(), found);
        return found;
    }

    int childCount() const override { return int(childItems().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QQuickItem*> items = childItems();
        if (index < 0 || index >= items.size()) return nullptr;
        return QAccessible::queryAccessibleInterface(items.at(index));
    }

    int indexOfChild(const QAccessibleInterface* iface) const override {
        if (!iface) return -1;
        return int(childItems().indexOf(qobject_cast<QQuickItem*>(iface->object())));
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        const QList<QQuickItem*> items = childItems();
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            QAccessibleInterface* c = QAccessible::queryAccessibleInterface(*it);
            if (c && c->rect().contains(x, y)) return c;
        }
        return nullptr;
    }

    // ---- QAccessibleTextInterface: every answer comes from the masked text ----

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0) return;
        const int start = item()->property("selectionStart").toInt();
        const int end = item()->property("selectionEnd").toInt();
        if (start == end) return;
        *startOffset = start;
        *endOffset = end;
    }

    int selectionCount() const override {
        return item()->property("selectionStart").toInt() != item()->property("selectionEnd").toInt() ? 1 : 0;
    }

    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }

    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0) QMetaObject::invokeMethod(item(), "deselect");
    }

    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex != 0) return;
        QMetaObject::invokeMethod(item(), "select", Q_ARG(int, clamp(startOffset)),
                                  Q_ARG(int, clamp(endOffset)));
    }

    int cursorPosition() const override { return item()->property("cursorPosition").toInt(); }

    void setCursorPosition(int position) override { item()->setProperty("cursorPosition", clamp(position)); }

    QString text(int startOffset, int endOffset) const override {
        const QString all = shown();
        const int start = std::clamp(startOffset, 0, int(all.size()));
        const int end = endOffset < 0 ? int(all.size()) : std::clamp(endOffset, start, int(all.size()));
        return all.mid(start, end - start);
    }

    int characterCount() const override { return int(shown().size()); }

    QRect characterRect(int offset) const override {
        QQuickItem* field = item();
        QQuickWindow* w = field->window();
        if (!w) return {};
        QRectF local;
        QMetaObject::invokeMethod(field, "positionToRectangle", Q_RETURN_ARG(QRectF, local),
                                  Q_ARG(int, clamp(offset)));
        // The rectangle of the cursor at the offset: widened to the next one, the character's.
        QRectF next;
        QMetaObject::invokeMethod(field, "positionToRectangle", Q_RETURN_ARG(QRectF, next),
                                  Q_ARG(int, clamp(offset + 1)));
        if (next.left() > local.left()) local.setRight(next.left());
        const QRectF scene = field->mapRectToScene(local);
        return QRect(w->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
    }

    int offsetAtPoint(const QPoint& point) const override {
        const int count = characterCount();
        for (int i = 0; i < count; ++i)
            if (characterRect(i).contains(point)) return i;
        return -1;
    }

    void scrollToSubstring(int, int) override {}

    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = std::max(characterCount(), offset);
        return {};
    }

    // ---- QAccessibleActionInterface ----

    QStringList actionNames() const override {
        return item()->isEnabled() ? QStringList{setFocusAction()} : QStringList{};
    }

    void doAction(const QString& actionName) override {
        if (actionName == setFocusAction() && item()->isEnabled())
            item()->forceActiveFocus(Qt::OtherFocusReason);
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    int clamp(int offset) const {
        return std::clamp(offset, 0, int(item()->property("text").toString().size()));
    }

    static void collect(QQuickItem* parent, QList<QQuickItem*>& found) {
        for (QQuickItem* child : parent->childItems()) {
            if (QAccessible::queryAccessibleInterface(child))
                found << child;
            else
                collect(child, found);
        }
    }
};

bool isMarked(QObject* object) {
    return object && object->isQuickItemType() && object->property(SecretFieldAccessible::kMark).toBool();
}

// Puts the factory last, where Qt asks first. Qt Quick installs its own with its first window.
void installFactory() {
    QAccessible::removeFactory(&SecretFieldAccessible::factory);
    QAccessible::installFactory(&SecretFieldAccessible::factory);
}

bool isOurs(QAccessibleInterface* iface) {
    return dynamic_cast<SecretFieldInterface*>(iface) != nullptr;
}

}  // namespace

QAccessibleInterface* SecretFieldAccessible::factory(const QString&, QObject* object) {
    if (!isMarked(object)) return nullptr;
    return new SecretFieldInterface(static_cast<QQuickItem*>(object));
}

SecretFieldAccessible::SecretFieldAccessible(QObject* parent) : QObject(parent) {}

// The field going too needs nothing: Qt drops an object's accessible form with the object.
SecretFieldAccessible::~SecretFieldAccessible() {
    if (m_field && m_active) m_field->setProperty(kMark, false);
}

QQuickItem* SecretFieldAccessible::field() const {
    return m_field;
}

void SecretFieldAccessible::setField(QQuickItem* field) {
    if (m_field == field) return;
    if (m_field && m_active) mark(false);
    m_field = field;
    if (m_field && m_active) mark(true);
    emit fieldChanged();
}

void SecretFieldAccessible::setActive(bool active) {
    if (m_active == active) return;
    m_active = active;
    if (m_field) mark(active);
    emit activeChanged();
}

// Marks or unmarks the field and drops the accessible form already made for it, if it is of the
// other kind, so that the next question makes the right one. The factory is put last on each
// marking: by then the field's window, and with it Qt Quick's factory, exist.
void SecretFieldAccessible::mark(bool on) {
    QQuickItem* item = m_field;
    item->setProperty(kMark, on);
    if (on) installFactory();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item);
    if (iface && isOurs(iface) != on) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

}  // namespace tovra::app
