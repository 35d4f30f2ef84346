#pragma once

#include "fake_plugins.hpp"
#include "memory_secure_store.hpp"
#include "screen_driver.hpp"
#include "scripted_engine.hpp"

#include "platform/plugin_registry.hpp"
#include "shell/bootstrap.hpp"

#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include <functional>
#include <memory>

namespace tovra::screenshots {

// The program in this process on the offscreen platform, as the host would start it, with
// stand-ins for the plug-ins, a backend at `backendUrl` and the scripted engine; driven with real
// mouse and key events.
class Stage {
public:
    Stage(const QUrl& backendUrl, test::ScriptedEngine& engine, const QString& folder);
    ~Stage();

    app::AppContext& context() { return *m_bootstrap->context(); }
    QQuickWindow& window() { return m_window; }

    // Theme and language as the settings screen would set them; every view follows.
    void look(const QString& theme, const QString& language);
    // A fresh screen at `path` (by way of another location, so the screen is built anew).
    void go(const QString& path);
    // The first visible item of that name in the window, or null.
    QQuickItem* find(const QString& objectName) const;
    // Clicks the middle of the named item; false when there is none.
    bool click(const QString& objectName);
    // Clicks the named field and types into it.
    bool type(const QString& objectName, const QString& text);
    void key(Qt::Key key);
    // Clicks the named item with the right button (a context menu).
    bool rightClick(const QString& objectName);
    // Whether the desktop has a notification area; the program learns it at the next close.
    void setTrayAvailable(bool available);
    // Lets the event loop run for `ms` (animations, replies, frames).
    void wait(int ms);
    bool waitUntil(const std::function<bool()>& done, int limitMs = 5000);
    QImage grab();

private:
    std::shared_ptr<test::MemorySecureStore> m_secure = std::make_shared<test::MemorySecureStore>();
    std::shared_ptr<test::FakeScreenInfo> m_screen = std::make_shared<test::FakeScreenInfo>();
    std::shared_ptr<test::FakeWindowManager> m_windowManager = std::make_shared<test::FakeWindowManager>();
    std::shared_ptr<test::FakeTrayIcon> m_tray = std::make_shared<test::FakeTrayIcon>();
    std::shared_ptr<test::FakeUrlOpener> m_opener = std::make_shared<test::FakeUrlOpener>();
    app::PluginRegistry m_plugins;
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<app::Bootstrap> m_bootstrap;
    test::ScreenDriver m_driver{&m_window};
};

}  // namespace tovra::screenshots
