#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace tovra::app {

// The notification-area icon with its context menu. Calls may throw PlatformException when the
// desktop has no notification area.
class TrayIcon {
public:
    struct MenuEntry {
        enum class Kind { Normal, Separator };
        QString key;  // reported back on a click; empty for separators
        QString label;
        Kind kind = Kind::Normal;
        bool disabled = false;
        friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
    };
    enum class Button { Left, Right };

    struct Listener {
        std::function<void(Button)> pressed;
        std::function<void(Button)> released;
        std::function<void(const QString& key)> menuClicked;
    };

    virtual ~TrayIcon() = default;
    // Whether the desktop has a notification area now (a StatusNotifierItem host or an X11 tray).
    // It may come and go while the program runs; ask again when it matters.
    virtual bool isAvailable() const = 0;
    virtual void setIcon(const QString& file) = 0;  // an image file (ICO or PNG)
    virtual void setMenu(const std::vector<MenuEntry>& entries) = 0;
    virtual void popUpMenu() = 0;
    virtual void remove() = 0;  // takes the icon out of the notification area
    virtual void setListener(Listener listener) = 0;
};

}  // namespace tovra::app
