/*
 * Checks that SettingsStore keeps typed values in a JSON file and reacts differently to each kind
 * of bad file. An absent key gives no value, content that cannot be used is moved aside, and a
 * path that cannot be read or written raises StorageException. Each call is a task that run
 * completes, and run lets the exception through to the test.
 */
#include "settings/settings_store.hpp"
#include "platform/storage_exception.hpp"

#include "qt_test_app.hpp"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using tovra::app::SettingsStore;
using tovra::app::StorageException;
using tovra::test::run;

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The config folder is not made by the fixture, so the first write of a store has to create
    // it.
    QString path() const { return dir.filePath(QStringLiteral("config/settings.json")); }

    // QFile does not create missing folders, hence the mkpath before opening.
    void writeFile(const QByteArray& bytes) {
        QDir().mkpath(dir.filePath(QStringLiteral("config")));
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray readFile() {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(SettingsStoreTest, ValuesKeepTheirTypeAcrossInstances) {
    {
        // This store ends with the block, so the one below can take its values only from the file.
        SettingsStore store(path());
        run(store.set(QStringLiteral("language"), QStringLiteral("ru")));
        run(store.set(QStringLiteral("ad_block"), false));
        run(store.set(QStringLiteral("count"), 42));
        run(store.set(QStringLiteral("ratio"), 1.5));
        run(store.set(QStringLiteral("list"), QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        run(store.set(QStringLiteral("map"), QVariantMap{{QStringLiteral("k"), 1}}));
    }
    SettingsStore again(path());
    EXPECT_EQ(run(again.get(QStringLiteral("language"))), QVariant(QStringLiteral("ru")));
    // The type itself is checked, so a false that came back as text or as a number would fail.
    EXPECT_EQ(run(again.get(QStringLiteral("ad_block")))->typeId(), QMetaType::Bool);
    // Written as an int, a whole number comes back as a 64-bit integer, while 1.5 stays a double.
    EXPECT_EQ(run(again.get(QStringLiteral("count"))), QVariant(qint64{42}));
    EXPECT_EQ(run(again.get(QStringLiteral("ratio"))), QVariant(1.5));
    EXPECT_EQ(run(again.get(QStringLiteral("list"))),
              QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // Other kinds are kept as their JSON text.
    EXPECT_EQ(run(again.get(QStringLiteral("map"))), QVariant(QStringLiteral("{\"k\":1}")));
    EXPECT_FALSE(run(again.get(QStringLiteral("missing"))).has_value());
    // Every key carries the prefix in the file.
    EXPECT_TRUE(readFile().contains("\"settings_language\""));
}

TEST_F(SettingsStoreTest, ReadOrTakesTheStoredValueOnlyWhenTheTypeMatches) {
    writeFile(R"({"settings_ad_block": "no", "settings_theme": "light", "settings_n": 3})");
    SettingsStore store(path());
    // The type of the fallback decides what is accepted: the text "no" is not a bool, so true is
    // returned.
    EXPECT_EQ(run(store.readOr(QStringLiteral("ad_block"), true)), QVariant(true));
    EXPECT_EQ(run(store.readOr(QStringLiteral("theme"), QStringLiteral("dark"))),
              QVariant(QStringLiteral("light")));
    EXPECT_EQ(run(store.readOr(QStringLiteral("theme"), false)), QVariant(false));
    EXPECT_EQ(run(store.readOr(QStringLiteral("n"), 0)).toLongLong(), 3);
    // There is no widening between number kinds: the stored integer 3 is refused for a double
    // fallback, though the int fallback above accepts it.
    EXPECT_EQ(run(store.readOr(QStringLiteral("n"), 0.5)), QVariant(0.5));
}

TEST_F(SettingsStoreTest, UnparsableFileIsMovedAsideAndDefaultsUsed) {
    // The first input is cut off in the middle of a string; the second is valid JSON, but its top
    // level is an array and not an object.
    for (const QByteArray& broken : {QByteArray("{\"settings_theme\": \"li"), QByteArray("[1, 2]")}) {
        writeFile(broken);
        SettingsStore store(path());
        // The get comes first because the file has surely been read once it returns, and only then
        // is the moved-aside path checked.
        EXPECT_FALSE(run(store.get(QStringLiteral("theme"))).has_value());
        ASSERT_FALSE(store.movedAsidePath().isEmpty());
        QFile aside(store.movedAsidePath());
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), broken);  // kept as it was
        EXPECT_FALSE(QFile::exists(path()));
        // The next write starts a fresh, valid file.
        run(store.set(QStringLiteral("theme"), QStringLiteral("light")));
        EXPECT_TRUE(readFile().contains("settings_theme"));
        // Removes the copy so that the next round starts without it; the new settings file is
        // overwritten by writeFile.
        QFile::remove(store.movedAsidePath());
    }
}

TEST_F(SettingsStoreTest, UnreadableFileFailsAndTheNextCallTriesAgain) {
    // A directory where the file should be cannot be read as a file.
    QDir().mkpath(path());
    SettingsStore store(path());
    // The same store object is used again below, so a failed init must not be remembered as final.
    EXPECT_THROW(run(store.init()), StorageException);
    // The folder has to go first, since a file cannot be opened for writing where a directory
    // stands.
    QDir(path()).removeRecursively();
    writeFile(R"({"settings_theme": "light"})");
    // No second init() is needed: get loads the file by itself.
    EXPECT_EQ(run(store.get(QStringLiteral("theme"))), QVariant(QStringLiteral("light")));
}

TEST_F(SettingsStoreTest, WriteIntoUnusableFolderFails) {
    writeFile("{}");
    // The folder of this store's file is a regular file, so nothing can be written there.
    SettingsStore store(dir.filePath(QStringLiteral("config/settings.json/settings.json")));
    EXPECT_THROW(run(store.set(QStringLiteral("theme"), QStringLiteral("dark"))), StorageException);
    // The failed write must leave the file that stands in the folder's place unchanged.
    EXPECT_EQ(readFile(), QByteArray("{}"));
}

}  // namespace
