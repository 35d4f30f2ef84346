// The servers screen's list model over a real connection controller: the search as a table of
// typed queries (each step checked against the catalogue's own rule), one reset per change of the
// search text, selection by identity, and what stands in for an empty list.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>
#include <string>
#include <vector>

#include "catalogue/server_catalogue.hpp"
#include "qt_test_app.hpp"
#include "screens/servers/server_list_model.hpp"
#include "scripted_engine.hpp"
#include "scripted_subscriptions.hpp"
#include "tunnel/connection_controller.hpp"

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace tovra::test {
namespace {

using app::ConnectionController;
using app::ServerEntryPtr;
using app::ServerListModel;

// Passed to the controller by address as its third argument. It finishes without suspending and
// yields nothing, so no announcement plays a part in these tests.
QCoro::Task<std::optional<nlohmann::ordered_json>> noAnnouncement(QString) {
    co_return std::nullopt;
}

class ServerListModelTest : public ::testing::Test {
protected:
    // The order of these members matters: they are destroyed last to first, so the model goes
    // before the controller whose raw pointer it was given, and the controller before the
    // subscriptions whose address it holds.
    ScriptedEngine engine;
    ScriptedSubscriptions subscriptions;
    std::unique_ptr<ConnectionController> controller;
    std::unique_ptr<ServerListModel> model;

    void SetUp() override {
        qtApp();
        controller = std::make_unique<ConnectionController>(engine, &subscriptions, &noAnnouncement);
        model = std::make_unique<ServerListModel>();
        model->setController(controller.get());
    }

    // The list goes in through the controller and not straight into the model, so each load also
    // checks that the model follows its controller. The subscriptions get the caller's own
    // pointers, which lets a test compare entries by identity afterwards.
    void load(std::vector<ServerEntryPtr> servers) {
        subscriptions.servers = std::move(servers);
        run(controller->loadServers());
    }

    // Reads the rows as a caller of the model would, one index at a time. Comparing two such
    // vectors compares shared pointers, so equal means the very same entries in the same order,
    // not just equal names.
    std::vector<ServerEntryPtr> shown() const {
        std::vector<ServerEntryPtr> entries;
        for (int row = 0; row < model->rowCount(); ++row) entries.push_back(model->entryAt(row));
        return entries;
    }

    // The raw names, with the flags and separators that DisplayNameRole leaves out.
    std::vector<std::string> shownNames() const {
        std::vector<std::string> names;
        for (const auto& entry : shown()) names.push_back(entry->name);
        return names;
    }

    // An invalid QVariant also reads as false here, so a false result alone does not prove that
    // the row exists.
    bool selectedAt(int row) const {
        return model->data(model->index(row), ServerListModel::SelectedRole).toBool();
    }
};

struct FilterCase {
    const char* name;
    std::vector<std::string> servers;
    std::vector<const char*> typed;  // the field's text after each keystroke
    std::vector<std::string> shown;  // after the last
};

// Several cases depend on the path and not only on the last text. With "bc", "c", "cd" the rows go
// abc, bcd; then all three; then bcd, cde. Since "c" does not contain "bc", searching only the
// previous rows at that step would lose cde for good. With "ger", "xger" the new text contains the
// old one, though not at its start, and narrowing xger, ger, gerx to xger is enough. "İst" must
// not find "Istanbul": the dotted capital is not folded to a plain i.
const FilterCase kFilterCases[] = {
    {"empty query keeps all in order", {"b", "a", "c"}, {""}, {"b", "a", "c"}},
    {"capitals find names in any case",
     {"Germany Frankfurt", "germany berlin", "France Paris"},
     {"G", "GE", "GER"},
     {"Germany Frankfurt", "germany berlin"}},
    {"a trailing space needs that space", {"Paris 1", "Paris", "Parisian"}, {"paris "}, {"Paris 1"}},
    {"a leading space is kept too", {"Paris", "Old Paris"}, {" paris"}, {"Old Paris"}},
    {"the flag emoji is part of the name", {"🇩🇪 Frankfurt", "Frankfurt"}, {"🇩🇪"}, {"🇩🇪 Frankfurt"}},
    {"separators the display name hides", {"🇩🇪 — Frankfurt", "DE Frankfurt"}, {"— f"}, {"🇩🇪 — Frankfurt"}},
    {"the country is not searched", {"🇩🇪 Frankfurt", "Almanya 1"}, {"germany"}, {}},
    {"Turkish capital dotted I", {"İstanbul", "Istanbul"}, {"İst"}, {"İstanbul"}},
    {"Cyrillic in capitals", {"Москва 1", "москва 2", "Рига"}, {"МОСК"}, {"Москва 1", "москва 2"}},
    {"deleting widens the list again",
     {"paris", "pamplona", "berlin"},
     {"p", "pa", "par", "pa", "p", ""},
     {"paris", "pamplona", "berlin"}},
    {"a query that contains the last one only narrows",
     {"xger", "ger", "gerx", "other"},
     {"ger", "xger"},
     {"xger"}},
    {"a query that does not contain the last one searches everything",
     {"abc", "bcd", "cde"},
     {"bc", "c", "cd"},
     {"bcd", "cde"}},
    {"changing only the case changes nothing", {"Oslo", "Bergen"}, {"o", "O"}, {"Oslo"}},
};

TEST_F(ServerListModelTest, FilterTable) {
    for (const FilterCase& c : kFilterCases) {
        SCOPED_TRACE(c.name);
        // The model is shared by all cases, so the last query of the case before would otherwise
        // still filter the new list when it loads.
        model->setQuery(QString());
        std::vector<ServerEntryPtr> servers;
        for (const auto& name : c.servers) servers.push_back(serverNamed(name));
        load(servers);
        for (const char* text : c.typed) {
            SCOPED_TRACE(std::string("typed \"") + text + "\"");
            model->setQuery(QString::fromUtf8(text));
            // The expected rows are worked out from the full list at every step, so anything the
            // model wrongly carries over from an earlier query shows up at the keystroke that
            // caused it.
            EXPECT_EQ(shown(), app::filterServers(servers, text)) << "differs from the catalogue's rule";
            EXPECT_EQ(model->count(), model->rowCount());
        }
        // Names written out by hand: the comparison above would still pass if the catalogue's rule
        // itself were wrong.
        EXPECT_EQ(shownNames(), c.shown);
    }
}

TEST_F(ServerListModelTest, ResetsOncePerChangeOfTheSearchTextOrTheList) {
    load({serverNamed("Oslo"), serverNamed("Bergen"), serverNamed("Trondheim")});
    // Set up after the first load, so that the reset from that load is not counted.
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy counts(model.get(), &ServerListModel::countChanged);

    model->setQuery(QStringLiteral("o"));
    model->setQuery(QStringLiteral("O"));  // the same search text
    model->setQuery(QStringLiteral("os"));
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(counts.count(), 2);  // 3 → 2 (Oslo, Trondheim) → 1
    EXPECT_EQ(model->count(), 1);

    // A new list is searched with the query in force.
    load({serverNamed("Oslo 2"), serverNamed("Boston"), serverNamed("Tokyo")});
    // One more than before: the load resets the model exactly once, with the query "os" already
    // applied, which leaves out Tokyo.
    EXPECT_EQ(resets.count(), 3);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Oslo 2", "Boston"}));
}

TEST_F(ServerListModelTest, SelectionIsTheVeryEntryNotItsName) {
    const ServerEntryPtr first = serverNamed("Paris");
    const ServerEntryPtr second = serverNamed("Paris");
    load({first, second, serverNamed("Rome")});
    ASSERT_EQ(controller->selectedServer(), first);  // a load selects the first entry
    EXPECT_TRUE(selectedAt(0));
    EXPECT_FALSE(selectedAt(1));

    // Created after the load, so only the signals from the selection below are counted.
    QSignalSpy changes(model.get(), &QAbstractItemModel::dataChanged);
    run(controller->selectServer(second));
    EXPECT_FALSE(selectedAt(0));
    EXPECT_TRUE(selectedAt(1));
    // An assert, because the next two lines index into the recorded signals. The row that lost the
    // selection is reported first, then the one that gained it.
    ASSERT_EQ(changes.count(), 2) << "only the rows that changed";
    EXPECT_EQ(changes[0][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(changes[1][0].value<QModelIndex>().row(), 1);

    // A row picks its own entry, also after filtering moved it.
    model->setQuery(QStringLiteral("paris"));
    model->select(0);
    EXPECT_EQ(controller->selectedServer(), first);
    model->setQuery(QStringLiteral("rome"));
    // Rome is row 2 of the full list but row 0 of the filtered one. Taking the index into the full
    // list would select the first Paris.
    model->select(0);
    EXPECT_EQ(controller->selectedServer()->name, "Rome");
    model->select(5);  // no such row
    EXPECT_EQ(controller->selectedServer()->name, "Rome");
}

TEST_F(ServerListModelTest, ShowsTheNameAndCountryOfTheEntry) {
    // The second entry names its country in words after a comma and gets no code; the third has no
    // flag either, yet its Turkish country name gives CH.
    load({serverNamed("  🇩🇪 — Frankfurt "), serverNamed("Frankfurt, Germany"), serverNamed("İsviçre 2")});
    const auto at = [this](int row, int role) { return model->data(model->index(row), role).toString(); };
    EXPECT_EQ(at(0, ServerListModel::DisplayNameRole), QStringLiteral("Frankfurt"));
    EXPECT_EQ(at(0, ServerListModel::CountryCodeRole), QStringLiteral("DE"));
    EXPECT_EQ(at(1, ServerListModel::DisplayNameRole), QStringLiteral("Frankfurt, Germany"));
    EXPECT_EQ(at(1, ServerListModel::CountryCodeRole), QString());
    EXPECT_EQ(at(2, ServerListModel::CountryCodeRole), QStringLiteral("CH"));
    EXPECT_EQ(model->roleNames().value(ServerListModel::SelectedRole), QByteArray("selected"));
}

TEST_F(ServerListModelTest, WhatStandsInForAnEmptyList) {
    using E = app::EmptyListText;
    struct Case {
        bool empty, searching, error;
        E shows;
    };
    // The order of precedence: rows on show win over everything, then a search in progress, then
    // an error, and loading is what remains.
    const Case table[] = {
        {false, false, false, E::None},    {false, true, true, E::None},  {true, true, true, E::NoResults},
        {true, true, false, E::NoResults}, {true, false, true, E::Error}, {true, false, false, E::Loading},
    };
    for (const Case& c : table) EXPECT_EQ(app::emptyListText(c.empty, c.searching, c.error), c.shows);

    // Through the model, following the controller.
    EXPECT_EQ(model->emptyText(), ServerListModel::Loading);
    // Makes the next load fail with this code. Nothing has been loaded yet, so the list is empty
    // and the error is what shows.
    subscriptions.failWith = "empty_subscription";
    run(controller->loadServers());
    EXPECT_EQ(model->errorCode(), QStringLiteral("empty_subscription"));
    EXPECT_EQ(model->emptyText(), ServerListModel::ErrorText);
    // The error is still set, but the search takes precedence, as in the third row of the table.
    model->setQuery(QStringLiteral("x"));
    EXPECT_EQ(model->emptyText(), ServerListModel::NoResults);
    // Without this the query "x" would filter out Oslo, and the list would stay empty after the
    // successful load.
    model->setQuery(QString());
    subscriptions.failWith.clear();
    load({serverNamed("Oslo")});
    EXPECT_EQ(model->emptyText(), ServerListModel::NotEmpty);
    EXPECT_EQ(model->errorCode(), QString());
    // A failed load keeps the list: it is still shown.
    subscriptions.failWith = "subscription_load_failed";
    // The one row from the load before remains, so the new error does not take its place.
    run(controller->loadServers());
    EXPECT_EQ(model->emptyText(), ServerListModel::NotEmpty);
    EXPECT_EQ(model->count(), 1);
}

TEST_F(ServerListModelTest, LatenciesReachTheRowsWithTheirLevel) {
    const auto fast = serverNamed("Fast");
    const auto silent = serverNamed("Silent");
    const auto untested = serverNamed("Untested");
    load({fast, silent, untested});
    QSignalSpy changed(model.get(), &ServerListModel::dataChanged);
    // Results are put in directly, so no latency test has to run. No answer is a stored result of
    // its own, distinct from the third entry, for which nothing is stored.
    controller->latency().remember(*fast, 42);
    controller->latency().remember(*silent, ServerListModel::NoAnswer);
    ASSERT_FALSE(changed.isEmpty()) << "the rows were not told";
    const auto at = [&](int row, ServerListModel::Role role) {
        return model->data(model->index(row), role).toInt();
    };
    EXPECT_EQ(at(0, ServerListModel::LatencyRole), 42);
    EXPECT_EQ(at(0, ServerListModel::LatencyLevelRole), ServerListModel::Good);
    EXPECT_EQ(at(1, ServerListModel::LatencyRole), ServerListModel::NoAnswer);
    EXPECT_EQ(at(1, ServerListModel::LatencyLevelRole), ServerListModel::Silent);
    EXPECT_EQ(at(2, ServerListModel::LatencyRole), ServerListModel::NotMeasured);
    EXPECT_EQ(at(2, ServerListModel::LatencyLevelRole), ServerListModel::Unmeasured);

    struct Level {
        int latency;
        ServerListModel::LatencyLevel level;
    };
    // Both sides of each limit: 150 is still good and 151 fair, 400 is still fair and 401 poor.
    // Zero counts as a measured, good latency.
    for (const Level& l : {Level{0, ServerListModel::Good}, Level{150, ServerListModel::Good},
                           Level{151, ServerListModel::Fair}, Level{400, ServerListModel::Fair},
                           Level{401, ServerListModel::Poor}}) {
        EXPECT_EQ(ServerListModel::latencyLevel(l.latency), l.level) << l.latency;
    }
}

TEST_F(ServerListModelTest, ATestTheListStartedStopsWithIt) {
    // A closed loopback port: the test never sends anything off this machine.
    load({std::make_shared<const app::ServerEntry>(
        app::ServerEntry{"Closed", std::nullopt, "vless://u@127.0.0.1:1?security=none#Closed", true})});
    model->testLatency();
    EXPECT_TRUE(model->testing());
    EXPECT_EQ(model->testTotal(), 1);
    // Destroys the model while the controller lives on. The running test belongs to the
    // controller's latency object, so it ends here only if the model stops it on its way out.
    model.reset();
    EXPECT_FALSE(controller->latency().running()) << "the closed screen's test goes on";
}

}  // namespace
}  // namespace tovra::test
