// The shared elements and the splash screen as views: which flag picture a code shows, what
// reduced motion removes, that icons are really tinted, the embedded brand images, and renderings
// of the splash, the app bar and the small elements in both themes (saved for a person to look
// at, with a few pixels checked).
#include "view_fixture.hpp"

#include "screens/shared/flag_set.hpp"

#include <QFileInfo>
#include <QImageReader>
#include <QQmlContext>
#include <QQmlProperty>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tovra::test {
namespace {

// Builds small QML scenes through the view fixture, finds their items by object name, and checks
// properties first and then pixels of the grabbed image. The colour helpers below serve the pixel
// checks; they compare with a tolerance because antialiasing and blending shift exact values.
// Tests that depend on the theme or on reduced motion set it before the view is built, except
// where a live change is the point. Time moves by explicit steps, so expected animation values are
// worked out from the milliseconds stepped. Loops that show several windows tear each one down at
// the end of the pass.
QColor pixel(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}

// Whether two colours agree to within `tolerance` on every channel.
::testing::AssertionResult near(const QColor& got, const QColor& want, int tolerance = 4) {
    // The limit is inclusive: with the default of 4, a channel of 100 accepts 96 to 104. Alpha is
    // not compared.
    if (std::abs(got.red() - want.red()) <= tolerance && std::abs(got.green() - want.green()) <= tolerance &&
        std::abs(got.blue() - want.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << got.name().toStdString() << " is not " << want.name().toStdString();
}

// How many pixels of the area are close to `color` (within 40 on every channel).
int countNear(const QImage& image, const QRect& area, const QColor& color) {
    int count = 0;
    // QRect's bottom() and right() are the last row and column inside the area, hence <=. QRect(0,
    // 0, 48, 48) visits 0 to 47 both ways, 2304 pixels; the area must lie inside the image.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Strictly below 40 per channel, so for pure red a pixel needs red above 215 and green
            // and blue below 40. Edge pixels blended halfway with white are left out.
            if (std::abs(c.red() - color.red()) < 40 && std::abs(c.green() - color.green()) < 40 &&
                std::abs(c.blue() - color.blue()) < 40)
                ++count;
        }
    return count;
}

// The largest channel difference from `color` in column x between y0 and y1.
int largestDifference(const QImage& image, int x, int y0, int y1, const QColor& color) {
    // Both ends of the range count. A range with y1 below y0 would return 0 and so satisfy any
    // upper limit, so callers must pass the ends in order.
    int largest = 0;
    for (int y = y0; y <= y1; ++y) {
        const QColor c = image.pixelColor(x, y);
        largest = std::max({largest, std::abs(c.red() - color.red()), std::abs(c.green() - color.green()),
                            std::abs(c.blue() - color.blue())});
    }
    return largest;
}

// The code goes into the name unchanged, so callers pass it in lower case, as the files are named:
// "de" gives de.svg in the flag folder.
QString flagFile(const char* alpha2) {
    return QDir(QStringLiteral(TOVRA_FLAG_DIR))
        .filePath(QString::fromLatin1(alpha2) + QStringLiteral(".svg"));
}

using CountryFlagTest = ViewTest;

TEST_F(CountryFlagTest, ShowsThePictureTheCallersFallbackOrAGlobe) {
    // Checked first, so that an absent flag set is reported as such and not as a row of failed
    // picture cases.
    ASSERT_TRUE(QFileInfo::exists(flagFile("de"))) << "the flag set is not installed";
    struct Case {
        const char* code;
        bool withFallback;
        const char* shown;  // object name of the part the flag shows
    };
    // Two or three letters in either case lead to the same picture, and a known code wins over a
    // fallback. Unknown, empty and overlong codes show the caller's fallback if there is one,
    // otherwise the globe.
    const Case cases[] = {
        {"DE", false, "flagPicture"},  {"de", false, "flagPicture"},    {"DEU", false, "flagPicture"},
        {"deu", false, "flagPicture"}, {"DE", true, "flagPicture"},     {"XX", false, "flagGlobe"},
        {"", false, "flagGlobe"},      {"GERMANY", false, "flagGlobe"}, {"XX", true, "flagFallback"},
        {"", true, "flagFallback"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + (c.withFallback ? " with fallback" : ""));
        // This text is pasted into the CountryFlag as a property. The size of 7 matches neither
        // the flag's height nor its 4:3 width, so finding it later as the implicit width shows
        // that it came from this item.
        const QByteArray fallback = c.withFallback ? "fallback: Rectangle { objectName: \"callerFallback\"; "
                                                     "implicitWidth: 7; implicitHeight: 7 }"
                                                   : "";
        auto* root = create(
            "import QtQuick\nimport Tovra.theme\nimport Tovra.l10n\nimport Tovra.shell\nimport "
            "Tovra.screens\nItem { CountryFlag { objectName: \"flag\"; height: 22; code: \"" +
            QByteArray(c.code) + "\"; " + fallback + " } }");
        ASSERT_TRUE(root);
        auto* flag = find("flag");
        ASSERT_TRUE(flag);
        // All three parts must exist in each case and only the expected one may be visible; the
        // others are hidden, not missing from the tree.
        for (const char* part : {"flagPicture", "flagGlobe", "flagFallback"}) {
            ASSERT_TRUE(find(part)) << part;
            EXPECT_EQ(find(part)->isVisible(), std::string(part) == c.shown) << part;
        }
        const std::string shown = c.shown;
        // Each picture case resolves to Germany, so one file fits them all. In the other cases the
        // source must be empty, not merely out of sight.
        EXPECT_EQ(find("flagImage")->property("source").toUrl(),
                  shown == "flagPicture" ? QUrl::fromLocalFile(flagFile("de")) : QUrl());
        if (shown == "flagPicture") {
            // A flag is 4:3, so a height of 22 gives a width of about 29.33.
            EXPECT_DOUBLE_EQ(flag->implicitWidth(), 22.0 * 4 / 3);
        } else if (shown == "flagGlobe") {
            auto* globe = find("flagGlobe");
            EXPECT_EQ(globe->property("name").toString(), QStringLiteral("public"));
            // The globe stands slightly taller than the flag's height: 1.05 * 22 = 23.1.
            EXPECT_DOUBLE_EQ(globe->implicitHeight(), 1.05 * 22);
            EXPECT_EQ(globe->property("color").value<QColor>(),
                      QColor(QStringLiteral("#5C6576")));  // textMuted
        } else {
            // The caller's item has to be moved under the fallback part, and the flag then takes
            // its width from that item instead of the 4:3 rule.
            EXPECT_EQ(find("callerFallback")->parentItem(), find("flagFallback"));
            EXPECT_DOUBLE_EQ(flag->implicitWidth(), 7);
        }
    }
}

// Changes the code on a living item: no code, then a known one, then an unknown one. This catches
// a binding that is evaluated only at creation.
TEST_F(CountryFlagTest, FollowsTheCode) {
    auto* root = create(
        "import QtQuick\nimport Tovra.theme\nimport Tovra.l10n\nimport Tovra.shell\nimport "
        "Tovra.screens\nItem { CountryFlag { objectName: \"flag\"; height: 15 } }");
    ASSERT_TRUE(root);
    EXPECT_TRUE(find("flagGlobe")->isVisible());
    find("flag")->setProperty("code", QStringLiteral("TUR"));
    EXPECT_TRUE(find("flagPicture")->isVisible());
    EXPECT_FALSE(find("flagGlobe")->isVisible());
    EXPECT_EQ(find("flagImage")->property("source").toUrl(), QUrl::fromLocalFile(flagFile("tr")));
    EXPECT_EQ(find("flagGlobe")->property("name").toString(), QString()) << "the hidden globe loads nothing";
    // The way back matters too: a picture left visible from the previous code would show the wrong
    // country.
    find("flag")->setProperty("code", QStringLiteral("zz"));
    EXPECT_TRUE(find("flagGlobe")->isVisible());
    EXPECT_FALSE(find("flagPicture")->isVisible());
}

using ReduceMotionTest = ViewTest;

// Reduced motion: no ring, no streaks, no grow-in; the dots still fade in and pulse.
TEST_F(ReduceMotionTest, SplashKeepsOnlyTheCrestAndThePulsingDots) {
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduced motion" : "full motion");
        // Set before the view is shown, because the values at the very start of the intro are
        // checked before any time passes.
        env().screen->setReduceMotion(reduce);
        auto* root = show(
            "import Tovra.theme\nimport Tovra.l10n\nimport Tovra.shell\nimport Tovra.screens\nSplashScreen "
            "{}",
            QSize(460, 860));
        ASSERT_TRUE(root);
        // The ring and the streaks must be absent from the tree under reduced motion, since find()
        // would still return an item that was only hidden.
        EXPECT_EQ(find("brandRing") != nullptr, !reduce);
        EXPECT_EQ(find("splashStreaks") != nullptr, !reduce);
        auto* logo = find("splashLogo");
        auto* dots = find("splashDots");
        ASSERT_TRUE(logo && dots);
        EXPECT_NEAR(logo->scale(), reduce ? 1.0 : 0.82, 1e-6);
        EXPECT_NEAR(logo->opacity(), reduce ? 1.0 : 0.0, 1e-6);
        EXPECT_NEAR(dots->opacity(), 0.0, 1e-6);

        step(650);
        // The logo grows from 0.82 by 0.18 on an out-cubic curve: 1 - (1 - 0.29 / 0.82)^3 is about
        // 0.73, which gives a scale of about 0.951, checked to within 0.01.
        EXPECT_NEAR(logo->scale(), reduce ? 1.0 : 0.82 + 0.18 * (1 - std::pow(1 - 0.29 / 0.82, 3)), 0.01);
        // The two steps add up to 1300 ms, the whole intro, so scale and opacity must now have
        // reached 1.
        step(650);
        EXPECT_NEAR(logo->scale(), 1.0, 1e-6);
        EXPECT_NEAR(logo->opacity(), 1.0, 1e-6);
        EXPECT_NEAR(dots->opacity(), 1.0, 1e-6);

        auto* dot = find("loadingDot0");
        ASSERT_TRUE(dot);
        // Compared as an absolute difference, since the dot may be brightening or dimming at this
        // moment.
        const double before = dot->opacity();
        step(300);
        EXPECT_GT(std::abs(dot->opacity() - before), 0.2) << "the dots do not pulse";
        // Closes this pass's view before the next one is shown. GoogleTest calls TearDown again
        // after the test body, so it has to tolerate a second call.
        TearDown();
    }
}

TEST_F(ReduceMotionTest, TheRingFollowsTheDesktopSettingLive) {
    auto* root = show(
        "import QtQuick\nimport Tovra.theme\nimport Tovra.l10n\nimport Tovra.shell\nimport "
        "Tovra.screens\nItem { BrandLogo { size: 92 } }",
        QSize(200, 200));
    ASSERT_TRUE(root);
    auto* ring = find("brandRing");
    ASSERT_TRUE(ring);
    EXPECT_DOUBLE_EQ(ring->width(), 2.05 * 92);
    // The ring may already have moved, so the test measures the difference: 1600 ms of a 16 s turn
    // is 0.1, and the tolerance of 0.01 stands for 160 ms.
    const double start = ring->property("progress").toDouble();
    step(1600);
    EXPECT_NEAR(ring->property("progress").toDouble() - start, 0.1, 0.01) << "one turn takes 16 s";

    env().screen->setReduceMotion(true);
    settle();
    EXPECT_FALSE(find("brandRing"));
    EXPECT_TRUE(find("crestImage"));
    // The ring is looked up afresh below; the pointer taken at the start belongs to an item that
    // has left the tree and must not be used again.
    env().screen->setReduceMotion(false);
    settle();
    EXPECT_TRUE(find("brandRing"));
}

using AppIconTest = ViewTest;

// The icons are black in their files: only a working tint makes them red or blue on screen. The
// filled form covers more of its square than the outlined one.
TEST_F(AppIconTest, TintsTheSymbolAndPicksTheForm) {
    // The row has no spacing, so the icons fill x = 0 to 47, 48 to 95 and 96 to 143, and the
    // counting areas below rely on that. The unknown name must leave its square without any green.
    auto* root = show(R"(import QtQuick
import Tovra.theme
import Tovra.l10n
import Tovra.shell
import Tovra.screens
Rectangle {
    color: "white"
    Row {
        AppIcon { name: "shield"; size: 48; color: "#FF0000" }
        AppIcon { name: "shield"; filled: true; size: 48; color: "#0000FF" }
        AppIcon { name: "no_such_symbol"; size: 48; color: "#00FF00" }
    }
})",
                      QSize(144, 48));
    ASSERT_TRUE(root);
    const QImage image = grab();
    save(image, QStringLiteral("app_icon_tint"));
    const int red = countNear(image, QRect(0, 0, 48, 48), Qt::red);
    const int blue = countNear(image, QRect(48, 0, 48, 48), Qt::blue);
    // This floor also gives the comparison with blue a meaning: with no red at all, a handful of
    // blue pixels would pass it.
    EXPECT_GT(red, 150);
    EXPECT_EQ(countNear(image, QRect(0, 0, 48, 48), Qt::black), 0);
    EXPECT_GT(blue, red * 3 / 2) << "the filled shield should cover more than the outline";
    EXPECT_EQ(countNear(image, QRect(96, 0, 48, 48), Qt::green), 0);
}

