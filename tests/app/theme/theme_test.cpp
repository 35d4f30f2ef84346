#include "theme/theme.hpp"
#include "platform/screen_info.hpp"
#include "settings/settings_controller.hpp"
#include "settings/settings_store.hpp"

#include "qt_test_app.hpp"
#include "stand_in_portal.hpp"

#include <gtest/gtest.h>
#include <QDBusPendingCallWatcher>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>

namespace tovra::app {
namespace {

using test::PrivateSessionBus;
using test::run;
using test::spinUntil;
using test::StandInPortal;
using Scheme = DesktopSettings::ColorScheme;

const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");
const QString kGnome = QStringLiteral("org.gnome.desktop.interface");
const QString kAnimations = QStringLiteral("enable-animations");

// Returns the application that already exists, since Qt allows one per process, and otherwise
// makes one that is never deleted. The platform must be chosen before the constructor runs,
// because that is when Qt loads it; a value from the environment is kept.
QGuiApplication& guiApp() {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return *app;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps references to argc and argv, so both must live as long as it does.
    static int argc = 1;
    static char name[] = "tovra-theme-test";
    static char* argv[] = {name, nullptr};
    static auto* app = new QGuiApplication(argc, argv);
    return *app;
}

TEST(ThemeModeTest, RuleTable) {
    struct Case {
        const char* setting;
        Scheme desktop;
        ThemeMode expected;
    };
    // The setting is matched exactly: "Light" is as unknown as "purple", and unknown values give
    // dark even on a light desktop. Only "system" looks at the desktop, where no preference counts
    // as light.
    const Case cases[] = {
        {"light", Scheme::Dark, ThemeMode::Light},
        {"dark", Scheme::Light, ThemeMode::Dark},
        {"system", Scheme::Dark, ThemeMode::Dark},
        {"system", Scheme::Light, ThemeMode::Light},
        {"system", Scheme::NoPreference, ThemeMode::Light},
        {"purple", Scheme::Light, ThemeMode::Dark},
        {"", Scheme::Light, ThemeMode::Dark},
        {"Light", Scheme::Light, ThemeMode::Dark},
        {"System", Scheme::Dark, ThemeMode::Dark},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(themeModeFor(QString::fromLatin1(c.setting), c.desktop), c.expected);
    }
}

// A screen-info plug-in whose reduce-motion answer the test sets.
struct FakeScreenInfo : ScreenInfo {
    bool reduce = false;
    // Kept so that a test can announce a change by hand: set `reduce` first, then call this.
    std::function<void()> listener;
    std::vector<Screen> screens() const override { return {}; }
    QPoint pointer() const override { return {}; }
    bool reduceMotion() const override { return reduce; }
    void setReduceMotionListener(std::function<void()> l) override { listener = std::move(l); }
};

// Every case runs against a private session bus with a fresh stand-in portal (or none).
class ThemePortalTest : public ::testing::Test {
protected:
    // Asking for the address starts the bus on first use and points DBUS_SESSION_BUS_ADDRESS at
    // it, so this has to come before anything opens the session bus. Both FAIL and GTEST_SKIP
    // return from here, and the test body is then not run.
    void SetUp() override {
        guiApp();
        if (PrivateSessionBus::address().isEmpty()) {
            // On CI a missing bus is an error, so these tests cannot drop out of the run
            // unnoticed; elsewhere they are skipped.
            if (qEnvironmentVariable("CI") == QLatin1String("true"))
                FAIL() << "no private session bus: " << PrivateSessionBus::why().toStdString();
            GTEST_SKIP() << "no private session bus: " << PrivateSessionBus::why().toStdString();
        }
        // The variable may come from the shell that runs the tests, and it would force reduced
        // motion in each theme made here.
        qunsetenv("TOVRA_REDUCE_MOTION");
        store = std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("settings.json")));
        settings = std::make_unique<SettingsController>(*store);
    }
    void TearDown() override {
        qunsetenv("TOVRA_REDUCE_MOTION");
        portal.reset();
    }

