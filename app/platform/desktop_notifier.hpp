#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace tovra::app {

// The program's desktop notifications: one at a time, each new one in place of the one before, so
// they never pile up. Never blocks and never throws; a desktop without a notification service
// shows nothing.
class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    // Shows the notification in place of the program's previous one. Both texts are plain text.
    virtual void show(const QString& summary, const QString& body) = 0;
};

// Who the notifications come from.
struct NotifierIdentity {
    QString appName;       // the program's name as the desktop shows it
    QString icon;          // an icon file's absolute path, or the name of an icon of the theme
    QString desktopEntry;  // the desktop entry's name without ".desktop"; empty: none
};

// The desktop's notification service (on Linux: org.freedesktop.Notifications on the session bus).
// `failed` is told why a notification could not be shown, once until one is shown again.
std::unique_ptr<DesktopNotifier> makeDesktopNotifier(NotifierIdentity identity,
                                                     std::function<void(const QString&)> failed = {});

}  // namespace tovra::app
