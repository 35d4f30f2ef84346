/*
 * Maps a connection error code to a sentence for the user by walking a fixed table from the top.
 * The first row that fits supplies the text, and a fallback row outside the table answers for
 * every other code, so the result is never empty. The language only chooses the column of the row
 * found.
 */
#include "screens/shared/connection_error_text.hpp"

namespace tovra::app {
namespace {

// A new row needs all three texts, and must stand above any prefix row that would also fit its
// code.
struct Row {
    const char* match;
    bool prefix;  // false: the whole code must equal `match`
    const char* en;
    const char* tr;
    const char* ru;
};

// First matching row wins.
constexpr Row kRows[] = {
    {"no_usable_profiles", false,
     "Device limit reached. Remove a device from your account on the website to sign in here.",
     "Cihaz limitiniz doldu. Yeni bir cihaz için hesabınızdan (web sitesi) bir cihazı kaldırın.",
     "Достигнут лимит устройств. Удалите устройство в личном кабинете на сайте, чтобы войти здесь."},
    {"empty_subscription", false, "Your subscription is not active on this device",
     "Aboneliğiniz bu cihazda aktif değil", "Ваша подписка не активна на этом устройстве"},
    {"no_subscription", false, "No subscription found", "Abonelik bulunamadı", "Подписка не найдена"},
    {"subscription_load_failed", false, "Couldn't load your subscription", "Abonelik yüklenemedi",
     "Не удалось загрузить подписку"},
    {"no_server", false, "No server selected", "Sunucu seçilmedi", "Сервер не выбран"},
    {"permission_denied", false, "VPN permission denied", "VPN izni reddedildi",
     "Разрешение на VPN отклонено"},
    {"connection_failed", false, "Couldn't connect", "Bağlanılamadı", "Не удалось подключиться"},
    {"vpn_error", false, "VPN error", "VPN hatası", "Ошибка VPN"},
    {"http_", true, "Server error", "Sunucu hatası", "Ошибка сервера"},
    {"network_error", true, "Network error", "Ağ hatası", "Ошибка сети"},
    {"parse_error", true, "Invalid response from server", "Sunucudan geçersiz yanıt",
     "Некорректный ответ сервера"},
};
// Kept out of kRows because its `match` is never compared; it only carries texts.
constexpr Row kOther = {"", false, "VPN error", "VPN hatası", "Ошибка VPN"};

// The language must equal "tr" or "ru" exactly: "tr-TR" or "TR" gives English. The texts hold
// letters outside Latin-1, hence the UTF-8 decoding.
QString inLanguage(const Row& row, QStringView language) {
    if (language == u"tr") return QString::fromUtf8(row.tr);
    if (language == u"ru") return QString::fromUtf8(row.ru);
    return QString::fromUtf8(row.en);
}

}  // namespace

QString connectionErrorText(QStringView code, QStringView language) {
    for (const auto& row : kRows) {
        const auto match = QString::fromLatin1(row.match);
        // Case counts in both comparisons. "http_503" fits the "http_" prefix, while "no_server_x"
        // equals no whole code and ends at the fallback.
        if (row.prefix ? code.startsWith(match) : code == match) return inLanguage(row, language);
    }
    return inLanguage(kOther, language);
}

}  // namespace tovra::app
