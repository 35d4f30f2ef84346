#pragma once

#include <QString>
#include <QStringView>

namespace tovra::app {

// The tray menu's own texts, looked up by key ("connected", "disconnected", "connecting",
// "connect", "disconnect", "show", "quit") in the language of the translators installed now
// (English without one). A key that nobody has gives an empty text.
QString trayText(QStringView key);

}  // namespace tovra::app
