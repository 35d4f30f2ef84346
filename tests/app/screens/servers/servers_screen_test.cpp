// The servers screen on the offscreen platform, driven by real mouse and key events, over a real
// connection controller with the scripted subscription and tunnel engine: the search, the header's
// count, the texts in place of an empty list, taps and keys that select and go home, selection by
// identity, what a screen reader finds, and what every theme and language must show.
#include "view_fixture.hpp"

#include "l10n/ui_language.hpp"
#include "screens/servers/server_list_model.hpp"
#include "scripted_engine.hpp"
#include "scripted_subscriptions.hpp"
#include "shell/app_router.hpp"
#include "shell/view_context.hpp"
#include "tunnel/connection_controller.hpp"

#include <QtQml/qqml.h>
#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace tovra::test {
namespace {

using app::ConnectionController;
using app::ServerEntryPtr;
using VpnState = ConnectionController::VpnState;

// The tests drive one ServersScreen against a ConnectionController that SetUp builds on scripted
// edges. A test arranges what the subscription returns, then calls open(), which makes a fresh QML
// engine, screen and window and waits until the first frame has started a load. Input goes in
// through click(), key() and type(); results are read from items found by object name, and from
// the controller, the router and the engine's log. The controller outlives the screens of its
// test, so selection, errors and tunnel state carry over from one open() to the next. Language and
// theme belong to the shared environment and outlive the test itself.
QCoro::Task<std::optional<nlohmann::ordered_json>> noAnnouncement(QString) {
    co_return std::nullopt;
}

// Twelve servers: three have "ger" in their names in some case, one "paris " with its space.
std::vector<ServerEntryPtr> twelveServers() {
    std::vector<ServerEntryPtr> servers;
    // The order is part of the contract: tests use positions in this list, such as 0 for
    // Frankfurt, 1 for Berlin, 5 for Parisian Hills and 11 for Helsinki. A new name goes at the
    // end at best, and the expected counts of twelve, and of three for "ger" and "paris", must
    // still fit.
    for (const char* name : {"🇩🇪 Germany Frankfurt", "🇩🇪 Germany Berlin", "germany Munich", "🇫🇷 Paris 1",
                             "🇫🇷 Paris", "Parisian Hills", "🇳🇱 Amsterdam", "🇺🇸 New York", "🇯🇵 Tokyo",
                             "🇸🇬 Singapore", "🇨🇦 Toronto", "Helsinki — 3"})
        servers.push_back(serverNamed(name));
    return servers;
}

// Owns one controller per test and one screen at a time. Helpers that look up items answer for the
// screen of the latest open().
class ServersScreenTest : public ViewTest {
protected:
    // Declared ahead of the controller, like the subscriptions below. Members are destroyed in
    // reverse order, so both are still there when the controller built on them goes.
    ScriptedEngine engine;
    ScriptedSubscriptions subscriptions;
    ScreenDriver driver;
    std::unique_ptr<ConnectionController> controller;
    std::unique_ptr<QQmlEngine> qml;
    std::unique_ptr<app::ViewContext> views;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> screen;
    // Taken anew from the QML engine in each open(), so it is meaningful only for the screen now
    // shown. Because of that the location also starts over with each screen.
    app::AppRouter* router = nullptr;

    void SetUp() override {
        ViewTest::SetUp();
        // The language is kept in the shared settings, and a test may leave another one behind:
        // the screen reader test ends in Russian. Most expected texts here are English.
        setLanguage(QStringLiteral("en"));
        // A new controller for each test keeps selection, errors and tunnel state from leaking
        // into the next. The announcement source answers at once with nothing.
        controller = std::make_unique<ConnectionController>(engine, &subscriptions, &noAnnouncement);
    }
    // The screen goes first, while the controller it shows still exists.
    void TearDown() override {
        close();
        ViewTest::TearDown();
        // A test may end with a stop or a load still held. Both are released here and given a
        // moment to finish while the controller and the scripted edges are alive, since a resumed
        // coroutine may still use them.
        engine.releaseStop();
        subscriptions.releaseLoads();
        spinFor(std::chrono::milliseconds(10));
    }