// The brand images are embedded where the tray and the views look for them, and written beside
// the library; the icon files hold every size.
TEST(BrandImages, EmbeddedAndWrittenOut) {
    // This is a plain TEST without the view fixture, so the application is set up by hand.
    quickApp();
    struct Case {
        const char* file;
        // In the order in which the images are stored in the file; the loop compares them index by
        // index.
        QList<int> heights;
    };
    const Case cases[] = {
        {"tovra-crest.png", {512}},
        {"tovra-logo-full.png", {128}},
        {"tray_icon.ico", {16, 20, 24, 32, 40, 48, 64}},
        {"tray_icon_connected.ico", {16, 20, 24, 32, 40, 48, 64}},
        {"app_icon.ico", {16, 24, 32, 48, 64, 128, 256}},
        {"app_icon_512.png", {512}},
    };
    for (const auto& c : cases) {
        // The embedded copy and the one on disk go through the same checks.
        for (const QString& path : {QStringLiteral(":/qt/qml/Tovra/assets/images/") + QLatin1String(c.file),
                                    QStringLiteral(TOVRA_IMAGES_DIR "/") + QLatin1String(c.file)}) {
            SCOPED_TRACE(path.toStdString());
            QImageReader reader(path);
            ASSERT_EQ(reader.imageCount(), c.heights.size());
            for (int i = 0; i < c.heights.size(); ++i) {
                // Formats with a single image may not support jumping and return false, which is
                // accepted for index 0, where the reader already stands.
                ASSERT_TRUE(reader.jumpToImage(i) || i == 0);
                const QImage image = reader.read();
                ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
                EXPECT_EQ(image.height(), c.heights[i]);
                EXPECT_TRUE(image.hasAlphaChannel());
            }
        }
    }
    QImageReader logo(QStringLiteral(":/qt/qml/Tovra/assets/images/tovra-logo-full.png"));
    EXPECT_GT(logo.size().width(), 3 * logo.size().height()) << "the lettering is missing";
}

