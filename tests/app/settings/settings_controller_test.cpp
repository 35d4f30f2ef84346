/*
 * Checks how a SettingsController fills its fields from a SettingsStore, falls back to defaults or
 * the system language, and passes updates on to the file. A test makes a store on the fixture's
 * path, then a controller on that store, and runs load() before it changes anything. Tests that
 * care about what was saved open a second store on the same path, so the value comes from disk and
 * not from the controller's memory. Keys carry the prefix settings_ in the file, while calls use
 * the bare name.
 */
#include "settings/settings_controller.hpp"

#include "qt_test_app.hpp"

#include <gtest/gtest.h>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using tovra::app::SettingsController;
using tovra::app::SettingsStore;
using tovra::test::run;

namespace {

// GoogleTest builds a new fixture for each test, so each starts with its own empty folder and no
// settings file.
class SettingsControllerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("settings.json")); }
    // A failed ASSERT_TRUE leaves only this helper; the calling test goes on with the failure
    // recorded. The bytes are flushed when the QFile goes out of scope, before a store reads them.
    void writeFile(const QByteArray& bytes) {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A missing file and an empty one both give empty bytes, which lets the language table compare
    // its empty cases with "".
    QByteArray readFile() {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(SettingsControllerTest, FieldsBeforeLoadAreTheDefaults) {
    tovra::test::qtApp();
    SettingsStore store(path());
    SettingsController controller(store);
    EXPECT_EQ(controller.language(), QStringLiteral("en"));
    EXPECT_FALSE(controller.languageExplicit());
    EXPECT_EQ(controller.theme(), QStringLiteral("dark"));
    EXPECT_TRUE(controller.notifications());
    EXPECT_TRUE(controller.adBlock());
}

TEST_F(SettingsControllerTest, LanguageComesFromTheStoreOrTheSystem) {
    struct Case {
        const char* name;
        QByteArray file;
        const char* systemLocale;
        const char* language;
        bool isExplicit;
    };
    // A stored language counts only if it is text and a supported language: "de" on a Russian
    // system gives "ru", not explicit. A system language that is not supported ends at "en".
    const Case cases[] = {
        {"empty store, Russian system", "", "ru_RU", "ru", false},
        {"empty store, German system", "", "de_DE", "en", false},
        {"empty store, Turkish system", "", "tr_TR", "tr", false},
        {"stored unknown language", R"({"settings_language":"de"})", "ru_RU", "ru", false},
        {"stored language that is not text", R"({"settings_language":true})", "tr_TR", "tr", false},
        {"stored language", R"({"settings_language":"tr"})", "ru_RU", "tr", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so without this an empty case placed after a stored one
        // would read the earlier file.
        QFile::remove(path());
        if (!c.file.isEmpty()) writeFile(c.file);
        SettingsStore store(path());
        const QString locale = QString::fromLatin1(c.systemLocale);
        SettingsController controller(store, [locale] { return QLocale(locale); });
        // Made before load(), so it counts the signal of the load itself, which is expected once
        // even when nothing is stored.
        QSignalSpy changed(&controller, &SettingsController::changed);
        run(controller.load());
        EXPECT_EQ(controller.language(), QString::fromLatin1(c.language));
        EXPECT_EQ(controller.languageExplicit(), c.isExplicit);
        EXPECT_EQ(changed.count(), 1);
        // The system language is never written back.
        EXPECT_EQ(readFile(), c.file);
    }
}

TEST_F(SettingsControllerTest, LoadReadsTypedValuesAndIgnoresWrongTypes) {
    writeFile(R"({"settings_theme":"light","settings_notifications":false,"settings_ad_block":"false"})");
    SettingsStore store(path());
    SettingsController controller(store, [] { return QLocale(QStringLiteral("en_US")); });
    run(controller.load());
    EXPECT_EQ(controller.theme(), QStringLiteral("light"));
    EXPECT_FALSE(controller.notifications());
    EXPECT_TRUE(controller.adBlock());  // stored as text, so the default stands
    EXPECT_EQ(run(controller.readOr(QStringLiteral("ad_block"), true)), QVariant(true));
}

TEST_F(SettingsControllerTest, UpdateSkipsWrongTypedEntriesAndNotifiesOnce) {
    SettingsStore store(path());
    SettingsController controller(store);
    run(controller.load());
    // Both spies start after load(), so the single changed counted below belongs to the update
    // alone.
    QSignalSpy changed(&controller, &SettingsController::changed);
    QSignalSpy themeChanged(&controller, &SettingsController::themeChanged);
    // Two of the five entries have the wrong type: theme needs text and ad_block a bool. They are
    // skipped one by one, without rejecting the rest of the batch.
    run(controller.updateSettings({{QStringLiteral("theme"), true},
                                   {QStringLiteral("notifications"), false},
                                   {QStringLiteral("ad_block"), QStringLiteral("yes")},
                                   {QStringLiteral("kill_switch"), true},
                                   {QStringLiteral("custom"), 7}}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(themeChanged.count(), 0);
    EXPECT_EQ(controller.theme(), QStringLiteral("dark"));
    EXPECT_FALSE(controller.notifications());
    EXPECT_TRUE(controller.adBlock());

    SettingsStore reread(path());
    // A skipped entry must not reach the file either, so the key is absent rather than holding a
    // default.
    EXPECT_FALSE(run(reread.get(QStringLiteral("theme"))).has_value());
    EXPECT_FALSE(run(reread.get(QStringLiteral("ad_block"))).has_value());
    EXPECT_EQ(run(reread.get(QStringLiteral("notifications"))), QVariant(false));
    EXPECT_EQ(run(reread.get(QStringLiteral("kill_switch"))), QVariant(true));
    EXPECT_EQ(run(reread.get(QStringLiteral("custom"))).value().toLongLong(), 7);
}

TEST_F(SettingsControllerTest, SetLanguageIsExplicitAndStoredAsText) {
    SettingsStore store(path());
    // With this locale load() settles on "ru", so the later switch to "tr" is a real change and
    // sends languageChanged.
    SettingsController controller(store, [] { return QLocale(QStringLiteral("ru_RU")); });
    run(controller.load());
    QSignalSpy languageChanged(&controller, &SettingsController::languageChanged);
    run(controller.setLanguage(QStringLiteral("tr")));
    EXPECT_EQ(controller.language(), QStringLiteral("tr"));
    EXPECT_TRUE(controller.languageExplicit());
    EXPECT_EQ(languageChanged.count(), 1);
    SettingsStore reread(path());
    EXPECT_EQ(run(reread.get(QStringLiteral("language"))), QVariant(QStringLiteral("tr")));
}

TEST_F(SettingsControllerTest, StoreThatCannotBeOpenedKeepsDefaultsAndMemoryValues) {
    QDir().mkpath(path());  // a folder where the file should be: the store cannot be read
    SettingsStore store(path());
    SettingsController controller(store, [] { return QLocale(QStringLiteral("ru_RU")); });
    QSignalSpy changed(&controller, &SettingsController::changed);
    run(controller.load());
    EXPECT_EQ(changed.count(), 1);
    // An unreadable store differs from an empty one: an empty one would give "ru" on this system,
    // here the default "en" stays.
    EXPECT_EQ(controller.language(), QStringLiteral("en"));
    // The update still changes the field, and the failed save does not surface as an exception
    // through run.
    run(controller.updateSettings({{QStringLiteral("theme"), QStringLiteral("light")}}));
    EXPECT_EQ(controller.theme(), QStringLiteral("light"));
    // readOr asks the store and not the field, so the fallback "dark" comes back although theme()
    // is already "light".
    EXPECT_EQ(run(controller.readOr(QStringLiteral("theme"), QStringLiteral("dark"))),
              QVariant(QStringLiteral("dark")));
}

}  // namespace