    static void setLanguage(const QString& code) {
        run(ViewEnvironment::get().context->settings().setLanguage(code));
    }

    // A new instance of the screen in the tab page's place (the window less the 72-high tab bar),
    // shown until its first frame has started the load.
    void open(QSize size = QSize(460, 788)) {
        // Lets a test call open() repeatedly, as the loops over languages do. The controller is
        // not touched, so its list and selection are there before the new screen's first load.
        close();
        qml = std::make_unique<QQmlEngine>();
        views = std::make_unique<app::ViewContext>(*ViewEnvironment::get().context, *qml);
        qml->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(qml.get());
        component.setData(
            "import Tovra.theme\nimport Tovra.l10n\nimport Tovra.shell\nimport Tovra.screens\nServersScreen "
            "{}",
            QUrl(QStringLiteral("qrc:/test/Servers.qml")));
        // The controller is handed over as an initial property, so it is in place before creation
        // completes. Set afterwards, the screen would start out with the application's own
        // controller, its default.
        screen.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("controller"), QVariant::fromValue(controller.get())}})));
        ASSERT_TRUE(screen) << component.errorString().toStdString();
        // The router of this engine, with no redirects: the screen is where the test put it.
        router = qml->singletonInstance<app::AppRouter*>(qmlTypeId("Tovra.shell", 1, 0, "AppRouter"));
        ASSERT_TRUE(router);
        router->setRule([](const QString&) { return std::optional<QString>(); });
        // Starting at /servers gives the later checks their meaning: finding /home then shows that
        // the screen went there.
        router->navigateTo(QStringLiteral("/servers"));
        // The root view holds the language in the application; here the test makes it speak.
        ASSERT_TRUE(qml->singletonInstance<app::UiLanguage*>(qmlTypeId("Tovra.l10n", 1, 0, "UiLanguage")));
        window = std::make_unique<QQuickWindow>();
        window->resize(size);
        screen->setParentItem(window->contentItem());
        screen->setSize(QSizeF(size));
        driver.setWindow(window.get());
        // Makes settle() the step after an event, which is why tests can check the outcome right
        // after click(), key() or type().
        driver.afterEvent = [] { settle(); };
        // Read before show(), because the first frame may start the load at once. The count runs
        // on through the whole test: a second open() finds 1 here and waits for 2.
        const int loadsBefore = subscriptions.loads;
        window->show();
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Key events and the active focus item depend on the window being active, not merely
        // exposed.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_TRUE(spinUntil([&] { return subscriptions.loads == loadsBefore + 1; }))
            << "no load after the first frame";
        settle();
    }
    // The order matters: the item goes before the window that shows it, the QML engine after both,
    // and the view context last, so it is still there while the engine is taken down.
    // ViewTest::settle is named in full because the settle() of this class hides it.
    void close() {
        screen.reset();
        window.reset();
        qml.reset();
        views.reset();
        ViewTest::settle();
    }
    // Objects given to deleteLater() are not removed by processEvents() called like this, so their
    // delete events are sent by hand. The second pass handles what those deletions posted in turn.
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    QQuickItem* find(const char* name) const { return findIn(screen.get(), name); }
    // A null item gives null, so a lookup inside something not found is harmless. Hidden items are
    // found as well; callers ask isVisible() themselves.
    static QQuickItem* findIn(QQuickItem* item, const char* name) {
        return item ? ScreenDriver().named(QString::fromUtf8(name), item) : nullptr;
    }
    app::ServerListModel* model() const {
        return screen ? screen->findChild<app::ServerListModel*>(QStringLiteral("serverList")) : nullptr;
    }

    // The tiles on screen, top to bottom.
    std::vector<QQuickItem*> tiles() const {
        auto* list = find("serverListView");
        std::vector<QQuickItem*> found;
        // A hidden list counts as having no tiles, even if the view still keeps some.
        if (!list || !list->isVisible()) return found;
        // The view puts its delegates under contentItem, next to other children such as the
        // header. Having a displayName property is what marks a tile.
        auto* content = list->property("contentItem").value<QQuickItem*>();
        for (QQuickItem* child : content->childItems())
            if (child->isVisible() && child->property("displayName").isValid()) found.push_back(child);
        // Child items come in the order of creation, not of position, so they are sorted by y. The
        // view need not create tiles far outside its area, so for a long list the result can be
        // shorter than the model.
        std::sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
        return found;
    }
    // These are the names as drawn, without the leading flag: "🇫🇷 Paris 1" comes out as "Paris 1".
    QStringList tileNames() const {
        QStringList names;
        for (QQuickItem* tile : tiles()) names << tile->property("displayName").toString();
        return names;
    }
    // The header's text while it is on screen inside the list (which clips what lies outside).
    QString header() const {
        auto* heading = find("listHeader");
        auto* list = find("serverListView");
        if (!heading || !list->isVisible() || !heading->isVisible()) return QString();
        // Heading and list are compared in scene coordinates, since the heading moves with the
        // scrolled content.
        const QRectF area = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        const QRectF box = heading->mapRectToScene(QRectF(0, 0, heading->width(), heading->height()));
        // The whole heading must lie inside the list; one cut at the edge counts as out of view.
        // The marker differs from the empty string of a hidden heading, so a failed check tells
        // the two apart.
        return area.contains(box) ? heading->property("text").toString() : QStringLiteral("(out of view)");
    }
    // An empty string stands for an item that is missing or hidden as well as for a blank one.
    QString emptyText() const {
        auto* text = find("emptyText");
        return text && text->isVisible() ? text->property("text").toString() : QString();
    }

    void click(QQuickItem* item) {
        ASSERT_TRUE(item);
        ASSERT_TRUE(driver.click(item)) << "outside the window";
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { driver.key(k, modifiers); }
    void type(const char* text) { driver.keys(QString::fromUtf8(text)); }
    QQuickItem* focused() const { return window->activeFocusItem(); }

    // Loads through the controller while the screen stays open, so the list changes under a living
    // screen rather than a new one.
    void loadNow(std::vector<ServerEntryPtr> servers) {
        subscriptions.servers = std::move(servers);
        run(controller->loadServers());
        settle();
    }
};