using RenderTest = ViewTest;

TEST_F(RenderTest, SplashInBothThemes) {
    for (const char* theme : {"dark", "light"}) {
        setTheme(QString::fromLatin1(theme));
        // The splash background expected for each theme, also used below as the reference for
        // finding streaks.
        const QColor background(QString::fromLatin1(std::string(theme) == "dark" ? "#0A0D14" : "#F6F7FB"));
        ASSERT_TRUE(
            show("import Tovra.theme\nimport Tovra.l10n\nimport Tovra.shell\nimport "
                 "Tovra.screens\nSplashScreen {}",
                 QSize(460, 860)));
        step(585);  // 45 % of the intro: the streaks on their way down, the logo growing in
        QImage image = grab();
        save(image, QStringLiteral("splash_intro_") + QLatin1String(theme));
        EXPECT_TRUE(near(pixel(image, 2, 2), background));
        // The leftmost streak (x = 46) has its head near y = 0.45 * 1.35 * 940 - 40 = 531; the
        // rightmost (x = 414) starts later and is still far above.
        EXPECT_GT(largestDifference(image, 46, 440, 560, background), 60) << "no streak on the left";
        EXPECT_LT(largestDifference(image, 414, 440, 560, background), 20) << "the right streak is too low";
        // The last streak lags by 0.36 of the way, so its progress is 0.45 * 1.35 - 0.36 = 0.2475
        // and its head is near 0.2475 * 940 - 40 = 193, inside this range.
        EXPECT_GT(largestDifference(image, 414, 120, 240, background), 60) << "no streak on the right";
        // 1585 ms in total, past the end of the 1300 ms intro.
        step(1000);
        image = grab();
        save(image, QStringLiteral("splash_") + QLatin1String(theme));
        EXPECT_LE(largestDifference(image, 46, 0, 859, background), 3) << "the streaks should have faded";
        auto* dots = find("splashDots");
        // The dots end 68 above the bottom of the window, at y = 792, and are centred at half its
        // width of 460.
        EXPECT_DOUBLE_EQ(dots->mapToScene(QPointF(dots->width() / 2, dots->height())).y(), 860 - 68);
        EXPECT_DOUBLE_EQ(dots->mapToScene(QPointF(dots->width() / 2, 0)).x(), 230);
        TearDown();
    }
    setTheme(QStringLiteral("dark"));
    // This last rendering is only saved for a person to look at; no pixels are checked.
    env().screen->setReduceMotion(true);
    ASSERT_TRUE(show(
        "import Tovra.theme\nimport Tovra.l10n\nimport Tovra.shell\nimport Tovra.screens\nSplashScreen {}",
        QSize(460, 860)));
    step(1400);
    save(grab(), QStringLiteral("splash_reduced_motion_dark"));
}

