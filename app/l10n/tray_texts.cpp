#include "l10n/tray_texts.hpp"

#include <array>

namespace tovra::app {
namespace {

struct Row {
    const char16_t* key;
    const char16_t* tr;
    const char16_t* ru;
    const char16_t* en;
};

// Every row holds all three languages. The ellipsis of "connecting" is the single character U+2026.
constexpr std::array<Row, 7> kRows{{
    {u"connected", u"Bağlı", u"Подключено", u"Connected"},
    {u"disconnected", u"Bağlı değil", u"Отключено", u"Disconnected"},
    {u"connecting", u"Bağlanıyor\u2026", u"Подключение\u2026", u"Connecting\u2026"},
    {u"connect", u"Bağlan", u"Подключить", u"Connect"},
    {u"disconnect", u"Bağlantıyı Kes", u"Отключить", u"Disconnect"},
    {u"show", u"Pencereyi Göster", u"Показать окно", u"Show Window"},
    {u"quit", u"Çıkış", u"Выход", u"Quit"},
}};

}  // namespace

QString trayText(QStringView key, QStringView languageCode) {
    for (const Row& row : kRows) {
        if (key != QStringView(row.key)) continue;
        if (languageCode == u"tr") return QString::fromUtf16(row.tr);
        if (languageCode == u"ru") return QString::fromUtf16(row.ru);
        return QString::fromUtf16(row.en);
    }
    return {};
}

}  // namespace tovra::app