TEST_F(ServersScreenTest, SearchFiltersInAnyCaseKeepsSpacesAndCounts) {
    subscriptions.servers = twelveServers();
    open();
    EXPECT_EQ(header(), QStringLiteral("All Servers (12)"));
    EXPECT_FALSE(find("clearSearch")->isVisible());

    struct Case {
        const char* typed;
        const char* header;
        QStringList shown;
    };
    // The header counts what is shown, not what was loaded. "PARIS " keeps its space and so leaves
    // just "Paris 1": "🇫🇷 Paris" ends before a space, and "Parisian Hills" goes on with an i.
    // Trimmed, it would give three, like the last case.
    const Case cases[] = {
        {"GER", "All Servers (3)", {"Germany Frankfurt", "Germany Berlin", "germany Munich"}},
        {"PARIS ", "All Servers (1)", {"Paris 1"}},
        {"paris", "All Servers (3)", {"Paris 1", "Paris", "Parisian Hills"}},
    };
    // Each pass ends by clearing the search, so the next one starts from an empty field and the
    // full list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        click(find("searchField"));
        type(c.typed);
        EXPECT_EQ(find("searchField")->property("text").toString(), QString::fromUtf8(c.typed));
        EXPECT_EQ(header(), QString::fromUtf8(c.header));
        EXPECT_EQ(tileNames(), c.shown);
        ASSERT_TRUE(find("clearSearch")->isVisible());
        click(find("clearSearch"));
        EXPECT_EQ(find("searchField")->property("text").toString(), QString());
        EXPECT_EQ(header(), QStringLiteral("All Servers (12)"));
        EXPECT_FALSE(find("clearSearch")->isVisible());
        EXPECT_EQ(focused(), find("searchField")) << "clearing leaves the keyboard in the field";
    }
}

