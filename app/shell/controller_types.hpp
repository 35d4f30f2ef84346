#pragma once

// The three controllers as QML singletons. Each is made the first time a view asks for it and
// belongs to the application context, never to the QML engine.

#include "shell/app_context.hpp"

#include <QJSEngine>
#include <QQmlEngine>

namespace tovra::app {

template <typename T>
T* sharedWithQml(T& object) {
    QJSEngine::setObjectOwnership(&object, QJSEngine::CppOwnership);
    return &object;
}

struct AuthControllerForeign {
    Q_GADGET
    QML_FOREIGN(tovra::app::AuthController)
    QML_NAMED_ELEMENT(AuthController)
    QML_SINGLETON
public:
    static AuthController* create(QQmlEngine*, QJSEngine*) {
        return sharedWithQml(AppContext::current()->auth());
    }
};

struct ConnectionControllerForeign {
    Q_GADGET
    QML_FOREIGN(tovra::app::ConnectionController)
    QML_NAMED_ELEMENT(ConnectionController)
    QML_SINGLETON
public:
    static ConnectionController* create(QQmlEngine*, QJSEngine*) {
        return sharedWithQml(AppContext::current()->connection());
    }
};

struct SettingsControllerForeign {
    Q_GADGET
    QML_FOREIGN(tovra::app::SettingsController)
    QML_NAMED_ELEMENT(SettingsController)
    QML_SINGLETON
public:
    static SettingsController* create(QQmlEngine*, QJSEngine*) {
        return sharedWithQml(AppContext::current()->settings());
    }
};

}  // namespace tovra::app
