#pragma once

#include <QString>
#include <QStringView>

namespace tovra::app {

// The tray menu's own texts, looked up by key ("connected", "disconnected", "connecting",
// "connect", "disconnect", "show", "quit") and language code ("tr", "ru", "en"). A language that
// is not one of the three, or that lacks the key, gives the English text; a key that nobody has
// gives an empty text. The tray asks with the settings' language code as stored, not the
// resolved UI language.
QString trayText(QStringView key, QStringView languageCode);

}  // namespace tovra::app
