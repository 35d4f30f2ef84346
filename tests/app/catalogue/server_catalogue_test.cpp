// The catalogue's rules: display names, country codes, labels, search and selection.
#include <gtest/gtest.h>

#include "catalogue/country_codes.hpp"
#include "catalogue/server_catalogue.hpp"
#include "catalogue/server_choice.hpp"
#include "marking_translator.hpp"

namespace tovra::app {
namespace {

// Regional indicators run from U+1F1E6 for A, so offsets 3 and 4 spell D and E. Each takes four
// bytes in UTF-8.
const std::string kGermanFlag = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";  // U+1F1E9 U+1F1EA
const std::string kIndicatorA = "\xF0\x9F\x87\xA6";                  // U+1F1E6 alone

// Each call makes a new object, and shared pointers compare by address, so two entries with the
// same name are still unequal. The selection tests rely on this.
ServerEntryPtr entry(std::string name) {
    return std::make_shared<ServerEntry>(ServerEntry{std::move(name), std::nullopt, "vless://u@h:1", true});
}

TEST(ServerCatalogue, CountryCode) {
    struct Case {
        std::string name;
        std::optional<std::string> code;
    };
    // A flag at the front decides first; otherwise the name has to begin with a known country key,
    // after any blanks. So "  Germany - Frankfurt" gives DE, but "Frankfurt, Germany" gives
    // nothing. Indicators pair up from the left: A followed by the flag's D and E reads as "AD",
    // and the E is left over.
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
    // Separators are dropped only when they follow a flag: flag, dash, "Frankfurt" shows
    // "Frankfurt", while "  - Frankfurt " merely loses its outer blanks and keeps its dash. A
    // separator inside the name, as in "Frankfurt - Main", stays too.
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

// Names are written by whoever serves the subscription: nothing in one may reverse or reorder
// what is shown, break a line, or grow without end.
TEST(ServerCatalogue, NamesFromOutsideCannotSpoofOrSplit) {
    const std::string rlo = "\xE2\x80\xAE";  // U+202E RIGHT-TO-LEFT OVERRIDE
    const std::string lri = "\xE2\x81\xA6";  // U+2066 LEFT-TO-RIGHT ISOLATE
    const std::string pdi = "\xE2\x81\xA9";  // U+2069 POP DIRECTIONAL ISOLATE
    const std::string rlm = "\xE2\x80\x8F";  // U+200F RIGHT-TO-LEFT MARK
    const std::string lineSeparator = "\xE2\x80\xA8";
    struct Case {
        const char* what;
        std::string name;
        std::string plain;  // plainName: the tray's form, flag kept
        std::string shown;  // displayName: the list's and the home card's form
        std::optional<std::string> code;
    };
    // Some literals are split after an escape because a hex escape takes in every hex digit that
    // follows: "\\xAA" directly before "b" would be read as one longer number.
    const Case cases[] = {
        // Shown raw, "Frankfurt \u202ESU-ynamreG" reads "Frankfurt Germany-US".
        {"override that reverses the country", "Frankfurt " + rlo + "SU-ynamreG", "Frankfurt SU-ynamreG",
         "Frankfurt SU-ynamreG", std::nullopt},
        {"override in front hides no key", rlo + "Germany 1", "Germany 1", "Germany 1", "DE"},
        {"isolate and mark", lri + "Paris" + pdi + rlm + " 2", "Paris 2", "Paris 2", std::nullopt},
        {"embeddings and overrides U+202A to U+202E",
         "a\xE2\x80\xAA"
         "b\xE2\x80\xAB"
         "c\xE2\x80\xAC"
         "d\xE2\x80\xAD"
         "e",
         "abcde", "abcde", std::nullopt},
        {"tab between words", "Germany\tFrankfurt", "Germany Frankfurt", "Germany Frankfurt", "DE"},
        {"line breaks and separators", "Frankfurt\r\nMain" + lineSeparator + "2", "Frankfurt  Main 2",
         "Frankfurt  Main 2", std::nullopt},
        {"other controls vanish", std::string("Ber\x1B[31mlin\x07\x7F") + "\xC2\x85" + "x", "Ber[31mlin x",
         "Ber[31mlin x", std::nullopt},
        {"controls around a flag", "\t" + rlo + kGermanFlag + " \xE2\x80\x94 Frankfurt\n",
         kGermanFlag + " \xE2\x80\x94 Frankfurt", "Frankfurt", "DE"},
        {"nothing but controls", rlo + "\t\n" + lri, "", "", std::nullopt},
        {"nothing to remove", "Zürich İsviçre", "Zürich İsviçre", "Zürich İsviçre", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Tabs, line breaks and line separators turn into one blank each, so "\\r\\n" gives two
        // blanks. Other controls are removed without a trace: the escape character goes, but the
        // "[31m" after it is ordinary text and stays. U+0085 is a line break too, hence the blank
        // before "x".
        EXPECT_EQ(plainName(c.name), c.plain);
        EXPECT_EQ(displayName(c.name), c.shown);
        // The code is found as if the controls were not there: an override in front of "Germany 1"
        // still gives DE, and so does a tab right after the key.
        EXPECT_EQ(countryCode(c.name), c.code);
    }
    // A name that cleans down to nothing is treated like a blank one, so the label never comes out
    // empty.
    const auto onlyControls = entry(rlo + "\t" + lri);
    EXPECT_EQ(serverLabel(onlyControls.get()), "Automatic Server");
}

// The limit is 120 characters as a reader sees them, not bytes or code points, and the ellipsis
// counts towards it. 121 letters therefore become 119 and the ellipsis.
TEST(ServerCatalogue, LongNamesAreCappedWithoutCuttingACharacter) {
    const std::string ellipsis = "\xE2\x80\xA6";
    const std::string eAcute = "e\xCC\x81";  // e + COMBINING ACUTE ACCENT: one character, two code points
    // Three code points and eleven bytes, but one character on screen; a cut at the joiner would
    // split it into two people.
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9";  // man ZWJ woman
    const auto repeat = [](const std::string& unit, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += unit;
        return out;
    };
    struct Case {
        const char* what;
        std::string name;
        std::string shown;
    };
    // In the case with a blank, 118 letters and the blank fill the 119 places before the ellipsis,
    // and the blank is then dropped, which leaves 118 letters. In the flag case the raw name is
    // 122 characters long, but 120 remain once the flag and its blank are gone, so nothing is cut.
    const Case cases[] = {
        {"exactly the limit stays", repeat("a", 120), repeat("a", 120)},
        {"one more is cut", repeat("a", 121), repeat("a", 119) + ellipsis},
        {"flag emoji are whole", repeat(kGermanFlag, 130), repeat(kGermanFlag, 119) + ellipsis},
        {"accents stay on their letter", repeat(eAcute, 125), repeat(eAcute, 119) + ellipsis},
        {"joined emoji stay joined", repeat(family, 121), repeat(family, 119) + ellipsis},
        {"no blank before the ellipsis", repeat("a", 118) + " b" + repeat("c", 10),
         repeat("a", 118) + ellipsis},
        {"counted after the flag goes", kGermanFlag + " " + repeat("a", 120), repeat("a", 120)},
        {"counted after controls go", repeat("a\xE2\x80\x8F", 120), repeat("a", 120)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(displayName(c.name), c.shown);
    }
    EXPECT_EQ(plainName(repeat("a", 200)), repeat("a", 119) + ellipsis);
    // The tray's form keeps the flag, and counts it as one character.
    EXPECT_EQ(plainName(kGermanFlag + repeat("a", 120)), kGermanFlag + repeat("a", 118) + ellipsis);
}

TEST(ServerCatalogue, ServerLabel) {
    const auto frankfurt = entry(kGermanFlag + " Frankfurt");
    // A real entry whose name is blank; it must get the same label as no entry at all.
    const auto blank = entry("  ");
    EXPECT_EQ(serverLabel(frankfurt.get()), "Frankfurt");
    EXPECT_EQ(serverLabel(nullptr), "Automatic Server");
    EXPECT_EQ(serverLabel(blank.get()), "Automatic Server");
    // The automatic label is translated; a server's own name never is.
    const tovra::test::MarkingTranslator marking(QStringLiteral("ServerCatalogue"));
    // The label is translated at the time of the call: this same call gave plain text before the
    // marking translator existed. The unmarked checks must therefore stay above its declaration.
    EXPECT_EQ(serverLabel(nullptr), "[Automatic Server]");
    EXPECT_EQ(serverLabel(blank.get()), "[Automatic Server]");
    EXPECT_EQ(serverLabel(frankfurt.get()), "Frankfurt");
}

TEST(ServerCatalogue, SearchLooksAtTheNameOnly) {
    const std::vector servers = {entry(kGermanFlag + " Frankfurt"), entry("Germany Berlin"), entry("СТАМБУЛ"),
                                 entry("Amsterdam")};
    // Collects the names in the order filterServers returns them, so the comparisons below check
    // the order as well as the matches.
    const auto names = [&](std::string_view query) {
        std::vector<std::string> out;
        for (const auto& e : filterServers(servers, query)) out.push_back(e->name);
        return out;
    };
    EXPECT_EQ(names("GERMANY"), std::vector<std::string>{"Germany Berlin"});  // not the flag's country
    // A flag is made of indicator symbols, not the letters "de", so the Frankfurt entry does not
    // match.
    EXPECT_EQ(names("de"), std::vector<std::string>{});
    // Case is ignored beyond ASCII as well.
    EXPECT_EQ(names("стамб"), std::vector<std::string>{"СТАМБУЛ"});
    EXPECT_EQ(names("").size(), servers.size());
    // The query may match anywhere in a name, here inside "Frankfurt", "Germany" and "Amsterdam",
    // and the matches keep the list's order.
    EXPECT_EQ(names("r"),
              (std::vector<std::string>{kGermanFlag + " Frankfurt", "Germany Berlin", "Amsterdam"}));
}

TEST(ServerCatalogue, SelectionAfterLoad) {
    // Stands for the selection made before a reload: same name as the entry below, but another
    // object, so the checks can tell which of the two came back.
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
    // The last argument says whether a tunnel is up. Rome is not in the new list, so when idle the
    // selection moves to the list's first entry.
    EXPECT_EQ(selectionAfterLoad(list, rome, false), paris);
    // The result need not be a member of the list: the tunnel still runs through this entry, so it
    // stays selected.
    EXPECT_EQ(selectionAfterLoad(list, rome, true), rome);
    // No selection: the first entry while idle; still none while a tunnel is up.
    EXPECT_EQ(selectionAfterLoad(list, nullptr, false), paris);
    EXPECT_EQ(selectionAfterLoad(list, nullptr, true), nullptr);
    // Names compare exactly.
    EXPECT_EQ(selectionAfterLoad(list, entry("berlin"), false), paris);
}

TEST(ServerCatalogue, NextServerFollowsThePickThenTheMeasurementThenTheList) {
    const auto first = entry("First");
    const auto picked = entry("Picked");
    const auto fastest = entry("Fastest");
    const std::vector<ServerEntryPtr> list = {first, picked, fastest};
    struct Case {
        const char* what;
        ServerEntryPtr selected;
        // True when the user picked the selected entry, false when a load put it there. Only a
        // user's pick outranks the measurement.
        bool chosen;
        std::vector<ServerEntryPtr> servers;
        // Null when there is no recent measurement to go by.
        ServerEntryPtr fastest;
        ServerEntryPtr expected;
        // Tells which step decided. First covers everything after the pick and the measurement,
        // including a kept selection and an empty result.
        ServerRule rule;
    };
    // Take a selected entry that the user did not pick: with a measurement the fastest server
    // wins, and without one the selection stays, even when it is second in the list as "Picked"
    // is. The head of the list is used when nothing is selected.
    const std::vector<Case> cases = {
        {"the user's pick", picked, true, list, fastest, picked, ServerRule::Chosen},
        {"a load's selection gives way to a recent test", first, false, list, fastest, fastest,
         ServerRule::Fastest},
        {"no selection, a recent test", nullptr, false, list, fastest, fastest, ServerRule::Fastest},
        {"a load's selection, untested", first, false, list, nullptr, first, ServerRule::First},
        {"a selection kept while connected, untested", picked, false, list, nullptr, picked,
         ServerRule::First},
        {"no selection, untested", nullptr, false, list, nullptr, first, ServerRule::First},
        {"nothing at all", nullptr, false, {}, nullptr, nullptr, ServerRule::First},
    };
    for (const Case& c : cases) {
        // The chosen server is null when there is no selection, no measurement and an empty list,
        // so callers have to check it before use.
        const ServerChoice choice = chooseServer(c.selected, c.chosen, c.servers, c.fastest);
        EXPECT_EQ(choice.server, c.expected) << c.what;
        EXPECT_EQ(choice.rule, c.rule) << c.what;
    }
}

}  // namespace
}  // namespace tovra::app