TEST_F(RenderTest, AppBarInBothThemes) {
    const QByteArray qml = R"(import QtQuick
import QtQuick.Controls.Basic
import Tovra.theme
import Tovra.l10n
import Tovra.shell
import Tovra.screens
Rectangle {
    color: Theme.background
    BrandAppBar {
        id: bar
        objectName: "bar"
        width: parent.width
        title: "Servers"
        ToolButton {
            objectName: "bell"
            Accessible.name: "Notifications"
            contentItem: AppIcon { name: "notifications"; size: 24; color: bar.foreground }
        }
    }
})";
    for (const char* theme : {"dark", "light"}) {
        setTheme(QString::fromLatin1(theme));
        auto* root = show(qml, QSize(460, 120));
        ASSERT_TRUE(root);
        const QImage image = grab();
        save(image, QStringLiteral("app_bar_") + QLatin1String(theme));
        auto* bar = find("bar");
        ASSERT_TRUE(bar);
        EXPECT_DOUBLE_EQ(bar->height(), 56);
        EXPECT_EQ(bar->property("title").toString(), QStringLiteral("Servers"));
        auto* logo = find("appBarLogo");
        EXPECT_DOUBLE_EQ(logo->height(), 32);
        // Accessible.name is an attached property, so a plain property() call does not reach it;
        // QQmlProperty needs the item's QML context to resolve the name. The logo must carry the
        // title for screen readers.
        EXPECT_EQ(QQmlProperty::read(logo, QStringLiteral("Accessible.name"), qmlContext(logo)).toString(),
                  QStringLiteral("Servers"));
        // The bell sits at the right end.
        auto* bell = find("bell");
        ASSERT_TRUE(bell);
        EXPECT_GT(bell->mapToScene(QPointF(bell->width(), 0)).x(), 440);
        // Gradient at the top-left corner (no dot there), the purple line along the bottom.
        EXPECT_TRUE(near(pixel(image, 3, 2), QColor(QStringLiteral("#F1EAFB"))));
        // The bar covers rows 0 to 55. Row 55 holds the line, and row 53 gives the gradient just
        // above it as the base for the blend.
        const QColor above = pixel(image, 232, 53);
        const QColor line = pixel(image, 232, 55);
        // Ordinary blending of a 20 % opaque colour over the base: a base of 240 under 0xA8 (168)
        // gives 192 + 33.6, rounded to 226.
        const auto blend = [](int base, int top) {
            return static_cast<int>(std::lround(base * 0.8 + top * 0.2));
        };
        EXPECT_TRUE(
            near(line,
                 QColor(blend(above.red(), 0xA8), blend(above.green(), 0x55), blend(above.blue(), 0xF7)), 5));
        TearDown();
    }
}

