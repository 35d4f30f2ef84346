/*
 * Tests how the interface language is picked and how a switch reaches everything on display. Pure
 * rules come first: resolving a stored choice against the system's languages, and mapping old
 * language codes to current ones. The fixture then drives real objects, where a SettingsController
 * over a settings file in a temporary directory feeds a UiLanguage that follows its language. From
 * there the effects are read back in the default locale, a live QML page, Qt's own button texts
 * and C++ texts. A QGuiApplication must exist before any of those objects, which the fixture sees
 * to.
 */
#include "l10n/ui_language.hpp"
#include "l10n/app_language.hpp"
#include "l10n/language_change.hpp"
#include "l10n/tray_texts.hpp"
#include "settings/settings_controller.hpp"
#include "settings/settings_store.hpp"

#include "qt_test_app.hpp"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace tovra::app {
namespace {

using test::run;

// Reuses the running application if it is a GUI one, because a process may have just one
// application object, and creates it on the first call otherwise.
QGuiApplication& guiApp() {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return *app;
    // Must happen before the constructor below, which picks the platform plugin. With "offscreen"
    // the tests need no display; a value set from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication takes argc by reference and keeps using argv, so both must live as long as
    // the application. It is never deleted, hence the statics.
    static int argc = 1;
    static char name[] = "tovra-l10n-test";
    static char* argv[] = {name, nullptr};
    static auto* app = new QGuiApplication(argc, argv);
    return *app;
}

const QStringList kTurkishSystem = {QStringLiteral("tr-TR"), QStringLiteral("tr")};
const QStringList kFrenchSystem = {QStringLiteral("fr-FR"), QStringLiteral("fr")};

TEST(AppLanguageTest, ResolveRuleTable) {
    // The language field is the stored value. It counts when chosen is true; otherwise the system
    // list decides and the stored value is ignored.
    struct Case {
        const char* name;
        bool chosen;
        const char* language;
        QStringList system;
        const char* expected;
    };
    // English is the fallback throughout. For {"de-DE", "tr-TR"} the first entry is outside the
    // three languages, and the second is not tried, so the result is "en" and not "tr". An unknown
    // choice such as "de" also gives "en", even on a Turkish system.
    const Case cases[] = {
        {"Turkish system", false, "en", kTurkishSystem, "tr"},
        {"French system", false, "en", kFrenchSystem, "en"},
        {"Russian system", false, "en", {QStringLiteral("ru-RU")}, "ru"},
        {"English system", false, "en", {QStringLiteral("en-GB"), QStringLiteral("en")}, "en"},
        {"only the first system language counts",
         false,
         "en",
         {QStringLiteral("de-DE"), QStringLiteral("tr-TR")},
         "en"},
        {"POSIX form", false, "en", {QStringLiteral("ru_RU.UTF-8")}, "ru"},
        {"upper case", false, "en", {QStringLiteral("TR")}, "tr"},
        {"script subtag", false, "en", {QStringLiteral("ru-Cyrl-RU")}, "ru"},
        {"old code of a language outside the three", false, "en", {QStringLiteral("iw-IL")}, "en"},
        {"no system language", false, "en", {}, "en"},
        {"unchosen stored language is not a choice", false, "ru", kFrenchSystem, "en"},
        {"Russian chosen on a Turkish system", true, "ru", kTurkishSystem, "ru"},
        {"English chosen on a Turkish system", true, "en", kTurkishSystem, "en"},
        {"unknown choice", true, "de", kTurkishSystem, "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolveUiLanguage(c.chosen, QString::fromLatin1(c.language), c.system).toStdString(),
                  c.expected);
    }
}

TEST(AppLanguageTest, OldCodesTakeTheirCurrentForm) {
    // The last three pairs check that a current code, and an empty one, come back unchanged.
    const std::pair<const char*, const char*> cases[] = {{"iw", "he"}, {"in", "id"}, {"ji", "yi"},
                                                         {"tr", "tr"}, {"he", "he"}, {"", ""}};
    for (const auto& [old, current] : cases)
        EXPECT_EQ(currentLanguageCode(QString::fromLatin1(old)).toStdString(), current) << old;
}

// Each test gets its own temporary directory, so it starts without a settings file and sees
// nothing of what another test stored.
class UiLanguageTest : public ::testing::Test {
protected:
    void SetUp() override { guiApp(); }
    QString settingsPath() const { return dir.filePath(QStringLiteral("settings.json")); }
    QTemporaryDir dir;
};

TEST_F(UiLanguageTest, ChoiceWinsOverTheSystemNowAndAfterARestart) {
    const auto turkish = [] { return QLocale(QStringLiteral("tr_TR")); };
    {
        // The inner scope ends the first "run" of the app before the second begins, so the choice
        // can reach the second through the file alone. The language is declared last and so
        // destroyed first, while the settings it points to still exist.
        SettingsStore store(settingsPath());
        SettingsController settings(store, turkish);
        UiLanguage language(nullptr, &settings, [] { return kTurkishSystem; });
        EXPECT_EQ(language.code(), QStringLiteral("tr"));  // before the settings are loaded
        run(settings.load());
        EXPECT_EQ(language.code(), QStringLiteral("tr"));

        // Created after the load, so the count covers the switch to Russian and nothing before it.
        QSignalSpy changes(&language, &UiLanguage::codeChanged);
        run(settings.setLanguage(QStringLiteral("ru")));
        EXPECT_EQ(language.code(), QStringLiteral("ru"));
        EXPECT_EQ(changes.count(), 1);
        // QLocale() without arguments is the application's default locale, so the switch has to
        // set that as well as the code.
        EXPECT_EQ(QLocale().language(), QLocale::Russian);
    }
    // A new start on the same machine: the stored choice is read back.
    SettingsStore store(settingsPath());
    SettingsController settings(store, turkish);
    UiLanguage language(nullptr, &settings, [] { return kTurkishSystem; });
    run(settings.load());
    // The system is Turkish here as well, so Russian can win only if the file keeps the fact that
    // it was chosen, not just the code.
    EXPECT_TRUE(settings.languageExplicit());
    EXPECT_EQ(language.code(), QStringLiteral("ru"));
}

// Texts of a live view, in the order they stand in it.
QStringList textsOf(QQuickItem* root) {
    QStringList out;
    for (QQuickItem* item : root->findChildren<QQuickItem*>()) {
        // Items without a text property return an invalid QVariant and are left out, as are empty
        // texts.
        const QVariant text = item->property("text");
        if (text.isValid() && !text.toString().isEmpty()) out << text.toString();
    }
    return out;
}

TEST_F(UiLanguageTest, SwitchingRetranslatesLiveViewsAndQtsOwnTexts) {
    SettingsStore store(settingsPath());
    SettingsController settings(store);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Held by a plain pointer because the test deletes it at the end, while the engine and the
    // page live on.
    auto* language = new UiLanguage(&engine, &settings, [] { return kFrenchSystem; });

    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Tovra/screens/NotFoundPage.qml")));
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    auto* page = qobject_cast<QQuickItem*>(object.get());
    ASSERT_TRUE(page);
    // A French system resolves to English, so the page starts with the source texts.
    EXPECT_TRUE(textsOf(page).contains(QStringLiteral("Page Not Found")));

    struct Step {
        const char* language;
        const char* title;
        const char* button;
        const char* qtCancel;  // a standard button of Qt's own
    };
    // The way back to English comes last: it shows that the source texts return once a translation
    // has been active.
    const Step steps[] = {
        {"tr", "Sayfa Bulunamadı", "Ana Sayfa", "İptal"},
        {"ru", "Страница не найдена", "Главная", "Отмена"},
        {"en", "Page Not Found", "Home", "Cancel"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.language);
        run(settings.setLanguage(QString::fromLatin1(s.language)));
        EXPECT_EQ(language->code(), QString::fromLatin1(s.language));
        EXPECT_EQ(engine.uiLanguage(), QString::fromLatin1(s.language));
        // Read from the same page object after each switch. It is never created again, so a new
        // text proves that its bindings were evaluated anew.
        const QStringList texts = textsOf(page);
        EXPECT_TRUE(texts.contains(QString::fromUtf8(s.title))) << texts.join(QLatin1Char('|')).toStdString();
        auto* home = page->findChild<QObject*>(QStringLiteral("notFoundHome"));
        ASSERT_TRUE(home);
        EXPECT_EQ(home->property("text").toString(), QString::fromUtf8(s.button));
        // This context belongs to Qt, not to the app, so the text comes from Qt's own
        // translations, which have to be switched along with the app's.
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8(s.qtCancel));
    }

