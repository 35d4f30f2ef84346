#include "screens/home/home_state_row.hpp"

namespace tovra::app {
namespace {

using VpnState = ConnectionController::VpnState;

struct Text {
    const char* en;
    const char* tr;
    const char* ru;
};

QString inLanguage(const Text& text, QStringView language) {
    if (language == u"tr") return QString::fromUtf8(text.tr);
    if (language == u"ru") return QString::fromUtf8(text.ru);
    return QString::fromUtf8(text.en);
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

constexpr Text kConnecting{"Connecting...", "Bağlanıyor...", "Подключение..."};
constexpr Text kReconnecting{"Reconnecting...", "Yeniden Bağlanıyor...", "Переподключение..."};
constexpr Text kDisconnecting{"Disconnecting...", "Bağlantı Kesiliyor...", "Отключение..."};
constexpr Text kConnectionError{"Connection Error", "Bağlantı Hatası", "Ошибка подключения"};

constexpr Row kRows[] = {
    {VpnState::Disconnected,
     {"VPN Not Connected", "VPN Bağlı Değil", "VPN отключён"},
     Tone::Muted,
     {"Connect", "Bağlan", "Подключиться"},
     Tone::Secondary,
     Tone::Muted,
     "power_settings_new",
     {"Not Connected", "Bağlı Değil", "Не подключено"},
     Tone::Muted,
     ""},
    {VpnState::Connecting, kConnecting, Tone::Orange, kConnecting, Tone::Secondary, Tone::Violet, "sync",
     kConnecting, Tone::Orange, ""},
    {VpnState::Connected,
     {"VPN Connected", "VPN Bağlı", "VPN подключён"},
     Tone::Violet,
     {"Disconnect", "Bağlantı Kes", "Отключиться"},
     Tone::Violet,
     Tone::Violet,
     "",
     {"Protected", "Korumalı", "Защищено"},
     Tone::Violet,
     "check"},
    {VpnState::Reconnecting,
     kReconnecting,
     Tone::Orange,
     {"Reconnect", "Yeniden Bağlan", "Переподключиться"},
     Tone::Secondary,
     Tone::Violet,
     "sync",
     kReconnecting,
     Tone::Orange,
     ""},
    {VpnState::Disconnecting, kDisconnecting, Tone::Muted, kDisconnecting, Tone::Secondary, Tone::Muted,
     "sync", kDisconnecting, Tone::Muted, ""},
    {VpnState::Error,
     kConnectionError,
     Tone::Red,
     {"Retry", "Tekrar Dene", "Повторить"},
     Tone::Red,
     Tone::Red,
     "error",
     kConnectionError,
     Tone::Red,
     "error"},
};

}  // namespace

HomeStateRow homeStateRow(VpnState state, QStringView language, const AppColors& colors) {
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
    out.title = inLanguage(row.title, language);
    out.titleColor = colorOf(connected ? Tone::Violet : Tone::Primary, colors);
    out.markerColor = colorOf(row.marker, colors);
    out.cardBorder = cardBorder;
    out.label = inLanguage(row.label, language);
    out.labelColor = colorOf(row.labelTone, colors);
    out.ringColor = colorOf(row.ring, colors);
    out.centreIcon = QString::fromLatin1(row.centreIcon);
    out.showsCrest = out.centreIcon.isEmpty();
    out.statusText = inLanguage(row.status, language);
    out.statusColor = colorOf(row.statusTone, colors);
    out.statusIcon = QString::fromLatin1(row.statusIcon);
    out.statusStrong = !out.statusIcon.isEmpty();
    out.pulsing = connected || state == VpnState::Connecting || state == VpnState::Reconnecting;
    out.connected = connected;
    return out;
}

QString announcementLocale(const QString& settingsLanguage) {
    const QString code = settingsLanguage.trimmed();
    return code.isEmpty() ? QStringLiteral("tr") : code;
}

}  // namespace tovra::app
