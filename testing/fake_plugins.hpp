#pragma once

// Recording stand-ins for the host's plug-ins: each has failure switches and a log of the calls it
// got, in order. A call that is switched to fail is logged first and then throws
// PlatformException, so a test sees that it was attempted.

#include "platform/platform_exception.hpp"
#include "platform/screen_info.hpp"
#include "platform/tray_icon.hpp"
#include "platform/url_opener.hpp"
#include "platform/window_manager.hpp"

#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <string>
#include <vector>

namespace tovra::test {

class FakeTrayIcon final : public app::TrayIcon {
public:
    bool failOnSetIcon = false;
    bool failOnSetMenu = false;
    bool failOnPopUpMenu = false;
    bool failOnRemove = false;
    bool failOnIsAvailable = false;
    bool available = true;  // the desktop has a notification area

    // "setIcon <file>", "setMenu", "popUpMenu", "remove", in call order.
    QStringList log;
    QString icon;                 // the last icon set
    std::vector<MenuEntry> menu;  // the last menu set
    bool removed = false;
    Listener listener;
    // Called at every call after it was logged and before it takes effect (or fails).
    std::function<void(const QString& call)> onCall;

    void setIcon(const QString& file) override {
        record(QStringLiteral("setIcon ") + file, failOnSetIcon);
        icon = file;
        removed = false;
    }
    void setMenu(const std::vector<MenuEntry>& entries) override {
        record(QStringLiteral("setMenu"), failOnSetMenu);
        menu = entries;
    }
    bool isAvailable() const override {
        if (failOnIsAvailable) throw app::PlatformException("fake tray: isAvailable fails");
        return available;
    }
    void popUpMenu() override { record(QStringLiteral("popUpMenu"), failOnPopUpMenu); }
    void remove() override {
        record(QStringLiteral("remove"), failOnRemove);
        removed = true;
    }
    void setListener(Listener l) override { listener = std::move(l); }

    // What the desktop does when the user acts on the icon.
    void press(Button button) const {
        if (listener.pressed) listener.pressed(button);
    }
    void release(Button button) const {
        if (listener.released) listener.released(button);
    }
    void click(const QString& key) const {
        if (listener.menuClicked) listener.menuClicked(key);
    }
    bool listening() const { return listener.pressed || listener.released || listener.menuClicked; }

    // The labels of the last menu, separators as "-".
    QStringList labels() const {
        QStringList out;
        for (const auto& e : menu)
            out << (e.kind == MenuEntry::Kind::Separator ? QStringLiteral("-") : e.label);
        return out;
    }
    int count(const QString& call) const { return static_cast<int>(log.count(call)); }

private:
    void record(const QString& call, bool fail) {
        log << call;
        if (onCall) onCall(call);
        if (fail) throw app::PlatformException("fake tray: " + call.toStdString() + " fails");
    }
};

class FakeWindowManager final : public app::WindowManager {
public:
    bool failOnEnsureInitialized = false;
    bool failOnWaitUntilReadyToShow = false;
    bool failOnSetTitleBarStyle = false;
    bool failOnSetFullScreen = false;
    bool failOnUnmaximize = false;
    bool failOnRestore = false;
    bool failOnMinimize = false;
    bool failOnSetSize = false;
    bool failOnCenter = false;
    bool failOnSetMinimumSize = false;
    bool failOnSetMaximumSize = false;
    bool failOnSetTitle = false;
    bool failOnSetPreventClose = false;
    bool failOnShow = false;
    bool failOnHide = false;
    bool failOnFocus = false;
    bool failOnDestroy = false;

    // The names of the calls that change something, in order (queries are not logged).
    std::vector<std::string> log;
    // Called at every logged call before it takes effect (or fails).
    std::function<void(const std::string& call)> onCall;

    bool minimized = false;
    bool maximized = false;
    bool fullScreen = false;
    bool visible = false;
    bool preventClose = false;
    bool focused = false;
    bool destroyed = false;
    TitleBarStyle titleBarStyle = TitleBarStyle::Normal;
    QSize size;
    QSize minimumSize;
    QSize maximumSize;
    QString title;
    std::function<void()> closeListener;

    void ensureInitialized() override { record("ensureInitialized", failOnEnsureInitialized); }
    void waitUntilReadyToShow() override { record("waitUntilReadyToShow", failOnWaitUntilReadyToShow); }
    void setTitleBarStyle(TitleBarStyle style) override {
        record("setTitleBarStyle", failOnSetTitleBarStyle);
        titleBarStyle = style;
    }
    bool isFullScreen() const override { return fullScreen; }
    void setFullScreen(bool on) override {
        record("setFullScreen", failOnSetFullScreen);
        fullScreen = on;
    }
    bool isMaximized() const override { return maximized; }
    void unmaximize() override {
        record("unmaximize", failOnUnmaximize);
        maximized = false;
    }
    bool isMinimized() const override { return minimized; }
    void restore() override {
        record("restore", failOnRestore);
        minimized = false;
    }
    void minimize() override {
        record("minimize", failOnMinimize);
        minimized = true;
        focused = false;
    }
    void setSize(QSize s) override {
        record("setSize", failOnSetSize);
        size = s;
    }
    void center() override { record("center", failOnCenter); }
    void setMinimumSize(QSize s) override {
        record("setMinimumSize", failOnSetMinimumSize);
        minimumSize = s;
    }
    void setMaximumSize(QSize s) override {
        record("setMaximumSize", failOnSetMaximumSize);
        maximumSize = s;
    }
    void setTitle(const QString& t) override {
        record("setTitle", failOnSetTitle);
        title = t;
    }
    void setPreventClose(bool on) override {
        record(on ? "setPreventClose true" : "setPreventClose false", failOnSetPreventClose);
        preventClose = on;
    }
    bool isPreventClose() const override { return preventClose; }
    bool isVisible() const override { return visible; }
    void show() override {
        record("show", failOnShow);
        visible = true;
    }
    void hide() override {
        record("hide", failOnHide);
        visible = false;
        focused = false;
    }
    void focus() override {
        record("focus", failOnFocus);
        focused = true;
    }
    void destroy() override {
        record("destroy", failOnDestroy);
        destroyed = true;
        visible = false;
    }
    void setCloseListener(std::function<void()> listener) override { closeListener = std::move(listener); }

    // The user clicks the close button: with prevent-close on the listener decides, otherwise the
    // window closes. True when the window closed.
    bool requestClose() {
        if (preventClose) {
            if (closeListener) closeListener();
            return false;
        }
        visible = false;
        return true;
    }

private:
    void record(const std::string& call, bool fail) {
        log.push_back(call);
        if (onCall) onCall(call);
        if (fail) throw app::PlatformException("fake window: " + call + " fails");
    }
};

class FakeScreenInfo final : public app::ScreenInfo {
public:
    std::vector<Screen> displays;
    QPoint pointerAt;
    bool reduceMotionOn = false;
    std::function<void()> listener;

    std::vector<Screen> screens() const override { return displays; }
    QPoint pointer() const override { return pointerAt; }
    bool reduceMotion() const override { return reduceMotionOn; }
    void setReduceMotionListener(std::function<void()> l) override { listener = std::move(l); }

    // The desktop's setting changes.
    void setReduceMotion(bool on) {
        reduceMotionOn = on;
        if (listener) listener();
    }
};

class FakeUrlOpener final : public app::UrlOpener {
public:
    bool refuse = false;  // switch: nothing on the system can open the address
    QList<QUrl> opened;   // what was asked, in order, refused or not

    bool open(const QUrl& url) override {
        opened << url;
        return !refuse;
    }
};

}  // namespace tovra::test
