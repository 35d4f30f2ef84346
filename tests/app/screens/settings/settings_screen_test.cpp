// The settings screen on the offscreen platform with the real settings controller and its store:
// each control hands the controller one entry, the headers follow the language without language
// rules, and the About rows stay inert. Clicks and keys are real events on the window.
#include "view_fixture.hpp"

#include "backend/backend_urls.hpp"
#include "screens/settings/settings_editor.hpp"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest/QTest>

namespace {

using namespace tovra;

// Checks the settings rules first as plain functions, then the whole screen inside this small QML
// wrapper. The wrapper lets a test switch the notification area off through `tray` and counts quit
// requests in `quits`. Screen tests call showScreen(), send events, and compare the controller's
// values, item properties, the stored file or the addresses given to the URL opener. The settings
// object is shared through the environment, so its values outlast a test: SetUp puts back the
// switches and the language, while a test that changes the theme has to end on dark.
const QByteArray kScreen = R"(
import QtQuick
import Tovra.theme
import Tovra.l10n
import Tovra.shell
import Tovra.screens
Item {
    id: root
    readonly property string language: UiLanguage.code
    readonly property string location: AppRouter.location
    property bool tray: true
    property int quits: 0
    SettingsScreen {
        anchors.fill: parent
        trayAvailable: root.tray
        onQuitRequested: root.quits++
    }
}
)";

TEST(SettingsRules, OneEntryPerControlAndPlainCapitals) {
    // Each helper returns a map with a single key, so passing it on cannot carry a stale value for
    // another setting.
    EXPECT_EQ(app::themeEntry(QStringLiteral("light")),
              (QVariantMap{{QStringLiteral("theme"), QStringLiteral("light")}}));
    EXPECT_EQ(app::notificationsEntry(false), (QVariantMap{{QStringLiteral("notifications"), false}}));
    EXPECT_EQ(app::adBlockEntry(true), (QVariantMap{{QStringLiteral("ad_block"), true}}));
    struct Row {
        QString in, out;
    };
    // Capitals do not depend on the language: "Gizlilik" becomes "GIZLILIK" with a plain I, where
    // Turkish rules would give a dotted İ. Letters outside ASCII, such as ö and the Cyrillic ones,
    // are still raised.
    const Row rows[] = {{QStringLiteral("Gizlilik"), QStringLiteral("GIZLILIK")},
                        {QStringLiteral("Görünüm"), QStringLiteral("GÖRÜNÜM")},
                        {QStringLiteral("О приложении"), QStringLiteral("О ПРИЛОЖЕНИИ")}};
    for (const Row& row : rows) EXPECT_EQ(app::sectionHeader(row.in), row.out);
}

TEST(SettingsRules, WebsitePagesInTheSettingsLanguage) {
    const QString root = QStringLiteral("https://tovra.example/");
    EXPECT_EQ(app::websitePageAddress(root, QStringLiteral("tr"), QStringLiteral("terms-of-use")),
              QStringLiteral("https://tovra.example/tr/terms-of-use"));
    // A blank language, here one space, falls back to "en" rather than leaving a gap in the path.
    EXPECT_EQ(app::websitePageAddress(root, QStringLiteral(" "), QStringLiteral("privacy-policy")),
              QStringLiteral("https://tovra.example/en/privacy-policy"));
    EXPECT_EQ(app::websitePageAddress(QString(), QStringLiteral("ru"), QStringLiteral("privacy-policy")),
              QString())
        << "no acceptable root: nothing to open";
}

// Works on the settings and URL opener of the shared environment. The helpers that click need
// showScreen() to have run.
class SettingsScreenTest : public test::ViewTest {
protected:
    static app::SettingsController& settings() { return env().context->settings(); }
    static test::FakeUrlOpener& opener() { return test::ViewEnvironment::urlOpener(); }

    void SetUp() override {
        ViewTest::SetUp();
        // Both switches start on, which the expected rows and the single toggles in the tests
        // count on. The theme is not set here.
        test::run(settings().updateSettings(
            {{QStringLiteral("notifications"), true}, {QStringLiteral("ad_block"), true}}));
        setLanguage(QStringLiteral("en"));
    }

    static void setLanguage(const QString& code) {
        test::run(settings().setLanguage(code));
        // Gives texts bound to the language the chance to change before a test reads them.
        settle();
    }
    void showScreen() {
        show(kScreen, QSize(460, 788));
        step(50);
    }
    // The window is reached through the screen item, so there is none to ask for before
    // showScreen().
    QQuickWindow* window() const { return find("settingsScreen")->window(); }
    QString text(const char* name) const { return find(name)->property("text").toString(); }
    // Clicks a chosen point in the item's own coordinates, for places where it matters which part
    // of the item is hit.
    void clickAt(QQuickItem* item, QPointF local) {
        ASSERT_TRUE(item);
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, item->mapToScene(local).toPoint());
        step(200);
    }
    void click(QQuickItem* item) {
        ASSERT_TRUE(driver().click(item));
        step(200);
    }
    // What the store holds in its file.
    QJsonObject stored() const {
        QFile file(env().dir.filePath(QStringLiteral("settings.json")));
        // A file that cannot be opened gives an empty object, so a lookup then returns its default
        // value.
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    // Compares the four settings together, so a control that also changes a neighbouring setting
    // is caught.
    struct Snapshot {
        QString theme, language;
        bool notifications, adBlock;
        bool operator==(const Snapshot&) const = default;
    };
    static Snapshot snapshot() {
        return {settings().theme(), settings().language(), settings().notifications(), settings().adBlock()};
    }
};

