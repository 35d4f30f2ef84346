/*
 * Maps a connection state to everything the home screen draws for it. kRows holds one entry per
 * state, with English source texts and tone names rather than final values. homeStateRow finds the
 * entry, translates its texts and resolves its tones against the palette it is given. Nothing is
 * cached, so a change of language or palette needs a new call. announcementLocale is independent
 * of the table.
 */
#include "screens/home/home_state_row.hpp"

#include <QCoreApplication>

namespace tovra::app {
namespace {

using VpnState = ConnectionController::VpnState;

// An English source text; the translations are in the .ts files under "HomeStateRow".
using Text = const char*;

// The context has to match the one in the QT_TRANSLATE_NOOP marks; a text not found under it comes
// back in English.
QString translated(Text text) {
    return QCoreApplication::translate("HomeStateRow", text);
}

// The palette role or fixed colour a cell of the table names.
enum class Tone { Primary, Secondary, Muted, Violet, Orange, Red };

QColor colorOf(Tone tone, const AppColors& colors) {
    switch (tone) {
        case Tone::Primary:
            return colors.textPrimary;
        case Tone::Secondary:
            return colors.textSecondary;
        case Tone::Muted:
            return colors.textMuted;
        case Tone::Violet:
            return QColor::fromRgb(kHomeViolet);
        case Tone::Orange:
            return QColor::fromRgb(kHomeOrange);
        case Tone::Red:
            return QColor::fromRgb(kHomeRed);
    }
    // Reached only by a value outside the enum. With no default label, compilers can warn when a
    // new Tone has no case.
    return colors.textPrimary;
}

struct Row {
    VpnState state;
    Text title;
    Tone marker;
    Text label;
    Tone labelTone;
    Tone ring;
    const char* centreIcon;  // empty: the crest
    Text status;
    Tone statusTone;
    const char* statusIcon;
};

// The macro only marks a literal for extraction. Translation waits until homeStateRow runs, which
// lets the table be constexpr and still follow a later language change.
constexpr Text kConnecting = QT_TRANSLATE_NOOP("HomeStateRow", "Connecting...");
constexpr Text kReconnecting = QT_TRANSLATE_NOOP("HomeStateRow", "Reconnecting...");
constexpr Text kDisconnecting = QT_TRANSLATE_NOOP("HomeStateRow", "Disconnecting...");
constexpr Text kConnectionError = QT_TRANSLATE_NOOP("HomeStateRow", "Connection Error");

// Cells are matched to Row's members by position, so two swapped tones would compile unnoticed:
// Connecting has an orange marker but a violet ring. The first entry doubles as the fallback in
// homeStateRow.
constexpr Row kRows[] = {
    {VpnState::Disconnected, QT_TRANSLATE_NOOP("HomeStateRow", "VPN Not Connected"), Tone::Muted,
     QT_TRANSLATE_NOOP("HomeStateRow", "Connect"), Tone::Secondary, Tone::Muted, "power_settings_new",
     QT_TRANSLATE_NOOP("HomeStateRow", "Not Connected"), Tone::Muted, ""},
    {VpnState::Connecting, kConnecting, Tone::Orange, kConnecting, Tone::Secondary, Tone::Violet, "sync",
     kConnecting, Tone::Orange, ""},
    {VpnState::Connected, QT_TRANSLATE_NOOP("HomeStateRow", "VPN Connected"), Tone::Violet,
     QT_TRANSLATE_NOOP("HomeStateRow", "Disconnect"), Tone::Violet, Tone::Violet, "",
     QT_TRANSLATE_NOOP("HomeStateRow", "Protected"), Tone::Violet, "check"},
    {VpnState::Reconnecting, kReconnecting, Tone::Orange, QT_TRANSLATE_NOOP("HomeStateRow", "Reconnect"),
     Tone::Secondary, Tone::Violet, "sync", kReconnecting, Tone::Orange, ""},
    {VpnState::Disconnecting, kDisconnecting, Tone::Muted, kDisconnecting, Tone::Secondary, Tone::Muted,
     "sync", kDisconnecting, Tone::Muted, ""},
    {VpnState::Error, kConnectionError, Tone::Red, QT_TRANSLATE_NOOP("HomeStateRow", "Retry"), Tone::Red,
     Tone::Red, "error", kConnectionError, Tone::Red, "error"},
};

}  // namespace

HomeStateRow homeStateRow(VpnState state, const AppColors& colors) {
    // A state missing from the table gets the Disconnected texts. Each state has one entry, so the
    // order of the others does not matter.
    const Row* found = &kRows[0];
    for (const Row& row : kRows)
        if (row.state == state) found = &row;
    const Row& row = *found;
    const bool connected = state == VpnState::Connected;
    QColor cardBorder = colors.border;
    if (connected) {
        cardBorder = QColor::fromRgb(kHomeViolet);
        cardBorder.setAlphaF(0.45F);
    }
    HomeStateRow out;
    out.title = translated(row.title);
    out.titleColor = colorOf(connected ? Tone::Violet : Tone::Primary, colors);
    out.markerColor = colorOf(row.marker, colors);
    out.cardBorder = cardBorder;
    out.label = translated(row.label);
    out.labelColor = colorOf(row.labelTone, colors);
    out.ringColor = colorOf(row.ring, colors);
    out.centreIcon = QString::fromLatin1(row.centreIcon);
    // Both flags are derived from the icon cells, so they cannot disagree with them: Connected has
    // no centre icon and shows the crest, and Connected and Error have a status icon and read as
    // strong.
    out.showsCrest = out.centreIcon.isEmpty();
    out.statusText = translated(row.status);
    out.statusColor = colorOf(row.statusTone, colors);
    out.statusIcon = QString::fromLatin1(row.statusIcon);
    out.statusStrong = !out.statusIcon.isEmpty();
    // Disconnecting shares the sync icon with the connecting states but does not pulse.
    out.pulsing = connected || state == VpnState::Connecting || state == VpnState::Reconnecting;
    out.connected = connected;
    return out;
}

// Surrounding blanks are dropped: " en " gives "en", and a string of spaces gives "tr".
QString announcementLocale(const QString& settingsLanguage) {
    const QString code = settingsLanguage.trimmed();
    return code.isEmpty() ? QStringLiteral("tr") : code;
}

}  // namespace tovra::app
