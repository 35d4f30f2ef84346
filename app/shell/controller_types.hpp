#pragma once

// The three controllers as QML singletons: the ones the engine's view context gave it. They
// belong to the application context, never to the QML engine.

#include "account/auth_controller.hpp"
#include "base/engine_objects.hpp"
#include "settings/settings_controller.hpp"
#include "tunnel/connection_controller.hpp"

#include <QJSEngine>
#include <QQmlEngine>

namespace tovra::app {

// The engine's object of type T, kept by its owner; null (a view error) when the engine was given none.
template <typename T>
T* sharedWithQml(QQmlEngine* engine) {
    T* object = providedBy<T>(engine);
    if (object) QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}

struct AuthControllerForeign {
    Q_GADGET
    QML_FOREIGN(tovra::app::AuthController)
    QML_NAMED_ELEMENT(AuthController)
    QML_SINGLETON
public:
    static AuthController* create(QQmlEngine* engine, QJSEngine*) {
        return sharedWithQml<AuthController>(engine);
    }
};

struct ConnectionControllerForeign {
    Q_GADGET
    QML_FOREIGN(tovra::app::ConnectionController)
    QML_NAMED_ELEMENT(ConnectionController)
    QML_SINGLETON
public:
    static ConnectionController* create(QQmlEngine* engine, QJSEngine*) {
        return sharedWithQml<ConnectionController>(engine);
    }
};

struct SettingsControllerForeign {
    Q_GADGET
    QML_FOREIGN(tovra::app::SettingsController)
    QML_NAMED_ELEMENT(SettingsController)
    QML_SINGLETON
public:
    static SettingsController* create(QQmlEngine* engine, QJSEngine*) {
        return sharedWithQml<SettingsController>(engine);
    }
};

}  // namespace tovra::app
