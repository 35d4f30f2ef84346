#pragma once

#include <QString>
#include <QStringView>

namespace tovra::app {

// The user's text for a connection error code of the connection controller, in the language of
// the translators installed now. Whole codes ("no_server", ...) and prefixes ("http_",
// "network_error", "parse_error") are matched in that order; "no_usable_profiles" reads as the
// device limit of the account's error texts; anything else reads "VPN error".
QString connectionErrorText(QStringView code);

}  // namespace tovra::app