TEST_F(SettingsScreenTest, EachControlChangesItsOneSetting) {
    showScreen();
    struct Row {
        const char* control;
        Snapshot after;
    };
    // The rows build on one another: each gives the full state after all clicks so far, starting
    // from SetUp's values. Notifications go off in the fourth row, stay off through the language
    // rows and come back in the last, so the rows cannot be reordered freely.
    const Row rows[] = {
        {"themeLight", {"light", "en", true, true}},
        {"themeSystem", {"system", "en", true, true}},
        {"themeDark", {"dark", "en", true, true}},
        {"notificationsSwitch", {"dark", "en", false, true}},
        {"adBlockSwitch", {"dark", "en", false, false}},
        {"languageRu", {"dark", "ru", false, false}},
        {"languageTr", {"dark", "tr", false, false}},
        {"languageEn", {"dark", "en", false, false}},
        {"notificationsSwitch", {"dark", "en", true, false}},
    };
    for (const Row& row : rows) {
        click(find(row.control));
        settle();
        EXPECT_TRUE(snapshot() == row.after)
            << row.control << " gave " << snapshot().theme.toStdString() << " "
            << snapshot().language.toStdString() << " " << snapshot().notifications << snapshot().adBlock;
    }
    // The controls themselves must show the final state, not just the controller: notifications
    // on, ad block off, English selected.
    EXPECT_EQ(find("notificationsSwitch")->property("checked").toBool(), true);
    EXPECT_EQ(find("adBlockSwitch")->property("checked").toBool(), false);
    EXPECT_TRUE(find("languageEn")->property("selected").toBool());
    EXPECT_FALSE(find("languageTr")->property("selected").toBool());
    const QJsonObject file = stored();
    // The default of true makes a missing key or file fail here instead of passing as "off".
    EXPECT_EQ(file.value(QStringLiteral("settings_ad_block")).toBool(true), false)
        << QJsonDocument(file).toJson().toStdString();
}

TEST_F(SettingsScreenTest, OnlyTheSwitchReactsOnItsRow) {
    showScreen();
    QQuickItem* toggle = find("notificationsSwitch");
    QQuickItem* row = toggle->parentItem();
    // Climbs from the switch to the enclosing item with this title, or to null if there is none.
    // The title is English, as SetUp left the language.
    while (row && row->property("title").toString() != QLatin1String("Notifications"))
        row = row->parentItem();
    ASSERT_TRUE(row);
    // Forty from the left edge at half height is well away from the switch, so the click reaches
    // the row alone and both values stay on.
    clickAt(row, QPointF(40, row->height() / 2));  // on the icon and title
    EXPECT_TRUE(settings().notifications());
    EXPECT_TRUE(toggle->property("checked").toBool());
}

TEST_F(SettingsScreenTest, HeadersAndVersionInEveryLanguage) {
    showScreen();
    struct Row {
        const char* language;
        QStringList headers;
    };
    const Row rows[] = {
        {"en", {"APPEARANCE", "NOTIFICATIONS", "PRIVACY", "ABOUT"}},
        {"tr", {"GÖRÜNÜM", "BILDIRIMLER", "GIZLILIK", "HAKKINDA"}},
        {"ru", {"ОФОРМЛЕНИЕ", "УВЕДОМЛЕНИЯ", "КОНФИДЕНЦИАЛЬНОСТЬ", "О ПРИЛОЖЕНИИ"}},
    };
    for (const Row& row : rows) {
        // The language changes while the screen is open, so the headers have to follow without a
        // new screen. In Turkish they keep the plain I, as in "BILDIRIMLER".
        setLanguage(QString::fromLatin1(row.language));
        const QStringList shown{text("headerAppearance"), text("headerNotifications"), text("headerPrivacy"),
                                text("headerAbout")};
        EXPECT_EQ(shown, row.headers) << row.language;
        EXPECT_EQ(text("versionText"), QStringLiteral("1.0.0")) << row.language;
    }
}