    StandInPortal& startPortal() {
        portal = std::make_unique<StandInPortal>(PrivateSessionBus::address());
        EXPECT_TRUE(portal->start());
        return *portal;
    }
    // Waits for the update to finish, so a theme made afterwards starts from the new value.
    void setTheme(const char* value) {
        QVariantMap values;
        values.insert(QStringLiteral("theme"), QString::fromLatin1(value));
        run(settings->updateSettings(std::move(values)));
    }
    // The theme gets a plain pointer to the settings, so it must be gone before the fixture is;
    // the tests hold it in a local variable.
    std::unique_ptr<Theme> makeTheme(ScreenInfo* screen = nullptr) {
        return std::make_unique<Theme>(settings.get(), makeDesktopSettings(), screen);
    }
    // Returns once a portal call made now, on the session connection the theme listens on, has
    // been answered (or refused, with no portal there): the answers and signals that reached the
    // theme before it, from the bus in order, have been handled by then.
    static void untilEarlierPortalTrafficHandled() {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.portal.Desktop"), QString::fromLatin1(StandInPortal::kPath),
            QString::fromLatin1(StandInPortal::kInterface), QStringLiteral("ReadOne"));
        call << kAppearance << kColorScheme;
        QDBusPendingCallWatcher answer(QDBusConnection::sessionBus().asyncCall(call));
        ASSERT_TRUE(spinUntil([&answer] { return answer.isFinished(); })) << "the sentinel got no answer";
        // Events posted to one thread with equal priority run in the order they were posted, so
        // once this one has run, those queued before it have run too.
        bool ran = false;  // and the handlers those answers queued
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&ran] { ran = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(spinUntil([&ran] { return ran; }));
    }

    // Declared first and so destroyed last, after the store and the controller that work on a file
    // inside it.
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<SettingsController> settings;
    std::unique_ptr<StandInPortal> portal;
};

TEST_F(ThemePortalTest, SystemFollowsTheDesktopLive) {
    StandInPortal& desktop = startPortal();
    // The portal's values are unsigned: 1 prefers dark, 2 prefers light, 0 has no preference. A
    // "system" theme is light until an answer comes, so turning dark shows that this value was
    // read.
    desktop.set(kAppearance, kColorScheme, 1u);
    setTheme("system");
    auto theme = makeTheme();
    ASSERT_TRUE(spinUntil([&] { return theme->dark(); })) << "the portal's dark preference never arrived";
    EXPECT_EQ(desktop.calls.front(), QStringLiteral("ReadOne org.freedesktop.appearance color-scheme"));

    desktop.change(kAppearance, kColorScheme, 2u);
    ASSERT_TRUE(spinUntil([&] { return !theme->dark(); }));
    EXPECT_EQ(theme->background(), QColor(QStringLiteral("#F6F7FB")));
    EXPECT_EQ(theme->colors().textPrimary, QColor(QStringLiteral("#0A0D14")));

    desktop.change(kAppearance, kColorScheme, 1u);
    ASSERT_TRUE(spinUntil([&] { return theme->dark(); }));
    EXPECT_EQ(theme->background(), QColor(QStringLiteral("#0A0D14")));

    // No preference counts as light.
    desktop.change(kAppearance, kColorScheme, 0u);
    ASSERT_TRUE(spinUntil([&] { return !theme->dark(); }));
}

TEST_F(ThemePortalTest, SettingDecidesUnlessItIsSystem) {
    StandInPortal& desktop = startPortal();
    desktop.set(kAppearance, kColorScheme, 2u);
    setTheme("system");
    auto theme = makeTheme();
    ASSERT_TRUE(spinUntil([&] { return !theme->dark(); }));

    struct Step {
        const char* setting;
        bool dark;
    };
    // The desktop prefers light throughout.
    const Step steps[] = {{"purple", true}, {"light", false}, {"dark", true}, {"system", false}};
    // The theme starts light and each step flips it, so a missed update fails at its own step.
    // There is no spinning here: the theme must have followed by the time setTheme returns.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.setting);
        setTheme(s.setting);
        EXPECT_EQ(theme->dark(), s.dark);
        EXPECT_EQ(theme->background(),
                  QColor(s.dark ? QStringLiteral("#0A0D14") : QStringLiteral("#F6F7FB")));
    }
}

