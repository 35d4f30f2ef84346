// The shared elements' rules, without a window: the formatters, the intro and loading curves, the
// brand ring's and the app bar's geometry, and the country-code lookup of the flags.
#include "account/error_text.hpp"
#include "l10n/connection_error_text.hpp"
#include "marking_translator.hpp"
#include "screens/shared/brand_ring_geometry.hpp"
#include "screens/shared/dot_grid.hpp"
#include "screens/shared/flag_set.hpp"
#include "screens/shared/formatters.hpp"
#include "screens/shared/formatters_singleton.hpp"
#include "screens/shared/iso_country_codes.hpp"
#include "screens/shared/motion_curves.hpp"
#include "screens/shared/web_address.hpp"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "prerequisite.hpp"

#include <cmath>
#include <limits>
#include <numbers>

namespace tovra::app {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

TEST(FormatBytes, Table) {
    struct Case {
        std::int64_t bytes;
        const char* text;
    };
    constexpr std::int64_t kTB = 1024LL * 1024 * 1024 * 1024;
    const Case cases[] = {
        {std::numeric_limits<std::int64_t>::min(), "0 B"},
        {-5, "0 B"},
        {0, "0 B"},
        {1, "1 B"},
        {1023, "1023 B"},
        {1024, "1 KB"},
        {1536, "2 KB"},        // 1.5 rounds up
        {2560, "3 KB"},        // 2.5 rounds up too, not to even
        {1048575, "1024 KB"},  // just below a MB rounds to 1024 without changing the unit
        {1048576, "1.0 MB"},
        {1310720, "1.3 MB"},  // 1.25 exactly: up
        {5368709120, "5.0 GB"},
        {kTB - 1, "1024.0 GB"},
        {kTB, "1.0 TB"},
        {1024 * kTB, "1024.0 TB"},  // no unit above TB
        {std::numeric_limits<std::int64_t>::max(), "8388608.0 TB"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatBytes(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

TEST(FormatElapsed, Table) {
    struct Case {
        milliseconds elapsed;
        const char* text;
    };
    const Case cases[] = {
        {milliseconds(0), "00:00"},
        {milliseconds(999), "00:00"},  // whole seconds only
        {minutes(5) + seconds(9), "05:09"},
        {minutes(59) + seconds(59) + milliseconds(999), "59:59"},
        {minutes(60), "1:00:00"},
        {hours(1) + minutes(5) + seconds(9), "1:05:09"},
        {hours(25), "25:00:00"},
        {hours(100) + seconds(1), "100:00:01"},
        {seconds(-5), "00:00"},  // a start in the future after a clock change
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatElapsed(c.elapsed), QString::fromLatin1(c.text)) << c.elapsed.count() << " ms";
}

// QML hands over doubles: fractions, NaN and values beyond 64 bits must not reach the formatters
// as undefined conversions.
TEST(FormattersSingleton, ConvertsQmlNumbers) {
    const Formatters f;
    EXPECT_EQ(f.bytes(1536.0), QStringLiteral("2 KB"));
    EXPECT_EQ(f.bytes(1023.9), QStringLiteral("1023 B"));
    EXPECT_EQ(f.bytes(std::nan("")), QStringLiteral("0 B"));
    EXPECT_EQ(f.bytes(1e300), QStringLiteral("8388608.0 TB"));
    EXPECT_EQ(f.bytes(-1e300), QStringLiteral("0 B"));
    EXPECT_EQ(f.elapsed(309.9), QStringLiteral("05:09"));
    EXPECT_EQ(f.elapsed(std::nan("")), QStringLiteral("00:00"));
    EXPECT_EQ(f.elapsed(-3), QStringLiteral("00:00"));
    EXPECT_EQ(f.elapsed(90000), QStringLiteral("25:00:00"));
}

TEST(MotionCurves, IntroTable) {
    struct Case {
        const char* name;
        double value;
        double expected;
    };
    const Case cases[] = {
        {"fade at start", introFade(0), 1},
        {"fade holds until 60 %", introFade(0.6), 1},
        {"fade halfway down", introFade(0.8), 0.5},
        {"fade gone at the end", introFade(1), 0},
        {"first streak at start", streakProgress(0, 0), 0},
        {"first streak midway", streakProgress(0.5, 0), 0.675},
        {"last streak later", streakProgress(0.5, 4), 0.315},
        {"last streak not yet down at the end", streakProgress(1, 4), 0.99},
        {"streak held at 1", streakProgress(0.9, 0), 1},
        {"streak held at 0", streakProgress(0.05, 4), 0},
        {"streak above the top", streakBottom(0, 860), -40},
        {"streak below the bottom", streakBottom(1, 860), 900},
        {"opacity before 18 %", introOpacity(0.1), 0},
        {"opacity at 18 %", introOpacity(0.18), 0},
        {"opacity eases out (faster than linear) midway", introOpacity(0.49), 0.6846},
        {"opacity full at 80 %", introOpacity(0.8), 1},
        {"opacity full after", introOpacity(1), 1},
        {"scale before 18 %", introScale(0), 0.82},
        {"scale midway, out-cubic", introScale(0.59), 0.82 + 0.18 * 0.875},
        {"scale full at the end", introScale(1), 1},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.value, c.expected, 0.002) << c.name;
}

TEST(MotionCurves, LoadingDotsPulseInTurn) {
    struct Case {
        double t;
        int dot;
        double opacity;
    };
    const Case cases[] = {
        {0.0, 0, 0.25},  {0.5, 0, 1.0},  {0.25, 0, 0.625},
        {1.0, 0, 0.25},  {0.32, 1, 1.0},  // 0.18 of a period behind dot 0
        {0.82, 1, 0.25}, {0.14, 2, 1.0}, {0.64, 2, 0.25},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(loadingDotOpacity(c.t, c.dot), c.opacity, 1e-9) << "t=" << c.t << " dot " << c.dot;
}

// Angles grow clockwise on the screen (y down): a quarter turn puts the leading dot below the
// centre, and the inner dot turns the other way.
TEST(BrandRingGeometry, AnglesInScreenSense) {
    const double side = 320;
    const auto start = brandRingGeometry(side, 0);
    EXPECT_EQ(start.centre, QPointF(160, 160));
    EXPECT_DOUBLE_EQ(start.radius, 140.8);
    EXPECT_DOUBLE_EQ(start.arcStartDegrees, 0);
    EXPECT_DOUBLE_EQ(start.arcSpanDegrees, 99);
    EXPECT_NEAR(start.outerDots[0].x(), 300.8, 1e-9);
    EXPECT_NEAR(start.outerDots[0].y(), 160, 1e-9);
    EXPECT_NEAR(start.outerDots[1].y(), 160 + 140.8 * std::sin(2 * std::numbers::pi / 3), 1e-9);  // below
    EXPECT_NEAR(start.outerDots[2].y(), 160 - 140.8 * std::sin(2 * std::numbers::pi / 3), 1e-9);  // above
    const double inner = 0.68 * 140.8 / std::sqrt(2.0);
    EXPECT_NEAR(start.innerDot.x(), 160 + inner, 1e-9);
    EXPECT_NEAR(start.innerDot.y(), 160 + inner, 1e-9);  // pi/4: lower right

    const auto quarter = brandRingGeometry(side, 0.25);
    EXPECT_DOUBLE_EQ(quarter.arcStartDegrees, 90);
    EXPECT_NEAR(quarter.outerDots[0].x(), 160, 1e-9);
    EXPECT_NEAR(quarter.outerDots[0].y(), 300.8, 1e-9);
    // pi/4 - 1.4 * pi/2 = -0.45 pi: up and slightly right of the centre.
    EXPECT_NEAR(quarter.innerDot.x(), 160 + 0.68 * 140.8 * std::cos(-0.45 * std::numbers::pi), 1e-9);
    EXPECT_LT(quarter.innerDot.y(), 160 - 0.68 * 140.8 * 0.98);

    EXPECT_NEAR(brandRingGeometry(side, 1).arcStartDegrees, 0, 1e-9);  // a full turn starts over
}

TEST(DotGrid, RowsColumnsAndColours) {
    const auto dots = dotGrid(30, 30);
    struct Expected {
        double x, y;
        int color;
    };
    const Expected expected[] = {
        {0, 6, 0},  {10, 6, 1},  {20, 6, 2},   // row 0: from x = 0
        {5, 16, 1}, {15, 16, 2}, {25, 16, 0},  // row 1: from x = 5
        {0, 26, 2}, {10, 26, 0}, {20, 26, 1},
    };
    ASSERT_EQ(dots.size(), std::size(expected));
    for (std::size_t i = 0; i < dots.size(); ++i) {
        EXPECT_EQ(dots[i].centre, QPointF(expected[i].x, expected[i].y)) << i;
        EXPECT_EQ(dots[i].color, expected[i].color) << i;
    }
    EXPECT_TRUE(dotGrid(100, 6).empty());   // rows only while y < height
    EXPECT_EQ(dotGrid(10, 56).size(), 5u);  // five rows, one dot each (x = 0 or x = 5)
}

TEST(IsoCountryCodes, TwoAndThreeLetterCodes) {
    struct Case {
        const char* code;
        const char* alpha2;  // null: none
    };
    const Case cases[] = {
        {"DE", "DE"},     {"DEU", "DE"},     {"GBR", "GB"},   {"ALA", "AX"},
        {"ZWE", "ZW"},    {"ABW", "AW"},     {"de", nullptr},  // capitals only; the caller upper-cases
        {"ZZ", nullptr},                                       // user-assigned, no country
        {"XKX", nullptr},                                      // not in ISO 3166-1
        {"UK", nullptr},                                       // reserved, not a country code
        {"D", nullptr},   {"DEUT", nullptr}, {"", nullptr},   {"D3", nullptr},
    };
    for (const auto& c : cases) {
        const auto got = isoAlpha2(c.code);
        if (c.alpha2) {
            ASSERT_TRUE(got) << c.code;
            EXPECT_EQ(*got, c.alpha2) << c.code;
        } else {
            EXPECT_FALSE(got) << c.code;
        }
    }
}

// Every country of the iso-codes tables (the table's source) is found by both of its codes; a
// row out of order would hide countries from the binary search.
TEST(IsoCountryCodes, EveryCountryOfTheIsoTables) {
    QFile file(QStringLiteral("/usr/share/iso-codes/json/iso_3166-1.json"));
    TOVRA_REQUIRE(file.open(QIODevice::ReadOnly)
                      ? std::string()
                      : "iso-codes is not installed (Debian package iso-codes, from scripts/bootstrap)");
    const auto countries =
        QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("3166-1")).toArray();
    ASSERT_GE(countries.size(), 249);
    for (const auto& entry : countries) {
        const auto alpha2 = entry.toObject().value(QStringLiteral("alpha_2")).toString().toStdString();
        const auto alpha3 = entry.toObject().value(QStringLiteral("alpha_3")).toString().toStdString();
        EXPECT_EQ(isoAlpha2(alpha3).value_or("none"), alpha2) << alpha3;
        EXPECT_EQ(isoAlpha2(alpha2).value_or("none"), alpha2) << alpha2;
    }
}

// A folder holding only a few flags shows that the file decides, and that codes which name no
// country never reach a file even when one exists under that name.
TEST(FlagFilePath, LooksUpTheCodeInUpperCase) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"de.svg", "zz.svg", "it.svg", "eu.svg"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString german = QDir(folder.path()).filePath(QStringLiteral("de.svg"));
    struct Case {
        QString code;
        bool german;
    };
    const Case cases[] = {
        {QStringLiteral("DE"), true},   {QStringLiteral("de"), true},
        {QStringLiteral("dE"), true},   {QStringLiteral("DEU"), true},
        {QStringLiteral("deu"), true},  {QStringLiteral("FR"), false},
        {QStringLiteral("FRA"), false}, {QStringLiteral("ZZ"), false},
        {QStringLiteral("EU"), false},  {QStringLiteral("\u0131t"), false},  // dotless i must not become "IT"
        {QStringLiteral(""), false},    {QStringLiteral("GERMANY"), false},
        {QStringLiteral(" de"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(flagFilePath(c.code, folder.path()), c.german ? german : QString()) << c.code.toStdString();
    EXPECT_EQ(flagFilePath(QStringLiteral("IT"), folder.path()),
              QDir(folder.path()).filePath(QStringLiteral("it.svg")));
}
TEST(ConnectionErrorText, FirstMatchingRowWins) {
    struct Case {
        const char* code;
        const char* text;  // the English source of the row that answers
    };
    const Case cases[] = {
        {"no_server", "No server selected"},
        {"no_server_x", "VPN error"},  // equal rows compare the whole code
        {"http_503", "Server error"},
        {"http_", "Server error"},
        {"network_error: connection refused", "Network error"},
        {"parse_error_json", "Invalid response from server"},
        {"empty_subscription", "Your subscription is not active on this device"},
        {"subscription_load_failed", "Couldn't load your subscription"},
        {"xhttp_500", "VPN error"},  // prefixes match at the start only
        {"", "VPN error"},
        {"something_new", "VPN error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(connectionErrorText(QString::fromUtf8(c.code)), QString::fromUtf8(c.text)) << c.code;
}

TEST(ConnectionErrorText, TextsFollowTheTranslatorsAndTheDeviceLimitIsTheAccountsSentence) {
    const test::MarkingTranslator marking(QStringLiteral("ConnectionErrors"));
    EXPECT_EQ(connectionErrorText(u"no_server"), test::MarkingTranslator::marked("No server selected"));
    EXPECT_EQ(connectionErrorText(u"something_new"), test::MarkingTranslator::marked("VPN error"));
    // The device limit reads as the sign-in error's text, in its context: one sentence in one place.
    EXPECT_EQ(connectionErrorText(u"no_usable_profiles"), errorText(QStringLiteral("device_limit_reached")));
    const test::MarkingTranslator account(QStringLiteral("AuthErrors"));
    EXPECT_EQ(connectionErrorText(u"no_usable_profiles"),
              test::MarkingTranslator::marked(
                  "Device limit reached. Remove a device from your account on the website to sign in here."));
}

TEST(WebAddress, OnlyHttpAndHttpsWithAHost) {
    struct Case {
        const char* text;
        bool taken;
    };
    const Case cases[] = {
        {"https://tovravpn.com/offer", true},
        {"http://example.org/a.png?x=1", true},
        {"HTTPS://EXAMPLE.ORG/", true},
        {"  https://example.org  ", true},
        {"file:///etc/passwd", false},
        {"file://host/share", false},
        {"javascript:alert(1)", false},
        {"tovra://open", false},
        {"ftp://example.org/", false},
        {"https://", false},
        {"//example.org/x", false},
        {"example.org", false},
        {"", false},
        {"https://exa mple.org/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(webAddress(QString::fromUtf8(c.text)).has_value(), c.taken) << c.text;
}

}  // namespace
}  // namespace tovra::app
