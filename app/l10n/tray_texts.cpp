#include "l10n/tray_texts.hpp"

#include <QCoreApplication>

#include <array>

namespace tovra::app {
namespace {

struct Row {
    const char* key;
    const char* text;  // English source; the translations are in the .ts files under "TrayTexts"
};

// The ellipsis of "connecting" is the single character U+2026.
constexpr std::array<Row, 7> kRows{{
    {"connected", QT_TRANSLATE_NOOP("TrayTexts", "Connected")},
    {"disconnected", QT_TRANSLATE_NOOP("TrayTexts", "Disconnected")},
    {"connecting", QT_TRANSLATE_NOOP("TrayTexts", "Connecting…")},
    {"connect", QT_TRANSLATE_NOOP("TrayTexts", "Connect")},
    {"disconnect", QT_TRANSLATE_NOOP("TrayTexts", "Disconnect")},
    {"show", QT_TRANSLATE_NOOP("TrayTexts", "Show Window")},
    {"quit", QT_TRANSLATE_NOOP("TrayTexts", "Quit")},
}};

}  // namespace

QString trayText(QStringView key) {
    for (const Row& row : kRows)
        if (key == QLatin1String(row.key)) return QCoreApplication::translate("TrayTexts", row.text);
    return {};
}

}  // namespace tovra::app
