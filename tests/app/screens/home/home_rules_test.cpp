// The home screen's table of texts and colours per connection state, and the announcement's
// language, without a window.
#include "screens/home/home_state_row.hpp"

#include "marking_translator.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using tovra::app::AppColors;
using tovra::app::homeStateRow;
using VpnState = tovra::app::ConnectionController::VpnState;

// A palette whose roles all differ, so a cell that names the wrong role shows.
AppColors distinctPalette() {
    // Roles not set here keep whatever AppColors gives them, so a role that a test compares needs
    // its own value in this list. QColor ignores the missing alpha byte in these numbers and makes
    // each colour opaque.
    AppColors c;
    c.surface = QColor(0x101010);
    c.surfaceRaised = QColor(0x202020);
    c.border = QColor(0x303030);
    c.textPrimary = QColor(0x404040);
    c.textSecondary = QColor(0x505050);
    c.textMuted = QColor(0x606060);
    return c;
}

// The first three tones resolve to roles of the test palette. The last three are fixed accents
// that must come out the same whatever palette is passed in.
enum class Tone { Primary, Secondary, Muted, Violet, Orange, Red };

QColor colorOf(Tone tone) {
    const AppColors c = distinctPalette();
    switch (tone) {
        case Tone::Primary:
            return c.textPrimary;
        case Tone::Secondary:
            return c.textSecondary;
        case Tone::Muted:
            return c.textMuted;
        case Tone::Violet:
            return QColor(0x8B5CF6);
        case Tone::Orange:
            return QColor(0xF5A524);
        case Tone::Red:
            return QColor(0xF0616D);
    }
    // Reached only for a value outside the enumerators; the result is an invalid QColor, which
    // equals none of the colours above.
    return {};
}

// The English source of a text; what it reads in other languages is the translations' business.
using Texts = const char*;

// One expected row. The title doubles as the trace label in both tests, so it should stay unique
// per state.
struct Case {
    VpnState state;
    Texts title;
    Tone marker;
    Texts label;
    Tone labelTone;
    Tone ring;
    const char* centre;  // icon name, or "crest"
    Texts status;
    Tone statusTone;
    // Empty means no icon, and the row must then also report statusStrong as false.
    const char* statusIcon;
    bool pulsing;
};

// Both state tests walk this table, so a state is covered only once it has an entry here.
const Case kCases[] = {
    {VpnState::Disconnected, "VPN Not Connected", Tone::Muted, "Connect", Tone::Secondary, Tone::Muted,
     "power_settings_new", "Not Connected", Tone::Muted, "", false},
    {VpnState::Connecting, "Connecting...", Tone::Orange, "Connecting...", Tone::Secondary, Tone::Violet,
     "sync", "Connecting...", Tone::Orange, "", true},
    {VpnState::Connected, "VPN Connected", Tone::Violet, "Disconnect", Tone::Violet, Tone::Violet, "crest",
     "Protected", Tone::Violet, "check", true},
    {VpnState::Reconnecting, "Reconnecting...", Tone::Orange, "Reconnect", Tone::Secondary, Tone::Violet,
     "sync", "Reconnecting...", Tone::Orange, "", true},
    {VpnState::Disconnecting, "Disconnecting...", Tone::Muted, "Disconnecting...", Tone::Secondary,
     Tone::Muted, "sync", "Disconnecting...", Tone::Muted, "", false},
    {VpnState::Error, "Connection Error", Tone::Red, "Retry", Tone::Red, Tone::Red, "error",
     "Connection Error", Tone::Red, "error", false},
};

TEST(HomeStateRowTest, EachStateGivesItsTextsColoursAndIcons) {
    const AppColors palette = distinctPalette();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.title);
        const auto row = homeStateRow(c.state, palette);
        // No translator is installed in this test, so the row's texts come back as their English
        // source.
        EXPECT_EQ(row.title.toStdString(), c.title);
        EXPECT_EQ(row.label.toStdString(), c.label);
        EXPECT_EQ(row.statusText.toStdString(), c.status);
        EXPECT_EQ(row.markerColor, colorOf(c.marker));
        EXPECT_EQ(row.labelColor, colorOf(c.labelTone));
        EXPECT_EQ(row.ringColor, colorOf(c.ring));
        EXPECT_EQ(row.statusColor, colorOf(c.statusTone));
        EXPECT_EQ(row.statusIcon.toStdString(), c.statusIcon);
        // The flag is derived from the icon: Connected has "check", so true is expected;
        // Connecting has "", so false.
        EXPECT_EQ(row.statusStrong, std::string(c.statusIcon).size() > 0);
        EXPECT_EQ(row.showsCrest, std::string(c.centre) == "crest");
        // The crest replaces the icon: for Connected the centre icon must be empty, while
        // Connecting must give "sync".
        EXPECT_EQ(row.centreIcon.toStdString(), row.showsCrest ? "" : c.centre);
        EXPECT_EQ(row.pulsing, c.pulsing);
        const bool connected = c.state == VpnState::Connected;
        EXPECT_EQ(row.connected, connected);
        EXPECT_EQ(row.titleColor, connected ? colorOf(Tone::Violet) : palette.textPrimary);
        QColor violetBorder(0x8B5CF6);
        // QColor equality includes alpha, so an opaque violet border would fail for Connected.
        violetBorder.setAlphaF(0.45F);
        EXPECT_EQ(row.cardBorder, connected ? violetBorder : palette.border);
    }
}

// The row's three texts go through the translators, so a language switch reaches them.
TEST(HomeStateRowTest, TextsFollowTheInstalledTranslators) {
    // Kept in a named variable so that it lives through the whole loop; a temporary would be
    // destroyed before the first row is built.
    const tovra::test::MarkingTranslator marking(QStringLiteral("HomeStateRow"));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.title);
        const auto row = homeStateRow(c.state, distinctPalette());
        EXPECT_EQ(row.title, tovra::test::MarkingTranslator::marked(c.title));
        EXPECT_EQ(row.label, tovra::test::MarkingTranslator::marked(c.label));
        EXPECT_EQ(row.statusText, tovra::test::MarkingTranslator::marked(c.status));
    }
}

TEST(AnnouncementLocaleTest, BlankSettingsLanguageAsksForTurkish) {
    struct Row {
        const char* setting;
        const char* locale;
    };
    // Whitespace alone counts as blank, so three spaces give "tr" just as "" does. Padding around
    // a code is dropped: " ru " gives "ru".
    const Row rows[] = {{"en", "en"}, {"ru", "ru"}, {"", "tr"}, {"   ", "tr"}, {" ru ", "ru"}};
    for (const Row& c : rows) {
        // The quotes keep the empty and the all-spaces settings distinguishable in a failure
        // message.
        SCOPED_TRACE(std::string("'") + c.setting + "'");
        EXPECT_EQ(tovra::app::announcementLocale(QString::fromUtf8(c.setting)).toStdString(), c.locale);
    }
}

}  // namespace