TEST_F(ServersScreenTest, NoResultsWinsOverAnErrorCode) {
    subscriptions.servers = twelveServers();
    open();
    // The failure is switched on after open(), so the controller already has twelve servers when
    // the second load fails.
    subscriptions.failWith = "subscription_load_failed";
    run(controller->loadServers());
    settle();
    // Without an error code in place the rest would prove nothing about which text wins.
    ASSERT_EQ(controller->errorCode(), QStringLiteral("subscription_load_failed"));
    EXPECT_EQ(header(), QStringLiteral("All Servers (12)")) << "a failed load keeps the list on screen";
    EXPECT_EQ(emptyText(), QString());

    click(find("searchField"));
    // No name contains "zzz", so the filtered list is empty although twelve servers are loaded and
    // an error is set. The text must speak of the search, not of the failed load.
    type("zzz");
    EXPECT_EQ(emptyText(), QStringLiteral("No results found"));
    EXPECT_FALSE(find("serverListView")->isVisible());
}

TEST_F(ServersScreenTest, LoadingTextStaysWhileTheListStaysEmpty) {
    // open() still returns with the load held, because it waits for the load to start and not to
    // end.
    subscriptions.hold = true;
    open();
    EXPECT_EQ(emptyText(), QStringLiteral("Loading servers..."));
    // The spy is attached before the release; otherwise the signal could pass unseen. It is
    // expected once even though the list was empty before and after.
    QSignalSpy loaded(controller.get(), &ConnectionController::serversChanged);
    subscriptions.releaseLoads();  // the load brings an empty list and no error
    ASSERT_TRUE(spinUntil([&] { return loaded.count() == 1; }));
    settle();
    EXPECT_EQ(controller->errorCode(), QString());
    EXPECT_EQ(emptyText(), QStringLiteral("Loading servers..."));
    EXPECT_TRUE(tiles().empty());

    loadNow(twelveServers());
    EXPECT_EQ(emptyText(), QString());
    EXPECT_EQ(header(), QStringLiteral("All Servers (12)"));
}