    // Gone with its singleton, the language leaves no translator behind.
    run(settings.setLanguage(QStringLiteral("tr")));
    // Shows that a translator is in place just before the deletion; without that, the English text
    // afterwards would prove nothing.
    ASSERT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("İptal"));
    delete language;
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

// Texts of C++ follow the translators, and whoever shows them hears the switch. The new language
// goes in before the old one comes out, so a listener never reads English on the way from one
// translation to another.
TEST_F(UiLanguageTest, CppTextsFollowTheSwitchWithoutPassingThroughEnglish) {
    SettingsStore store(settingsPath());
    SettingsController settings(store);
    // Not used by name below, but it has to stay alive: it follows the settings and keeps the
    // translators installed.
    const UiLanguage language(nullptr, &settings, [] { return kFrenchSystem; });
    const QString english = trayText(u"quit");
    QObject owner;
    QStringList heard;
    onLanguageChange(&owner, [&] { heard << trayText(u"quit"); });

    run(settings.setLanguage(QStringLiteral("tr")));
    const QString turkish = trayText(u"quit");
    EXPECT_NE(turkish, english);
    ASSERT_FALSE(heard.isEmpty());
    // One switch may notify more than once, so the number of calls is left open and the last text
    // heard is what counts.
    EXPECT_EQ(heard.last(), turkish);

    // Drops what was heard during the first switch, so that the loop below judges the second one
    // alone.
    heard.clear();
    run(settings.setLanguage(QStringLiteral("ru")));
    const QString russian = trayText(u"quit");
    EXPECT_NE(russian, turkish);
    EXPECT_NE(russian, english);
    ASSERT_FALSE(heard.isEmpty());
    // On the way from Turkish to Russian a listener may still read the old text, but an English
    // one would mean that for a moment no translator was installed.
    for (const QString& text : heard) EXPECT_TRUE(text == turkish || text == russian) << text.toStdString();
    EXPECT_EQ(heard.last(), russian);

    heard.clear();
    run(settings.setLanguage(QStringLiteral("en")));
    EXPECT_EQ(trayText(u"quit"), english);
    ASSERT_FALSE(heard.isEmpty());
    EXPECT_EQ(heard.last(), english);
}

}  // namespace
}  // namespace tovra::app
