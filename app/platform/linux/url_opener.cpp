/*
 * Hands a valid URL to the desktop to open; an invalid one gives false without the desktop being
 * asked.
 */
#include "platform/system_plugins.hpp"

#include <QDesktopServices>

namespace tovra::app {
namespace {

class DesktopUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override { return url.isValid() && QDesktopServices::openUrl(url); }
};

}  // namespace

std::shared_ptr<UrlOpener> makeSystemUrlOpener() {
    return std::make_shared<DesktopUrlOpener>();
}

}  // namespace tovra::app