TEST_F(ServersScreenTest, EmptyListWithAnErrorShowsItsTextInTheLanguage) {
    subscriptions.failWith = "empty_subscription";
    struct Case {
        const char* language;
        const char* text;
    };
    const Case cases[] = {
        {"en", "Your subscription is not active on this device"},
        {"tr", "Aboneliğiniz bu cihazda aktif değil"},
        {"ru", "Ваша подписка не активна на этом устройстве"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The language is set before the screen is made, and the load of each new screen fails
        // again with the same code.
        setLanguage(QString::fromLatin1(c.language));
        open();
        EXPECT_EQ(emptyText(), QString::fromUtf8(c.text));
    }
    // The error goes with the next good load.
    setLanguage(QStringLiteral("en"));
    subscriptions.failWith.clear();
    subscriptions.servers = twelveServers();
    // The controller still has the error of the last pass, so the empty text below shows that a
    // good load removed it.
    open();
    EXPECT_EQ(emptyText(), QString());
    EXPECT_EQ(tileNames().front(), QStringLiteral("Germany Frankfurt"));
}

TEST_F(ServersScreenTest, ATapSelectsThatEntryAndGoesHomeWithoutWaiting) {
    const auto servers = twelveServers();
    subscriptions.servers = servers;
    open();
    // After a first load with nothing chosen, the first entry is the selected one. The next tap
    // relies on this.
    ASSERT_EQ(controller->selectedServer(), servers[0]);

    // The selected entry again: nothing changes, yet the screen still goes home.
    click(tiles()[0]);
    EXPECT_EQ(router->location(), QStringLiteral("/home"));
    EXPECT_EQ(controller->selectedServer(), servers[0]);
    // Without a connection, choosing a server asks nothing of the tunnel engine.
    EXPECT_TRUE(engine.log.empty());

    open();  // a new instance loads again
    EXPECT_EQ(subscriptions.loads, 2);
    click(tiles()[2]);
    EXPECT_EQ(router->location(), QStringLiteral("/home"));
    EXPECT_EQ(controller->selectedServer(), servers[2]);

    // While connected the controller moves the tunnel; the screen does not wait for that.
    run(controller->connect());
    ASSERT_EQ(controller->state(), VpnState::Connected);
    // Drops the entries of the first connection, so the final comparison holds the move alone.
    engine.log.clear();
    // Holding the stop freezes the move halfway. The checks after the tap see /home and the new
    // selection while the state is still Disconnecting, which shows that going home did not wait
    // for the tunnel.
    engine.holdStop = true;
    open();
    click(tiles()[1]);
    EXPECT_EQ(router->location(), QStringLiteral("/home"));
    EXPECT_EQ(controller->selectedServer(), servers[1]);
    EXPECT_EQ(controller->state(), VpnState::Disconnecting);
    engine.releaseStop();
    ASSERT_TRUE(spinUntil([&] { return controller->state() == VpnState::Connected; }));
    // The order is the rule: the old tunnel stops before the service is pinged and the new server
    // started. The log has the full name with its flag, unlike the tiles.
    EXPECT_EQ(engine.log, (std::vector<std::string>{"stop", "ping", "start 🇩🇪 Germany Berlin"}));
}

TEST_F(ServersScreenTest, SelectionIsByIdentityNotByName) {
    const ServerEntryPtr first = serverNamed("🇫🇷 Paris");
    const ServerEntryPtr second = serverNamed("🇫🇷 Paris");
    // Two separate entries with equal contents. A comparison by name would mark both tiles as
    // selected, or the wrong one.
    subscriptions.servers = {first, second};
    open();
    run(controller->selectServer(second));
    settle();
    auto shown = tiles();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_FALSE(shown[0]->property("selected").toBool());
    EXPECT_TRUE(shown[1]->property("selected").toBool());
    EXPECT_FALSE(findIn(shown[0], "tileCheck")->isVisible());
    EXPECT_TRUE(findIn(shown[1], "tileCheck")->isVisible());
    EXPECT_EQ(findIn(shown[1], "tileName")->property("color").value<QColor>(),
              QColor(QStringLiteral("#8B5CF6")));
    EXPECT_EQ(findIn(shown[0], "tileName")->property("color").value<QColor>(),
              QColor(QStringLiteral("#ECEFF5")));

    click(shown[0]);
    // ServerEntryPtr is a shared pointer, so these comparisons look at addresses and can tell the
    // equal twins apart.
    EXPECT_EQ(controller->selectedServer(), first);
    EXPECT_NE(controller->selectedServer(), second);
}

// A name from the subscription is shown as it is, never read as markup.
TEST_F(ServersScreenTest, NamesAreNotMarkup) {
    subscriptions.servers = {serverNamed("<b>Bold</b> <img src=\"http://192.0.2.1/x.png\">"),
                             serverNamed("Bold")};
    open();
    const auto shown = tiles();
    ASSERT_EQ(shown.size(), 2u);
    auto* marked = findIn(shown[0], "tileName");
    auto* plain = findIn(shown[1], "tileName");
    EXPECT_EQ(marked->property("text").toString(),
              QStringLiteral("<b>Bold</b> <img src=\"http://192.0.2.1/x.png\">"));
    // The text property reads the same whether or not it is treated as markup, so the drawn width
    // decides. As plain text the first name has 46 characters against 4; as markup little more
    // than "Bold" would remain and the factor of three would not be reached.
    EXPECT_GT(marked->property("contentWidth").toDouble(), 3 * plain->property("contentWidth").toDouble())
        << "the tags are drawn as text";
}

// Without a controller of its own, the screen shows the application's.
TEST_F(ServersScreenTest, TakesTheApplicationsControllerByDefault) {
    auto* root = create(
        "import Tovra.theme\nimport Tovra.l10n\nimport Tovra.shell\nimport Tovra.screens\nServersScreen "
        "{}");  // no window: no frame, no load
    ASSERT_TRUE(root);
    auto* list = root->findChild<app::ServerListModel*>(QStringLiteral("serverList"));
    ASSERT_TRUE(list);
    // Compares addresses, since the fixture's own controller exists in this test too and must not
    // be the one found.
    EXPECT_EQ(list->controller(), &env().context->connection());
}

// The accessible tree as a screen reader sees it: role and name of every node.
void collect(QAccessibleInterface* node, std::vector<std::pair<QAccessible::Role, QString>>& out) {
    // Walks depth first, with a parent ahead of its children. A child may come back as null and is
    // skipped.
    if (!node) return;
    out.emplace_back(node->role(), node->text(QAccessible::Name));
    for (int i = 0; i < node->childCount(); ++i) collect(node->child(i), out);
}

::testing::AssertionResult hasAccessible(QQuickWindow* window, QAccessible::Role role, const QString& name) {
    std::vector<std::pair<QAccessible::Role, QString>> nodes;
    collect(QAccessible::queryAccessibleInterface(window), nodes);
    // Role and name must match in full, so a tile named "Germany Frankfurt, selected" is not found
    // as "Germany Frankfurt".
    if (std::find(nodes.begin(), nodes.end(), std::make_pair(role, name)) != nodes.end())
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    failure << "no node of role 0x" << std::hex << role << std::dec << " named \"" << name.toStdString()
            << "\" among:";
    // Lists the whole tree on failure, so a changed name or role can be read from the test output.
    for (const auto& [r, n] : nodes)
        failure << "\n  0x" << std::hex << r << std::dec << " " << n.toStdString();
    return failure;
}

TEST_F(ServersScreenTest, KeyboardReachesEverythingInOrderAndActivates) {
    const auto servers = twelveServers();
    subscriptions.servers = servers;
    open();
    key(Qt::Key_Tab);
    EXPECT_EQ(focused(), find("searchField"));
    // A search text is what brings up the clear button, and with it one more stop for Tab.
    type("ger");
    key(Qt::Key_Tab);
    EXPECT_EQ(focused(), find("clearSearch"));
    key(Qt::Key_Tab);
    EXPECT_EQ(focused(), find("testLatency")) << "the list header's action comes before the tiles";
    key(Qt::Key_Tab);
    ASSERT_TRUE(focused());
    EXPECT_EQ(focused()->property("displayName").toString(), QStringLiteral("Germany Frankfurt"));
    key(Qt::Key_Down);
    EXPECT_EQ(focused()->property("displayName").toString(), QStringLiteral("Germany Berlin"));
    // The tiles are a single Tab stop: going back from the second tile leads to the header's
    // action, not to the first tile.
    key(Qt::Key_Backtab);
    EXPECT_EQ(focused(), find("testLatency"));
    key(Qt::Key_Backtab);
    EXPECT_EQ(focused(), find("clearSearch"));
    key(Qt::Key_Space);  // clears and goes back to the field
    EXPECT_EQ(focused(), find("searchField"));
    EXPECT_EQ(header(), QStringLiteral("All Servers (12)"));

    // Enter and Space pick the focused tile; arrows move far down the list.
    struct Case {
        Qt::Key activate;
        int downs;
    };
    // The number of Down presses is also the expected index, because Tab enters at the first tile
    // whatever is selected. In the last pass Helsinki (11) is selected from the pass before, yet
    // five presses lead to Parisian Hills (5).
    for (const Case c : {Case{Qt::Key_Return, 1}, Case{Qt::Key_Enter, 11}, Case{Qt::Key_Space, 5}}) {
        SCOPED_TRACE(c.downs);
        open();
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);  // no clear button without a search: the header's action
        EXPECT_EQ(focused(), find("testLatency"));
        key(Qt::Key_Tab);
        for (int i = 0; i < c.downs; ++i) key(Qt::Key_Down);
        ASSERT_TRUE(focused());
        // Checks the tile's lower edge in scene coordinates, so the view must have scrolled along
        // with the focus, above all after eleven presses.
        EXPECT_GT(focused()->mapToScene(QPointF(0, focused()->height())).y(), 0);
        EXPECT_LE(focused()->mapToScene(QPointF(0, focused()->height())).y(), window->height())
            << "the focused tile is in view";
        key(c.activate);
        EXPECT_EQ(controller->selectedServer(), servers[static_cast<std::size_t>(c.downs)]);
        EXPECT_EQ(router->location(), QStringLiteral("/home"));
    }
}

