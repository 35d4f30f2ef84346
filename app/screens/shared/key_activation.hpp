#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

class QEvent;

namespace tovra::app {

// Enter and Return work a control the way Space works a button (Qt 6.4's buttons take only Space
// by themselves). Attached to the item that holds the focus: `KeyActivation.onActivated: x.clicked()`.
// A held key activates once; its repeats are swallowed so that they reach no enclosing handler.
// With `space` set, Space activates as well, for items that are not buttons.
class KeyActivation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("KeyActivation is an attached property")
    QML_ATTACHED(tovra::app::KeyActivation)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool space READ space WRITE setSpace NOTIFY spaceChanged)

public:
    explicit KeyActivation(QObject* target);

    static KeyActivation* qmlAttachedProperties(QObject* target);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool space() const { return m_space; }
    void setSpace(bool space);

signals:
    void activated();
    void enabledChanged();
    void spaceChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_enabled = true;
    bool m_space = false;
};

}  // namespace tovra::app