TEST_F(ThemePortalTest, OlderPortalIsAskedWithRead) {
    StandInPortal& desktop = startPortal();
    // ReadOne now gets an UnknownMethod error, and the theme has to ask again with Read, whose
    // answer has one more variant around the value.
    desktop.withoutReadOne = true;
    desktop.set(kAppearance, kColorScheme, 1u);
    // Animations switched off means reduced motion, so the two values run opposite ways.
    desktop.set(kGnome, kAnimations, false);
    setTheme("system");
    auto theme = makeTheme();
    ASSERT_TRUE(spinUntil([&] { return theme->dark() && theme->reduceMotion(); }));
    EXPECT_TRUE(desktop.calls.contains(QStringLiteral("Read org.freedesktop.appearance color-scheme")));
    EXPECT_TRUE(desktop.calls.contains(QStringLiteral("Read org.gnome.desktop.interface enable-animations")));
}

TEST_F(ThemePortalTest, WithoutPortalTheDefaultsStandAndChangesAreStillFollowed) {
    setTheme("system");
    auto theme = makeTheme();
    EXPECT_FALSE(theme->dark());
    EXPECT_FALSE(theme->reduceMotion());
    // Nobody owns the portal's name and the bus starts no services, so the sentinel is refused as
    // the theme's own reads were. The refusals must leave the defaults in place.
    ASSERT_NO_FATAL_FAILURE(untilEarlierPortalTrafficHandled());  // the failed reads came back
    EXPECT_FALSE(theme->dark());

    // A portal that starts later is heard from when its setting changes.
    StandInPortal& desktop = startPortal();
    // Sends the change again on each check, so the test does not depend on the very first signal
    // getting through to a theme that was there before the portal. Repeating it does no harm, as
    // the value stays the same.
    ASSERT_TRUE(spinUntil([&] {
        desktop.change(kAppearance, kColorScheme, 1u);
        return theme->dark();
    }));
}

TEST_F(ThemePortalTest, AnswerOlderThanAChangeIsIgnored) {
    StandInPortal& desktop = startPortal();
    desktop.set(kAppearance, kColorScheme, 2u);
    desktop.holdReplies = true;
    setTheme("system");
    auto theme = makeTheme();
    // Waits until both reads, colour scheme and animations, have been asked. The held colour
    // answer was built at that moment and carries 2, whatever is set later.
    ASSERT_TRUE(spinUntil([&] { return desktop.calls.size() == 2; }));

    // Signals are not held back, so this newer value overtakes the waiting answer.
    desktop.change(kAppearance, kColorScheme, 1u);
    ASSERT_TRUE(spinUntil([&] { return theme->dark(); }));
    // Must be off before the sentinel call below, whose own answer would otherwise be kept as
    // well.
    desktop.holdReplies = false;
    desktop.release();  // the held answer still says light
    ASSERT_NO_FATAL_FAILURE(untilEarlierPortalTrafficHandled());
    EXPECT_TRUE(theme->dark());
}

TEST_F(ThemePortalTest, ReduceMotionFromThePortalAndTheEnvironment) {
    StandInPortal& desktop = startPortal();
    desktop.set(kGnome, kAnimations, false);
    {
        auto theme = makeTheme();
        ASSERT_TRUE(spinUntil([&] { return theme->reduceMotion(); }));
        desktop.change(kGnome, kAnimations, true);
        ASSERT_TRUE(spinUntil([&] { return !theme->reduceMotion(); }));
    }
    // Set after the first theme is gone and before the next is made. By now the portal reports
    // animations on, so only the variable can explain reduced motion.
    qputenv("TOVRA_REDUCE_MOTION", "1");
    auto forced = makeTheme();
    EXPECT_TRUE(forced->reduceMotion());
    // A signal that would end reduced motion in an ordinary theme; the sentinel after it makes
    // sure that it was handled before the last check.
    desktop.change(kGnome, kAnimations, true);
    ASSERT_NO_FATAL_FAILURE(untilEarlierPortalTrafficHandled());
    EXPECT_TRUE(forced->reduceMotion());
}

