#pragma once

#include <QByteArray>
#include <QObject>
#include <QVariant>

namespace tovra::app {

// The long-lived objects the composition root hands one QML engine. A view singleton is made from
// the object its own engine was given, never from a global, so two engines in one process (tests
// make many) never share state. The engine forgets an object when it is destroyed.
template <typename T>
QByteArray engineObjectKey() {
    return QByteArrayLiteral("tovra.") + T::staticMetaObject.className();
}

template <typename T>
void provideTo(QObject& engine, T& object) {
    const QByteArray key = engineObjectKey<T>();
    engine.setProperty(key.constData(), QVariant::fromValue(static_cast<QObject*>(&object)));
    QObject::connect(&object, &QObject::destroyed, &engine, [engine = &engine, key](QObject* gone) {
        if (engine->property(key.constData()).template value<QObject*>() == gone)
            engine->setProperty(key.constData(), QVariant());
    });
}

// The object of type T the engine was given, or null.
template <typename T>
T* providedBy(const QObject* engine) {
    if (engine == nullptr) return nullptr;
    return qobject_cast<T*>(engine->property(engineObjectKey<T>().constData()).template value<QObject*>());
}

}  // namespace tovra::app
