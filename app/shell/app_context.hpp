#pragma once

#include "account/auth_controller.hpp"
#include "account/local_store.hpp"
#include "backend/api_client.hpp"
#include "backend/device_identity.hpp"
#include "settings/settings_controller.hpp"
#include "settings/settings_store.hpp"
#include "subscription/subscription_loader.hpp"
#include "tunnel/connection_controller.hpp"
#include "tunnel/loader_subscription_source.hpp"
#include "tunnel/service_client.hpp"
#include "tunnel/vpn_engine.hpp"

#include <QLocale>
#include <QNetworkAccessManager>
#include <QUrl>

#include <functional>
#include <memory>

namespace tovra::app {

class PluginRegistry;
class SecureStore;

// What a run may change; the defaults are the product's.
struct AppOptions {
    QString settingsPath = SettingsStore::defaultFilePath();
    QUrl backendUrl;  // empty: the build's backend (or TOVRA_BACKEND_URL)
    QString tokenPath = defaultTokenPath();
    std::function<QLocale()> systemLocale = &QLocale::system;
    ConnectionTimings connectionTimings;
    VpnEngineTimings engineTimings;
    // The engine the connection controller drives; null: the service's (`engine()`). Demo runs
    // and tests put a scripted one here; it must outlive the context.
    TunnelEngine* tunnelEngine = nullptr;
};

// The long-lived objects of the application, made once and in this order: the store (settings
// half, then the store itself), the device identity, the backend client, the subscription loader
// with its own HTTP client, the tunnel engine with its service client. The three controllers are
// made the first time something asks for them. Lives until the process ends.
class AppContext {
public:
    AppContext(SecureStore& secure, AppOptions options = {});
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    SettingsStore& settingsStore() { return m_settingsStore; }
    LocalStore& store() { return m_store; }
    DeviceIdentity& identity() { return m_identity; }
    ApiClient& api() { return m_api; }
    SubscriptionLoader& loader() { return m_loader; }
    VpnEngine& engine() { return m_engine; }
    const ServiceClient& serviceClient() const { return m_serviceClient; }

    AuthController& auth();
    ConnectionController& connection();
    SettingsController& settings();

    // The host's plug-ins (set by the bootstrap; tests may leave it null).
    PluginRegistry* plugins() const { return m_plugins; }
    void setPlugins(PluginRegistry* plugins) { m_plugins = plugins; }

private:
    AppOptions m_options;
    SettingsStore m_settingsStore;
    LocalStore m_store;
    DeviceIdentity m_identity;
    QNetworkAccessManager m_apiHttp;
    ApiClient m_api;
    QNetworkAccessManager m_subscriptionHttp;
    SubscriptionLoader m_loader;
    LoaderSubscriptionSource m_subscriptions;
    ServiceClient m_serviceClient;
    VpnEngine m_engine;
    std::unique_ptr<AuthController> m_auth;
    std::unique_ptr<ConnectionController> m_connection;
    std::unique_ptr<SettingsController> m_settings;
    PluginRegistry* m_plugins = nullptr;
};

}  // namespace tovra::app