TEST_F(SettingsScreenTest, AboutRowsShowFeedbackAndOnlyTheLegalPagesOpen) {
    opener().opened.clear();
    // Russian is neither the fallback nor what SetUp chose, so "ru" in an opened address must come
    // from the settings.
    setLanguage(QStringLiteral("ru"));
    showScreen();
    const Snapshot before = snapshot();
    const QString root = app::websiteRootUrl().toString() + QLatin1Char('/');
    struct Row {
        const char* name;
        bool reacts;
        QString opens;  // empty: nothing
    };
    // The rating row gives feedback but opens nothing, the two legal rows do both, and the version
    // row does neither.
    const Row rows[] = {{"rateRow", true, {}},
                        {"privacyRow", true, root + QStringLiteral("ru/privacy-policy")},
                        {"termsRow", true, root + QStringLiteral("ru/terms-of-use")},
                        {"versionRow", false, {}}};
    for (const Row& r : rows) {
        opener().opened.clear();
        QQuickItem* row = find(r.name);
        ASSERT_TRUE(row) << r.name;
        const QPoint at = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
        // Press and release are sent apart, so a picture can be taken while the button is down.
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, at);
        step(16);
        EXPECT_EQ(row->property("pressed").toBool() && row->property("clickable").toBool(), r.reacts)
            << r.name;
        const QImage pressed = grab();
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, at);
        // Moves the pointer off the row, so the second picture shows it at rest and not hovered.
        QTest::mouseMove(window(), QPoint(5, 5));
        step(200);
        const QImage released = grab();
        // For the version row the two pictures must be identical, so nothing else on the screen
        // may change between them.
        EXPECT_EQ(pressed != released, r.reacts) << r.name << ": the feedback shows only while pressed";
        EXPECT_TRUE(snapshot() == before) << r.name;
        EXPECT_TRUE(find("settingsScreen")->isVisible()) << r.name;
        // The whole list is compared: a legal row opens its page once, and the others leave the
        // list empty.
        const QList<QUrl> expected = r.opens.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(r.opens)};
        EXPECT_EQ(opener().opened, expected) << r.name;
    }
}

TEST_F(SettingsScreenTest, KeyboardWalksTheControlsInReadingOrder) {
    showScreen();
    window()->requestActivate();
    QStringList names;
    // Eleven presses for the eleven names expected below. A press that leaves nothing focused adds
    // an empty name, so the gap shows up at its place in the list.
    for (int i = 0; i < 11; ++i) {
        QTest::keyClick(window(), Qt::Key_Tab);
        QQuickItem* focused = window()->activeFocusItem();
        names << (focused ? focused->objectName() : QString());
    }
    EXPECT_EQ(names,
              (QStringList{"themeDark", "themeLight", "themeSystem", "languageTr", "languageEn", "languageRu",
                           "notificationsSwitch", "adBlockSwitch", "rateRow", "privacyRow", "termsRow"}));
    // Back to the light segment; Space and Enter choose.
    for (int i = 0; i < 9; ++i) QTest::keyClick(window(), Qt::Key_Tab, Qt::ShiftModifier);
    // Nine steps back from "termsRow" at index 10 arrive at index 1.
    ASSERT_EQ(window()->activeFocusItem()->objectName(), QStringLiteral("themeLight"));
    QTest::keyClick(window(), Qt::Key_Space);
    step(100);
    EXPECT_EQ(settings().theme(), QStringLiteral("light"));
    QTest::keyClick(window(), Qt::Key_Tab);
    QTest::keyClick(window(), Qt::Key_Return);
    step(100);
    EXPECT_EQ(settings().theme(), QStringLiteral("system"));
    // From "themeSystem" at index 2, five steps lead to "adBlockSwitch" at index 7.
    for (int i = 0; i < 5; ++i) QTest::keyClick(window(), Qt::Key_Tab);
    ASSERT_EQ(window()->activeFocusItem()->objectName(), QStringLiteral("adBlockSwitch"));
    QTest::keyClick(window(), Qt::Key_Space);
    step(100);
    EXPECT_FALSE(settings().adBlock());
    // SetUp turned the switch on, Space has turned it off, and Return turns it on again, so both
    // keys are seen to work.
    QTest::keyClick(window(), Qt::Key_Return);
    step(100);
    EXPECT_TRUE(settings().adBlock());
    // The theme is now "system", and SetUp does not reset it for the tests that follow.
    test::run(settings().updateSettings({{QStringLiteral("theme"), QStringLiteral("dark")}}));
}

// On a desktop without a notification area the list ends with Quit, by mouse and by keyboard.
TEST_F(SettingsScreenTest, WithoutANotificationAreaTheListOffersQuit) {
    showScreen();
    // The parent of the screen is the wrapper's root item, which holds `tray` and `quits`.
    QQuickItem* root = find("settingsScreen")->parentItem();
    EXPECT_FALSE(find("quitRow")->isVisible());
    root->setProperty("tray", false);
    step(50);
    grab();  // lays the list out again
    QQuickItem* quit = find("quitRow");
    ASSERT_TRUE(quit->isVisible());
    auto* list = qobject_cast<QQuickItem*>(find("settingsList"));
    // Content height less the view's height is the scroll position of the very end. The quit row
    // comes last and must be inside the window to be clicked.
    list->setProperty("contentY", list->property("contentHeight").toDouble() - list->height());
    step(50);
    click(quit);
    EXPECT_EQ(root->property("quits").toInt(), 1);
    // The row's button (it carries the row's name too) takes the focus.
    quit->childItems().front()->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window(), Qt::Key_Return);
    step(50);
    // The count goes from 1 to 2, so Return made its own request on top of the click's.
    EXPECT_EQ(root->property("quits").toInt(), 2);
}

}  // namespace
