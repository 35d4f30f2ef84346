#pragma once

#include "platform/plugin_registry.hpp"
#include "platform/screen_info.hpp"
#include "platform/tray_icon.hpp"
#include "platform/url_opener.hpp"
#include "platform/window_manager.hpp"

#include <memory>

class QQuickWindow;

namespace tovra::app {

// The plug-ins of this machine, each usable on its own (tests take the real one they need).
std::shared_ptr<ScreenInfo> makeSystemScreenInfo();
std::shared_ptr<UrlOpener> makeSystemUrlOpener();
std::shared_ptr<TrayIcon> makeSystemTrayIcon();
std::shared_ptr<WindowManager> makeQuickWindowManager(QQuickWindow& window,
                                                      std::shared_ptr<ScreenInfo> screens);

// Registers the six plug-ins in the host's order: secure storage, biometric, screen information,
// tray, URL opener, window management.
void registerSystemPlugins(PluginRegistry& registry, QQuickWindow& window);

}  // namespace tovra::app
