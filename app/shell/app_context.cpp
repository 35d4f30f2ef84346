/*
 * Builds and wires the long-lived objects. The initializer list hands earlier members to later
 * ones, so it depends on the order in which the class declares them; destruction in reverse order
 * removes the controllers before the objects they were given. auth, connection and settings create
 * their controller on the first call and return that same one afterwards.
 */
#include "shell/app_context.hpp"

#include "account/api_storage.hpp"
#include "backend/backend_urls.hpp"
#include "platform/device_info.hpp"

namespace tovra::app {
AppContext::AppContext(SecureStore& secure, AppOptions options)
    : m_options(std::move(options)),
      m_settingsStore(m_options.settingsPath),
      m_store(secure, m_settingsStore),
      m_identity(makeDeviceIdentity(m_store, makeSystemDeviceInfo())),
      m_api(m_apiHttp, m_options.backendUrl.isEmpty() ? backendBaseUrl() : m_options.backendUrl,
            apiStorage(m_store, m_identity)),
      m_loader(m_subscriptionHttp, m_api, m_identity, m_settingsStore),
      m_subscriptions(m_loader),
      m_serviceClient(m_options.tokenPath),
      m_engine(m_serviceClient, m_options.engineTimings) {}

AuthController& AppContext::auth() {
    if (!m_auth) m_auth = std::make_unique<AuthController>(m_api, m_store);
    return *m_auth;
}

ConnectionController& AppContext::connection() {
    // The engine is chosen once, at the first call; m_engine exists even when the options name
    // another. The cast gives both branches of the conditional the same type.
    if (!m_connection)
        m_connection = std::make_unique<ConnectionController>(
            m_options.tunnelEngine ? *m_options.tunnelEngine : static_cast<TunnelEngine&>(m_engine),
            &m_subscriptions, announcementsFrom(m_api), m_options.connectionTimings);
    return *m_connection;
}

SettingsController& AppContext::settings() {
    if (!m_settings)
        m_settings = std::make_unique<SettingsController>(m_settingsStore, m_options.systemLocale);
    return *m_settings;
}

}  // namespace tovra::app