TEST_F(ThemePortalTest, ScreenInfoPluginDecidesReduceMotion) {
    StandInPortal& desktop = startPortal();
    desktop.set(kGnome, kAnimations, false);  // ignored: the plug-in speaks for the desktop
    // Declared outside the inner block so that it outlives the theme, which is given a plain
    // pointer to it.
    FakeScreenInfo screen;
    screen.reduce = false;
    {
        auto theme = makeTheme(&screen);
        ASSERT_NO_FATAL_FAILURE(untilEarlierPortalTrafficHandled());
        EXPECT_FALSE(theme->reduceMotion());
        // Changing the field tells nobody; the theme asks again only when the listener is called,
        // and its new value must be there as soon as that call returns.
        screen.reduce = true;
        // Calling an empty std::function throws, so first make sure the theme has registered one.
        ASSERT_TRUE(screen.listener);
        screen.listener();
        EXPECT_TRUE(theme->reduceMotion());
    }
    // The plug-in outlives the theme and may still call its listener.
    screen.listener();
}

TEST(ThemeTest, FontsAndColoursReachQml) {
    guiApp();
    // If the family is not known yet, a Theme is constructed and the question asked again, in case
    // that made the font available. Only a second no fails the test.
    ASSERT_TRUE(QFontDatabase::hasFamily(QStringLiteral("Inter")) || [] {
        Theme probe(nullptr, nullptr);
        return QFontDatabase::hasFamily(QStringLiteral("Inter"));
    }()) << "fonts-inter is not installed";

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    // Only Theme is used, but the other modules are imported too: one that cannot be loaded makes
    // create() return null, and the component's error text then says which.
    component.setData(R"(import QtQuick
import Tovra.theme
import Tovra.l10n
import Tovra.shell
import Tovra.screens
QtObject {
    property color primary: Theme.colors.textPrimary
    property color track: Theme.switchOnTrack
    property font headline: Theme.headline
    property font button: Theme.buttonText
    property bool dark: Theme.dark
})",
                      QUrl(QStringLiteral("qrc:/theme_probe.qml")));
    // The caller owns the created object. Declared after the engine and the component, it is
    // destroyed before them.
    std::unique_ptr<QObject> probe(component.create());
    ASSERT_TRUE(probe) << component.errorString().toStdString();
    EXPECT_TRUE(probe->property("dark").toBool());  // no settings: the dark theme
    EXPECT_EQ(probe->property("primary").value<QColor>(), QColor(QStringLiteral("#ECEFF5")));
    const QColor track = probe->property("track").value<QColor>();
    // rgb() leaves out the alpha, which is compared on its own with a tolerance: 0.28 in 8 bits is
    // 71/255, about 0.278.
    EXPECT_EQ(track.rgb(), QColor(QStringLiteral("#8B5CF6")).rgb());
    EXPECT_NEAR(track.alphaF(), 0.28, 0.005);

    const QFont headline = probe->property("headline").value<QFont>();
    EXPECT_EQ(headline.pixelSize(), 20);
    EXPECT_EQ(headline.weight(), 600);
    // QFont keeps letter spacing in 1/64 px.
    EXPECT_NEAR(headline.letterSpacing(), -0.2, 1.0 / 64);
    // QFontInfo names the family really in use, so a silent fallback to another font would show,
    // while QFont would still repeat the family asked for.
    EXPECT_EQ(QFontInfo(headline).family(), QStringLiteral("Inter"));
    const QFont button = probe->property("button").value<QFont>();
    EXPECT_EQ(button.pixelSize(), 15);
    // 0.3 px is 19.2 steps of 1/64; kept as 19 it reads back as about 0.297, which is within one
    // step.
    EXPECT_NEAR(button.letterSpacing(), 0.3, 1.0 / 64);
}

}  // namespace
}  // namespace tovra::app