TEST_F(ServersScreenTest, ScreenReaderNamesFollowTheLanguage) {
    subscriptions.servers = twelveServers();
    struct Case {
        const char* language;
        const char* search;
        const char* clear;
        const char* list;
        const char* selected;
    };
    // The count of 3 comes from the search for "ger", and the selected tile is the first one, as
    // after any first load. Server names stay untranslated; just the word for the selection
    // changes.
    const Case cases[] = {
        {"en", "Search by country or city...", "Clear search", "All Servers (3)",
         "Germany Frankfurt, selected"},
        {"tr", "Ülke veya şehir ara...", "Aramayı temizle", "Tüm Sunucular (3)", "Germany Frankfurt, seçili"},
        {"ru", "Поиск по стране или городу...", "Очистить поиск", "Все серверы (3)",
         "Germany Frankfurt, выбран"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        setLanguage(QString::fromLatin1(c.language));
        open();
        click(find("searchField"));
        type("ger");
        QQuickWindow* w = window.get();
        EXPECT_TRUE(hasAccessible(w, QAccessible::EditableText, QString::fromUtf8(c.search)));
        EXPECT_TRUE(hasAccessible(w, QAccessible::Button, QString::fromUtf8(c.clear)));
        EXPECT_TRUE(hasAccessible(w, QAccessible::List, QString::fromUtf8(c.list)));
        EXPECT_TRUE(hasAccessible(w, QAccessible::ListItem, QString::fromUtf8(c.selected)));
        // A tile that is not selected carries its plain name, with no suffix in any of the three
        // languages.
        EXPECT_TRUE(hasAccessible(w, QAccessible::ListItem, QStringLiteral("Germany Berlin")));
    }
}

// What a person looks for in every theme and language: the theme's background, and the selected
// server's check mark drawn in violet beside a name long enough to be cut short.
TEST_F(ServersScreenTest, EveryThemeAndLanguageShowsItsBackgroundAndTheVioletCheck) {
    auto servers = twelveServers();
    // Inserted at index 2, the long name leaves Germany Berlin at index 1, the entry selected and
    // examined below.
    servers.insert(
        servers.begin() + 2,
        serverNamed("🇹🇷 Istanbul — a very long server name that has to end in an ellipsis somewhere"));
    subscriptions.servers = servers;
    for (const char* theme : {"dark", "light"}) {
        for (const char* language : {"en", "tr", "ru"}) {
            SCOPED_TRACE(std::string(theme) + " " + language);
            setTheme(QString::fromLatin1(theme));
            setLanguage(QString::fromLatin1(language));
            open();
            run(controller->selectServer(servers[1]));
            settle();
            const QImage image = window->grabWindow();
            const QColor background(
                QString::fromLatin1(std::string(theme) == "dark" ? "#0A0D14" : "#F6F7FB"));
            // The background must match exactly, so the point has to stay on bare background if
            // the layout changes.
            EXPECT_EQ(image.pixelColor(4, 60), background);  // above the search field
            // The selected tile's check mark is violet.
            auto* check = findIn(tiles()[1], "tileCheck");
            ASSERT_TRUE(check && check->isVisible());
            // The mark's box in scene coordinates is used directly as pixel positions in the
            // grabbed image.
            const QRectF box = check->mapRectToScene(QRectF(0, 0, check->width(), check->height()));
            int violet = 0;
            for (int y = int(box.top()); y < int(box.bottom()); ++y)
                for (int x = int(box.left()); x < int(box.right()); ++x) {
                    const QColor p = image.pixelColor(x, y);
                    // The margin of 30 per channel admits pixels blended at the edges. Red, for
                    // instance, is 0x8B or 139, so 110 to 168 passes.
                    if (std::abs(p.red() - 0x8B) < 30 && std::abs(p.green() - 0x5C) < 30 &&
                        std::abs(p.blue() - 0xF6) < 30)
                        ++violet;
                }
            // Asks for more than ten such pixels, so a few stray ones do not pass for a check
            // mark.
            EXPECT_GT(violet, 10);
        }
    }
    // The theme and language live in the shared settings, and SetUp of this class puts back the
    // language but not the theme.
    setTheme(QStringLiteral("dark"));
    setLanguage(QStringLiteral("en"));
}

}  // namespace
}  // namespace tovra::test
