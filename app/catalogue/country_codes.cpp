#include "catalogue/country_codes.hpp"

#include <array>
#include <initializer_list>

#include <QString>

#include "catalogue/unicode_text.hpp"

namespace tovra::app {

namespace {

struct Country {
    const char* code;
    std::initializer_list<const char16_t*> keys;
};

// No key is a prefix of a key with another code, so the order does not matter. The keys
// beginning "i\u0307" are what lower-casing the Turkish capital İ gives.
const std::array<Country, 14> kCountries = {{
    {"DE", {u"almanya", u"germany", u"германия"}},
    {"US", {u"abd", u"amerika", u"united states", u"usa", u"сша"}},
    {"NL", {u"hollanda", u"netherlands", u"нидерланды"}},
    {"TR", {u"türkiye", u"turkiye", u"turkey", u"турция"}},
    {"GB", {u"i\u0307ngiltere", u"ingiltere", u"united kingdom", u"britain", u"великобритания"}},
    {"FR", {u"fransa", u"france", u"франция"}},
    {"JP", {u"japonya", u"japan", u"япония"}},
    {"SG", {u"singapur", u"singapore", u"сингапур"}},
    {"CA", {u"kanada", u"canada", u"канада"}},
    {"PL", {u"polonya", u"poland", u"польша"}},
    {"CH", {u"i\u0307sviçre", u"isvicre", u"switzerland", u"швейцария"}},
    {"RU", {u"rusya", u"russia", u"россия"}},
    {"FI", {u"finlandiya", u"finland", u"финляндия"}},
    {"SE", {u"i\u0307sveç", u"isvec", u"sweden", u"швеция"}},
}};

constexpr char32_t kFirstIndicator = 0x1F1E6;
constexpr char32_t kLastIndicator = 0x1F1FF;

std::optional<char> indicatorLetter(QStringView text, qsizetype at) {
    if (text.size() < at + 2 || !text[at].isHighSurrogate() || !text[at + 1].isLowSurrogate())
        return std::nullopt;
    const char32_t cp = QChar::surrogateToUcs4(text[at], text[at + 1]);
    if (cp < kFirstIndicator || cp > kLastIndicator) return std::nullopt;
    return static_cast<char>('A' + (cp - kFirstIndicator));
}

}  // namespace

std::optional<std::string> leadingFlagLetters(QStringView text) {
    const auto first = indicatorLetter(text, 0);
    const auto second = first ? indicatorLetter(text, 2) : std::nullopt;
    if (!second) return std::nullopt;
    return std::string{*first, *second};
}

std::optional<std::string> countryCode(std::string_view name) {
    // Read as the screens show it: a direction mark or a control character in front hides no key.
    const QString text = withoutControls(toQString(name)).trimmed();
    if (text.isEmpty()) return std::nullopt;
    if (auto letters = leadingFlagLetters(text)) return letters;
    const QString lower = text.toLower();
    for (const Country& country : kCountries) {
        for (const char16_t* key : country.keys) {
            if (lower.startsWith(QStringView(key))) return std::string(country.code);
        }
    }
    return std::nullopt;
}

}  // namespace tovra::app