TEST_F(RenderTest, ElementsInBothThemes) {
    // A sheet of the small elements in various sizes. The formatter line should read like the
    // literal text above it: 1536 bytes is "2 KB", and 3909 seconds is 3600 + 5 * 60 + 9,
    // "1:05:09". The codes "XX" and "" put the globe beside real flags.
    const QByteArray qml = R"(import QtQuick
import QtQuick.Layouts
import Tovra.theme
import Tovra.l10n
import Tovra.shell
import Tovra.screens
Rectangle {
    color: Theme.background
    Column {
        x: 16; y: 16; spacing: 12; width: 428
        Row {
            spacing: 12
            DiamondBadge { iconName: "shield"; size: 46 }
            DiamondBadge { iconName: "swap_vert"; size: 46 }
            DiamondBadge { iconName: "error"; size: 60; color: "#F0616D" }
            DiamondBadge { iconName: "public"; size: 44; iconColor: Theme.colors.textMuted }
            CrestMark { size: 46 }
        }
        Row {
            spacing: 10
            CountryFlag { objectName: "germany"; code: "DE"; height: 30 }
            CountryFlag { code: "tr"; height: 30 }
            CountryFlag { code: "USA"; height: 30 }
            CountryFlag { code: "GBR"; height: 22 }
            CountryFlag { code: "jp"; height: 15 }
            CountryFlag { code: "XX"; height: 22 }
            CountryFlag { code: ""; height: 30 }
        }
        Card {
            width: parent.width
            ColumnLayout {
                anchors.fill: parent
                spacing: 10
                Text { text: "2 KB / 1.0 MB / 1:05:09"; color: Theme.colors.textPrimary; font: Theme.body }
                GradientDivider { Layout.fillWidth: true }
                GradientDivider { Layout.fillWidth: true; indent: 20 }
                Text { text: Formatters.bytes(1536) + "  " + Formatters.elapsed(3909); color: Theme.colors.textSecondary; font: Theme.body }
            }
        }
        LoadingDots { }
        BrandLogo { size: 92 }
    }
})";
    for (const char* theme : {"dark", "light"}) {
        setTheme(QString::fromLatin1(theme));
        auto* root = show(qml, QSize(460, 520));
        ASSERT_TRUE(root);
        step(2000);
        const QImage image = grab();
        save(image, QStringLiteral("elements_") + QLatin1String(theme));
        // Germany's stripes as the flag set draws them: black, red, gold.
        auto* germany = find("germany");
        ASSERT_TRUE(germany);
        // The position is asked from the scene, so the layout above the flag can change without
        // touching the checks.
        const QPointF at = germany->mapToScene(QPointF(germany->width() / 2, 0));
        const int x = static_cast<int>(at.x());
        const int top = static_cast<int>(at.y());
        // At a height of 30 each stripe is 10 rows tall, so offsets 5, 15 and 25 hit the middle of
        // the stripes, away from their blended edges. Changing the flag's height in the QML means
        // changing these offsets.
        EXPECT_TRUE(near(pixel(image, x, top + 5), QColor(0, 0, 0), 12));
        EXPECT_TRUE(near(pixel(image, x, top + 15), QColor(0xFF, 0, 0), 24));
        EXPECT_TRUE(near(pixel(image, x, top + 25), QColor(0xFF, 0xE6, 0), 24));
        TearDown();
    }
}

}  // namespace
}  // namespace tovra::test
