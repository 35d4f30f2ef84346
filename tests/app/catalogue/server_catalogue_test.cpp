// The catalogue's rules: display names, country codes, labels, search and selection.
#include <gtest/gtest.h>

#include "catalogue/country_codes.hpp"
#include "catalogue/server_catalogue.hpp"

namespace tovra::app {
namespace {

const std::string kGermanFlag = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";  // U+1F1E9 U+1F1EA
const std::string kIndicatorA = "\xF0\x9F\x87\xA6";                  // U+1F1E6 alone

ServerEntryPtr entry(std::string name) {
    return std::make_shared<ServerEntry>(ServerEntry{std::move(name), std::nullopt, "vless://u@h:1", true});
}

TEST(ServerCatalogue, CountryCode) {
    struct Case {
        std::string name;
        std::optional<std::string> code;
    };
    const Case cases[] = {
        {kGermanFlag + " Frankfurt", "DE"},
        {"  Germany - Frankfurt", "DE"},
        {"Frankfurt, Germany", std::nullopt},
        {"İsviçre Zürih", "CH"},  // İ lower-cases to i + U+0307
        {"Isvicre 2", "CH"},
        {"İngiltere", "GB"},
        {"Ingiltere", "GB"},
        {"İsveç", "SE"},
        {"ABD New York", "US"},
        {"USA", "US"},
        {"Türkiye İstanbul", "TR"},
        {"ГЕРМАНИЯ Берлин", "DE"},
        {"Нидерланды", "NL"},
        {"\xF0\x9F\x87\xBD\xF0\x9F\x87\xBD test", "XX"},  // any pair gives its letters
        {kIndicatorA + " Germany", std::nullopt},         // one indicator is no flag, and hides the key
        {kIndicatorA + kGermanFlag, "AD"},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"Server", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(countryCode(c.name), c.code) << c.name;
}

TEST(ServerCatalogue, DisplayName) {
    struct Case {
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {kGermanFlag + " \xE2\x80\x94 Frankfurt", "Frankfurt"},  // em dash
        {kGermanFlag + "\xE2\x80\x93| ,\xC2\xB7-Frankfurt 2 ", "Frankfurt 2"},
        {kGermanFlag, ""},
        {"  " + kGermanFlag + "Frankfurt - Main  ", "Frankfurt - Main"},
        {kIndicatorA + " Frankfurt", kIndicatorA + " Frankfurt"},
        {"  - Frankfurt ", "- Frankfurt"},
    };
    for (const Case& c : cases) EXPECT_EQ(displayName(c.name), c.shown) << c.name;
}

TEST(ServerCatalogue, ServerLabel) {
    const auto frankfurt = entry(kGermanFlag + " Frankfurt");
    const auto blank = entry("  ");
    EXPECT_EQ(serverLabel(frankfurt.get(), "en"), "Frankfurt");
    EXPECT_EQ(serverLabel(nullptr, "en"), "Automatic Server");
    EXPECT_EQ(serverLabel(nullptr, "tr"), "Otomatik Sunucu");
    EXPECT_EQ(serverLabel(blank.get(), "ru"), "Автоматический сервер");
    EXPECT_EQ(serverLabel(nullptr, "de"), "Automatic Server");
}

TEST(ServerCatalogue, SearchLooksAtTheNameOnly) {
    const std::vector servers = {entry(kGermanFlag + " Frankfurt"), entry("Germany Berlin"), entry("СТАМБУЛ"),
                                 entry("Amsterdam")};
    const auto names = [&](std::string_view query) {
        std::vector<std::string> out;
        for (const auto& e : filterServers(servers, query)) out.push_back(e->name);
        return out;
    };
    EXPECT_EQ(names("GERMANY"), std::vector<std::string>{"Germany Berlin"});  // not the flag's country
    EXPECT_EQ(names("de"), std::vector<std::string>{});
    EXPECT_EQ(names("стамб"), std::vector<std::string>{"СТАМБУЛ"});
    EXPECT_EQ(names("").size(), servers.size());
    EXPECT_EQ(names("r"),
              (std::vector<std::string>{kGermanFlag + " Frankfurt", "Germany Berlin", "Amsterdam"}));
}

TEST(ServerCatalogue, SelectionAfterLoad) {
    const auto oldBerlin = entry("Berlin");
    const auto berlin = entry("Berlin");
    const auto paris = entry("Paris");
    const auto secondParis = entry("Paris");
    const std::vector<ServerEntryPtr> list = {paris, berlin, secondParis};

    // Same name: the new entry with that name, whether idle or connected.
    EXPECT_EQ(selectionAfterLoad(list, oldBerlin, false), berlin);
    EXPECT_EQ(selectionAfterLoad(list, oldBerlin, true), berlin);
    // Duplicate names: the first of them.
    EXPECT_EQ(selectionAfterLoad(list, entry("Paris"), false), paris);
    // Vanished name: the first entry while idle, the old entry while a tunnel is up.
    const auto rome = entry("Rome");
    EXPECT_EQ(selectionAfterLoad(list, rome, false), paris);
    EXPECT_EQ(selectionAfterLoad(list, rome, true), rome);
    // No selection: the first entry while idle; still none while a tunnel is up.
    EXPECT_EQ(selectionAfterLoad(list, nullptr, false), paris);
    EXPECT_EQ(selectionAfterLoad(list, nullptr, true), nullptr);
    // Names compare exactly.
    EXPECT_EQ(selectionAfterLoad(list, entry("berlin"), false), paris);
}

}  // namespace
}  // namespace tovra::app
