#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace tovra::app {

// An address that came from outside (the backend) and is to be opened in the browser or loaded
// as an image: only http and https with a host are taken, so that a "file:" address or a custom
// scheme never reaches whatever program the system associates with it. None otherwise, also for
// an empty or unparsable text.
std::optional<QUrl> webAddress(const QString& text);

}  // namespace tovra::app
