#pragma once

#include <QUrl>

namespace tovra::app {

// Opens an address in the user's default browser.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // True when the system took the address; false when nothing could open it.
    virtual bool open(const QUrl& url) = 0;
};

}  // namespace tovra::app
