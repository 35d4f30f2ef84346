#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <QString>

class QQuickItem;

namespace tovra::app {

// What assistive technology gets of a text field that hides its text. Qt Quick's own accessible
// form of such a field has no name (it drops the name of any field that hides its text) and gives
// the typed text in clear as its text and value. A secret field therefore gets an accessible form
// of its own: an editable text that keeps its name (`Accessible.name`) and description
// (`Accessible.description`), whose text, value and every text call give one bullet per character
// while the field hides its text, and the text itself only once the user shows it.
//
// Declared in the field: `SecretFieldAccessible { field: input; active: input.secret }`. It marks
// the field and installs the accessibility factory that answers for marked fields; installed
// after Qt Quick's own (that is, once a window exists), so that Qt asks it first.
class SecretFieldAccessible : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* field READ field WRITE setField NOTIFY fieldChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

public:
    explicit SecretFieldAccessible(QObject* parent = nullptr);
    ~SecretFieldAccessible() override;

    QQuickItem* field() const;
    void setField(QQuickItem* field);
    bool active() const { return m_active; }
    void setActive(bool active);

    // The factory (public for tests; installed by the element itself).
    static QAccessibleInterface* factory(const QString& className, QObject* object);
    // The name of the dynamic property that marks an item as a secret field.
    static const char* const kMark;

signals:
    void fieldChanged();
    void activeChanged();

private:
    void mark(bool on);

    QPointer<QQuickItem> m_field;
    bool m_active = false;
};

// One bullet for each UTF-16 unit of `text`, so that offsets into the masked text are those of
// the field (cursor, selection).
QString maskedText(const QString& text);

}  // namespace tovra::app
