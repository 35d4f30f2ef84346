/*
 * Maps a connection error code to a translated sentence through a table searched from the top. One
 * code is answered before the table, because its sentence belongs to the account's error texts,
 * and a code that fits no row gets the fallback. The table holds only English sources; translation
 * happens on each call, so the result follows the translators installed at that moment.
 */
#include "l10n/connection_error_text.hpp"

#include "account/error_text.hpp"

#include <QCoreApplication>

namespace tovra::app {
namespace {

struct Row {
    const char* match;
    bool prefix;       // false: the whole code must equal `match`
    const char* text;  // English source; the translations are under "ConnectionErrors"
};

// First matching row wins. "no_usable_profiles" is the device limit, whose sentence the account's
// error texts hold.
constexpr Row kRows[] = {
    {"empty_subscription", false,
     QT_TRANSLATE_NOOP("ConnectionErrors", "Your subscription is not active on this device")},
    {"no_subscription", false, QT_TRANSLATE_NOOP("ConnectionErrors", "No subscription found")},
    {"subscription_load_failed", false,
     QT_TRANSLATE_NOOP("ConnectionErrors", "Couldn't load your subscription")},
    {"no_server", false, QT_TRANSLATE_NOOP("ConnectionErrors", "No server selected")},
    {"permission_denied", false, QT_TRANSLATE_NOOP("ConnectionErrors", "VPN permission denied")},
    {"connection_failed", false, QT_TRANSLATE_NOOP("ConnectionErrors", "Couldn't connect")},
    {"vpn_error", false, QT_TRANSLATE_NOOP("ConnectionErrors", "VPN error")},
    {"http_", true, QT_TRANSLATE_NOOP("ConnectionErrors", "Server error")},
    {"network_error", true, QT_TRANSLATE_NOOP("ConnectionErrors", "Network error")},
    {"parse_error", true, QT_TRANSLATE_NOOP("ConnectionErrors", "Invalid response from server")},
};
// The macro only marks the text for extraction. Its context must equal the one given to translate,
// or no translation is found and the English shows.
constexpr const char* kOther = QT_TRANSLATE_NOOP("ConnectionErrors", "VPN error");

}  // namespace

QString connectionErrorText(QStringView code) {
    if (code == QLatin1String("no_usable_profiles")) return errorText(QStringLiteral("device_limit_reached"));
    for (const auto& row : kRows) {
        const auto match = QLatin1String(row.match);
        // "http_503" fits the prefix row "http_", but "no_server_x" equals no whole code and falls
        // through to the fallback.
        if (row.prefix ? code.startsWith(match) : code == match)
            return QCoreApplication::translate("ConnectionErrors", row.text);
    }
    return QCoreApplication::translate("ConnectionErrors", kOther);
}

}  // namespace tovra::app
