/*
 * Puts this platform's implementations of the app's services into the registry and ties the window
 * manager to the given window.
 */
#include "platform/system_plugins.hpp"

#include "platform/biometric_auth.hpp"
#include "platform/secure_store.hpp"

namespace tovra::app {

void registerSystemPlugins(PluginRegistry& registry, QQuickWindow& window) {
    registry.add<SecureStore>(PluginRegistry::kSecureStorage,
                              std::shared_ptr<SecureStore>(makeKeychainStore(QStringLiteral("TovraVPN"))));
    registry.add<BiometricAuth>(PluginRegistry::kBiometric, std::make_shared<UnavailableBiometricAuth>());
    // Kept in a variable because it is used twice: registered as a plugin and given to the window
    // manager, which centres with it.
    auto screens = makeSystemScreenInfo();
    registry.add<ScreenInfo>(PluginRegistry::kScreenInfo, screens);
    registry.add<TrayIcon>(PluginRegistry::kTray, makeSystemTrayIcon());
    registry.add<UrlOpener>(PluginRegistry::kUrlOpener, makeSystemUrlOpener());
    registry.add<WindowManager>(PluginRegistry::kWindow, makeQuickWindowManager(window, screens));
}

}  // namespace tovra::app
