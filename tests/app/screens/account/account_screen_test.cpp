// The account screen on the offscreen platform with the real controllers: the reference backend
// behind the auth controller and the subscription, a control channel that answers like the tunnel
// service on its port, and a recording URL opener. Clicks and keys are real events on the window.
#include "view_fixture.hpp"

#include "dev_backend.hpp"
#include "tunnel/connection_controller.hpp"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest/QTest>

#include <chrono>
#include <cstdio>

namespace {

using namespace tovra;
using VpnState = app::ConnectionController::VpnState;

const QString kEmail = QStringLiteral("ada@example.com");
const QString kPassword = QStringLiteral("secret-1");
// The trailing slash matters: the environment variable is set without it, and the tests expect the
// opened root to carry it.
const QString kRoot = QStringLiteral("https://www.tovra.example/");

// The root item stands in for the app shell. It marks the router as ready and past the splash, and
// ties the router's `signedIn` to the auth controller, so a sign-out moves the location away from
// the account page. `location` is exposed as a property of the root so that the C++ side can read
// it.
const QByteArray kScreen = R"(
import QtQuick
import Tovra.theme
import Tovra.l10n
import Tovra.shell
import Tovra.screens
Item {
    readonly property string location: AppRouter.location
    readonly property string language: UiLanguage.code
    Binding { target: AppRouter; property: "ready"; value: true }
    Binding { target: AppRouter; property: "splashElapsed"; value: true }
    Binding { target: AppRouter; property: "signedIn"; value: AuthController.signedIn }
    Component.onCompleted: AppRouter.navigateTo("/account")
    AccountScreen { anchors.fill: parent }
}
)";

// The tunnel service's control channel on its own port, answering each command word; the
// commands it got are kept in order.
class ServiceStandIn {
public:
    QStringList commands;
    // Called before the running flag changes and before the reply is written, so a handler sees
    // the client while it is still waiting for its answer.
    std::function<void(const QString&)> onCommand;

    // Returns false when the port is already taken. The port is fixed, so two of these cannot
    // listen at the same time.
    bool listen() {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so the queue is drained.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // `readyRead` can fire more than once for a command. The property stops a
                    // second reply, and `canReadLine` leaves a partial line in the buffer until
                    // the rest arrives.
                    if (socket->property("answered").toBool() || !socket->canReadLine()) return;
                    const QByteArray line = socket->readLine().trimmed();
                    const QString word = QString::fromLatin1(line.left(line.indexOf(' ')));
                    if (word == QLatin1String("START")) {
                        // The second field of a START line is the length of the body that follows
                        // it. A missing or unreadable number gives 0, and then the command is
                        // answered without waiting for a body.
                        const qsizetype length = line.split(' ').value(1).toLongLong();
                        if (socket->bytesAvailable() < length) {
                            // wait for the body
                            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                             [this, socket, length, word] {
                                                 if (socket->property("answered").toBool() ||
                                                     socket->bytesAvailable() < length)
                                                     return;
                                                 answer(socket, word);
                                             });
                            return;
                        }
                    }
                    answer(socket, word);
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        return m_server.listen(QHostAddress::LocalHost, app::kServicePort);
    }

private:
    // One command per connection: the socket is marked first, the command is recorded, and START
    // or STOP flips the flag that a later STATUS on another connection reports.
    void answer(QTcpSocket* socket, const QString& word) {
        socket->setProperty("answered", true);
        commands << word;
        if (onCommand) onCommand(word);
        if (word == QLatin1String("START")) m_running = true;
        if (word == QLatin1String("STOP")) m_running = false;
        // The default for a word that none of the lines below recognises.
        QByteArray reply = "ERR unknown_command";
        if (word == QLatin1String("PING")) reply = "PONG";
        if (word == QLatin1String("START") || word == QLatin1String("STOP")) reply = "OK";
        if (word == QLatin1String("STATUS")) reply = m_running ? "RUNNING 10 20 3" : "STOPPED";
        socket->write(reply + "\n");
        // Closes only after the pending reply has been sent, so the client gets its line and then
        // the end of the stream.
        socket->disconnectFromHost();
    }
    QTcpServer m_server;
    bool m_running = false;
};

// The backend, the application context and its controllers are shared by the tests in this
// process. What one test changes is still there for the next unless `SetUp` or `TearDown` puts it
// back.
class AccountScreenTest : public test::ViewTest {
protected:
    // Made before the application context, which takes the backend and website addresses from the
    // environment when it is made.
    static devbackend::DevBackend& backend() {
        // Runs once, on the first call. The order counts: the backend must listen before its
        // address is known, and both variables must be set before the context reads them. The
        // object is deliberately not held by an owner, so it outlives the tests that use it.
        static auto* made = [] {
            test::quickApp();
            auto* b = new devbackend::DevBackend;
            b->listen();
            b->addAccount(kEmail, kPassword, QStringLiteral("Ada Lovelace"));
            qputenv("TOVRA_BACKEND_URL", b->baseUrl().toUtf8());
            qputenv("TOVRA_WEBSITE_URL", kRoot.chopped(1).toUtf8());
            return b;
        }();
        return *made;
    }
    static test::FakeUrlOpener& opener() { return test::ViewEnvironment::urlOpener(); }
    static app::AppContext& context() { return *env().context; }
    static app::AuthController& auth() { return context().auth(); }
    static app::ConnectionController& connection() { return context().connection(); }

    void SetUp() override {
        // Called for its side effect, and ahead of the base set-up: the variables it sets would
        // come too late once a context exists.
        backend();
        ViewTest::SetUp();
        backend().onUnexpected = [](const QString& why) {
            ADD_FAILURE() << "backend: " << why.toStdString();
        };
        // Tests count requests by endpoint, so each starts from an empty list.
        backend().requests.clear();
        backend().subscription = devbackend::Subscription::demo();
        opener().refuse = false;
        opener().opened.clear();
        setLanguage(QStringLiteral("en"));
        // The tear-down signs out, so this normally logs in again. The check also covers a session
        // left over from elsewhere.
        if (!auth().signedIn()) {
            ASSERT_EQ(test::run(auth().login(kEmail, kPassword)), app::LoginResult::Success);
        }
    }
    void TearDown() override {
        // The window goes first, so no screen reacts to the connection reset and the sign-out that
        // follow. The backend's failure handler is removed last and still covers the sign-out
        // request.
        ViewTest::TearDown();
        connection().reset();
        test::run(auth().signOut());
        backend().onUnexpected = nullptr;
    }

    static void setLanguage(const QString& code) {
        // Waits until the setting is stored, then lets the screen's bindings catch up, so texts
        // can be compared right after the call.
        test::run(context().settings().setLanguage(code));
        settle();
    }
    // The subscription server's figures, loaded into the connection controller.
    static void subscription(const QByteArray& userInfo, const QByteArray& title = {}) {
        backend().subscription.userInfo = userInfo;
        backend().subscription.title = title;
        test::run(connection().loadServers());
        ASSERT_TRUE(connection().errorCode().isEmpty()) << connection().errorCode().toStdString();
    }

    QQuickItem* showScreen() {
        QQuickItem* root = show(kScreen, QSize(460, 788));
        step(50);
        return root;
    }
    // A missing item yields a text such as "<no planName>", so the comparison fails and names the
    // item instead of reading through a null pointer.
    QString text(const char* name) const {
        QQuickItem* item = find(name);
        return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(QLatin1String(name));
    }
    // The screen's parent is the root item of the QML above, which carries the router's location.
    QString location() const { return find("accountScreen")->parentItem()->property("location").toString(); }

    // An item anywhere in the window, the popups' layer included.
    QQuickItem* inWindow(const char* name) { return driver().named(QString::fromUtf8(name)); }
    QQuickWindow* window() const { return find("accountScreen")->window(); }
    // A null or unreachable item fails the test but returns only from here. The step afterwards
    // moves the animation time on, so a dialog has opened or closed by the next check.
    void click(QQuickItem* item) {
        ASSERT_TRUE(item);
        ASSERT_TRUE(driver().click(item)) << "outside the window";
        step(300);
    }
    // The confirm button may not exist before the dialog has been opened, so a missing item counts
    // as closed.
    bool dialogOpen() {
        QQuickItem* confirm = inWindow("logoutConfirm");
        return confirm && confirm->isVisible();
    }
};

// Works out the expected date apart from the code under test, rounding down to the UTC day.
std::string utcDateOf(std::chrono::sys_seconds t) {
    const std::chrono::year_month_day d{std::chrono::floor<std::chrono::days>(t)};
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(d.year()),
                  static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
    return buffer;
}

TEST_F(AccountScreenTest, WithoutSubscriptionInfo) {
    // The controller keeps the last load for the life of the process; a subscription without
    // figures reads like none at all, so a case that ran before is undone with one.
    if (connection().subscriptionInfo()) subscription({});
    showScreen();
    EXPECT_EQ(text("planName"), QStringLiteral("Free Plan"));
    EXPECT_EQ(text("planState"), QStringLiteral("ACTIVE"));
    EXPECT_EQ(text("planEndDate"), QStringLiteral("—"));
    EXPECT_EQ(text("bandwidthValue"), QStringLiteral("Unlimited"));
    EXPECT_EQ(find("bandwidthFill")->width(), 0);
    EXPECT_EQ(text("profileName"), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(text("profileEmail"), kEmail);
    EXPECT_EQ(text("avatarInitials"), QStringLiteral("AL"));
}

TEST_F(AccountScreenTest, PlanAndBandwidthFollowTheSubscription) {
    using namespace std::chrono;
    // Cut to whole seconds, since the `expire` figure is a count of seconds.
    const auto now = floor<seconds>(system_clock::now());
    const auto minuteAgo = now - minutes{1};
    // The expected end date is taken from this same moment, not from today: just after midnight
    // UTC, a minute ago is still the day before.
    const QByteArray expired = "expire=" + QByteArray::number(minuteAgo.time_since_epoch().count());
    struct Row {
        const char* name;
        QByteArray userInfo;
        QByteArray title;
        QString plan, state, endDate, value;
        double ratio;
        QColor fill;
    };
    const QColor violet("#8B5CF6"), orange("#F5A524");
    // Covers the path from the raw figures to the pixels. 3145728 of 1048576 bytes is three times
    // the total, so the text keeps "3.0 MB / 1.0 MB" while the bar stops at full. 1000 stays in
    // bytes because it is below 1024. 800 of 1000 is still violet; 801 turns orange. A title may
    // arrive with a "base64:" prefix and is shown decoded.
    const Row rows[] = {
        {"total 0 with use", "upload=0; download=5000; total=0; expire=0", "", QStringLiteral("Free Plan"),
         QStringLiteral("ACTIVE"), QStringLiteral("—"), QStringLiteral("Unlimited"), 0.0, violet},
        {"used above total", "upload=0; download=3145728; total=1048576; expire=0", "base64:UHJv",
         QStringLiteral("Pro"), QStringLiteral("ACTIVE"), QStringLiteral("—"),
         QStringLiteral("3.0 MB / 1.0 MB"), 1.0, orange},
        {"exactly 0.8", "upload=0; download=800; total=1000; expire=0", "", QStringLiteral("Free Plan"),
         QStringLiteral("ACTIVE"), QStringLiteral("—"), QStringLiteral("800 B / 1000 B"), 0.8, violet},
        {"just above 0.8", "upload=0; download=801; total=1000; expire=0", "", QStringLiteral("Free Plan"),
         QStringLiteral("ACTIVE"), QStringLiteral("—"), QStringLiteral("801 B / 1000 B"), 0.801, orange},
        {"expired a minute ago", "upload=0; download=0; total=1000; " + expired, "",
         QStringLiteral("Free Plan"), QStringLiteral("INACTIVE"),
         QString::fromStdString(utcDateOf(minuteAgo)), QStringLiteral("0 B / 1000 B"), 0.0, violet},
    };
    // Shown once, before the loop, so each row checks that the open screen follows a new load and
    // not just its first state.
    showScreen();
    for (const Row& row : rows) {
        subscription(row.userInfo, row.title);
        settle();
        EXPECT_EQ(text("planName"), row.plan) << row.name;
        EXPECT_EQ(text("planState"), row.state) << row.name;
        EXPECT_EQ(text("planEndDate"), row.endDate) << row.name;
        EXPECT_EQ(text("bandwidthValue"), row.value) << row.name;
        QQuickItem* fill = find("bandwidthFill");
        // The fill is a share of the track: with ratio 0.8 it must be 80 percent of the track's
        // width, whatever that width is.
        EXPECT_NEAR(fill->width(), find("bandwidthTrack")->width() * row.ratio, 0.01) << row.name;
        EXPECT_EQ(fill->property("color").value<QColor>(), row.fill) << row.name;
    }
    // Relies on the last row being the expired one, as the badge still shows its state here. A row
    // added after it would change the colour.
    EXPECT_EQ(find("planState")->property("color").value<QColor>(), QColor("#5C6576")) << "inactive is muted";
}

TEST_F(AccountScreenTest, TurkishBadgeUsesThePlainCapitalI) {
    subscription("upload=0; download=0; total=0; expire=0");
    showScreen();
    // Switched while the screen is open, so the badge has to be worked out again. A Turkish-aware
    // conversion would put a dotted capital in "AKTIF".
    setLanguage(QStringLiteral("tr"));
    EXPECT_EQ(text("planState"), QStringLiteral("AKTIF"));
    EXPECT_EQ(text("planName"), QStringLiteral("Ücretsiz Plan"));
    setLanguage(QStringLiteral("ru"));
    EXPECT_EQ(text("planState"), QStringLiteral("АКТИВНА"));
}

TEST_F(AccountScreenTest, AnAvatarAddressHidesTheInitials) {
    // Listening and closing again yields a port that was just free, so the picture request is
    // refused quickly instead of hanging.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const quint16 closedPort = closed.serverPort();
    closed.close();
    struct Row {
        const char* name;
        QString avatar;
        bool picture;
    };
    const Row rows[] = {
        {"picture that never loads", QStringLiteral("http://127.0.0.1:%1/a.png").arg(closedPort), true},
        {"picture still loading", QStringLiteral("https://avatars.invalid/a.png"), true},
        {"file address is no picture", QStringLiteral("file:///etc/hostname"), false},
    };
    for (const Row& row : rows) {
        // The avatar address comes with the user in the login reply, so each row signs out and in
        // again to bring its own.
        test::run(auth().signOut());
        devbackend::Json user = backend().account(kEmail)->user();
        user["avatar_url"] = row.avatar.toStdString();
        devbackend::Json data = {{"access_token", "at-x"}, {"refresh_token", "rt-x"}, {"user", user}};
        // The canned reply answers the next login in place of the backend's own, and carries the
        // same user with the row's address.
        backend().queueReply(QStringLiteral("auth/login"),
                             devbackend::CannedReply{200, devbackend::envelopeOk(data)});
        ASSERT_EQ(test::run(auth().login(kEmail, kPassword)), app::LoginResult::Success) << row.name;
        showScreen();
        QQuickItem* image = find("avatarImage");
        if (row.picture) {
            // Status 2 is Image.Loading. The wait is bounded and its result unused, because the
            // checks below must hold both while the picture loads and after it failed.
            test::spinUntil([&] { return image->property("status").toInt() != 2; },
                            std::chrono::milliseconds(3000));
        }
        // An accepted address hides the initials even if the picture never arrives. A refused one
        // leaves the image source empty, so nothing is requested for it.
        EXPECT_EQ(find("avatarInitials")->isVisible(), !row.picture) << row.name;
        EXPECT_EQ(image->isVisible(), row.picture) << row.name;
        EXPECT_EQ(image->property("source").toUrl().isEmpty(), !row.picture) << row.name;
        // Closes only the window by naming the base version; this class's own tear-down would also
        // reset the connection and end the session.
        ViewTest::TearDown();
    }
}

TEST_F(AccountScreenTest, WebSessionOpensTheLinkOrTheRoot) {
    showScreen();
    click(find("upgradeButton"));
    ASSERT_TRUE(test::spinUntil([] { return opener().opened.size() == 1; }));
    const QUrl first = opener().opened.front();
    // The backend builds its link on its own address, so the prefix shows that the returned link
    // was opened and not the website root.
    EXPECT_EQ(first.toString().left(backend().baseUrl().size()), backend().baseUrl());
    EXPECT_EQ(first.query(), QStringLiteral("target=subscription"));

    // A failed request and a link that is not http(s) both open the website root.
    backend().queueReply(
        QStringLiteral("auth/web-session"),
        devbackend::CannedReply{500, devbackend::envelopeError(QStringLiteral("server_error"))});
    // The reply above is a server error, so no link arrives at all; the next click gets a good
    // reply with an address that isn't http(s).
    click(find("passwordButton"));
    ASSERT_TRUE(test::spinUntil([] { return opener().opened.size() == 2; }));
    EXPECT_EQ(opener().opened.back(), QUrl(kRoot));

    backend().queueReply(
        QStringLiteral("auth/web-session"),
        devbackend::CannedReply{200, devbackend::envelopeOk({{"url", "file:///etc/passwd"}})});
    click(find("passwordButton"));
    ASSERT_TRUE(test::spinUntil([] { return opener().opened.size() == 3; }));
    EXPECT_EQ(opener().opened.back(), QUrl(kRoot));
    EXPECT_FALSE(find("messageBar")->isVisible());
    // The two buttons ask for different pages: the upgrade link above carried "subscription", this
    // one sends "account".
    EXPECT_EQ(backend().requestsTo(QStringLiteral("auth/web-session")).back().json()["target"], "account");
}

TEST_F(AccountScreenTest, ARefusedLinkShowsTheBarForFourSeconds) {
    // Makes the opener turn down the address, so the link is fetched but can't be opened. `SetUp`
    // clears the flag for the next test.
    opener().refuse = true;
    showScreen();
    setLanguage(QStringLiteral("ru"));
    click(find("upgradeButton"));
    ASSERT_TRUE(test::spinUntil([this] { return find("messageBar")->isVisible(); }));
    EXPECT_EQ(find("messageBar")->parentItem()->property("text").toString(),
              QStringLiteral("Не удалось открыть ссылку."));
    // The snack bar's own colours here; the red bar is the sign-in screen's alone.
    EXPECT_EQ(find("messageBar")->property("color").value<QColor>(), QColor(QStringLiteral("#171C27")));
    save(grab(), QStringLiteral("account-message-ru-dark"));
    // The bar's pause runs on a timer of its own (not the stepped animation time): real time.
    QElapsedTimer shown;
    shown.start();
    ASSERT_TRUE(
        test::spinUntil([this] { return !find("messageBar")->isVisible(); }, std::chrono::seconds(8)));
    // The clock starts once the bar has already been seen and a picture saved, so the measured
    // time falls short of the full four seconds. 3500 ms allows for that, and the 8 second limit
    // catches a bar that stays.
    EXPECT_GE(shown.elapsed(), 3500);
}

TEST_F(AccountScreenTest, CancellingTheSignOutChangesNothing) {
    subscription("upload=0; download=0; total=0; expire=0");
    // A server is selected so that the loop can show it survives; with none selected, a cleared
    // selection would go unnoticed.
    test::run(connection().selectServer(connection().servers().front()));
    showScreen();
    enum class Way { Button, Outside, Escape };
    // The screen stays open over the three rounds, so each also shows that the dialog can be
    // opened again after the previous way of closing it.
    for (Way way : {Way::Button, Way::Outside, Way::Escape}) {
        click(find("logOutButton"));
        ASSERT_TRUE(dialogOpen());
        if (way == Way::Button) click(inWindow("logoutCancel"));
        if (way == Way::Outside) {
            // A point near the left edge of the 460 wide window, away from the dialog.
            QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, QPoint(12, 60));
            step(300);
        }
        if (way == Way::Escape) {
            QTest::keyClick(window(), Qt::Key_Escape);
            step(300);
        }
        EXPECT_FALSE(dialogOpen()) << static_cast<int>(way);
        // Gives a sign-out started by mistake the time to show before the session is checked.
        settle();
        EXPECT_TRUE(auth().signedIn()) << static_cast<int>(way);
        EXPECT_EQ(connection().selectedServer(), connection().servers().front()) << static_cast<int>(way);
        EXPECT_EQ(location(), QStringLiteral("/account")) << static_cast<int>(way);
    }
    EXPECT_TRUE(backend().requestsTo(QStringLiteral("auth/logout")).isEmpty());
}

TEST_F(AccountScreenTest, ConfirmingWhileConnectedStopsTheTunnelThenSignsOut) {
    ServiceStandIn service;
    ASSERT_TRUE(service.listen()) << "the service port " << app::kServicePort << " is taken";
    {
        // The block closes the file at its end, so the 64 bytes are written out before the connect
        // below.
        QFile token(env().dir.filePath(QStringLiteral("token")));
        ASSERT_TRUE(token.open(QIODevice::WriteOnly));
        token.write(QByteArray(64, 'a'));
    }
    subscription("upload=0; download=0; total=0; expire=0");
    ASSERT_TRUE(test::run(connection().connect()));
    ASSERT_EQ(connection().state(), VpnState::Connected);
    // What had happened when STOP arrived.
    bool signedInAtStop = false;
    // Starting values that the checks below refuse: if STOP never came, -1 and Error would fail
    // against 0 and Disconnecting.
    qsizetype logoutsAtStop = -1;
    VpnState stateAtStop = VpnState::Error;
    // Runs as STOP arrives and before it is answered, so it records the state in which the client
    // asked for the stop: still signed in and no logout sent.
    service.onCommand = [&](const QString& word) {
        if (word != QLatin1String("STOP")) return;
        signedInAtStop = auth().signedIn();
        logoutsAtStop = backend().requestsTo(QStringLiteral("auth/logout")).size();
        stateAtStop = connection().state();
    };

    showScreen();
    click(find("logOutButton"));
    ASSERT_TRUE(dialogOpen());
    save(grab(), QStringLiteral("account-logout-dialog-en-dark"));
    click(inWindow("logoutConfirm"));
    // The route changes only once the session has ended, so reaching "/login" marks the end of the
    // chain. The long limit leaves room for the stop over a real socket.
    ASSERT_TRUE(
        test::spinUntil([this] { return location() == QLatin1String("/login"); }, std::chrono::seconds(20)));

    EXPECT_TRUE(service.commands.contains(QStringLiteral("STOP")));
    EXPECT_TRUE(signedInAtStop);
    EXPECT_EQ(logoutsAtStop, 0);
    EXPECT_EQ(stateAtStop, VpnState::Disconnecting);
    EXPECT_EQ(backend().requestsTo(QStringLiteral("auth/logout")).size(), 1);
    EXPECT_FALSE(auth().signedIn());
    EXPECT_EQ(connection().state(), VpnState::Disconnected);
    EXPECT_EQ(connection().selectedServer(), nullptr);
}

TEST_F(AccountScreenTest, PullAndF5ReloadTheSubscription) {
    subscription("upload=0; download=0; total=0; expire=0");
    showScreen();
    // Changed at the backend without loading, so the new text can appear only if the gesture
    // really caused a request.
    backend().subscription.userInfo = "upload=0; download=512; total=1024; expire=0";
    // Keeps the reply back long enough for the refresh indicator to be seen while the request
    // runs.
    backend().setDelay(QStringLiteral("vpn/subscription"), 300);
    const auto loads = [] { return backend().requestsTo(QStringLiteral("vpn/subscription")).size(); };
    const qsizetype before = loads();

    // A mouse drag down past the top.
    QQuickItem* list = find("accountList");
    const QPoint from = list->mapToScene(QPointF(list->width() / 2, 40)).toPoint();
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, from);
    // Thirty moves of 10 pixels with a frame between them, so the list sees a drag that grows to
    // 300 pixels and not a single jump.
    for (int dy = 10; dy <= 300; dy += 10) {
        QTest::mouseMove(window(), from + QPoint(0, dy));
        step(16);
    }
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, from + QPoint(0, 300));
    step(16);
    EXPECT_TRUE(find("refreshIndicator")->isVisible());
    ASSERT_TRUE(test::spinUntil([&] { return text("bandwidthValue") == QLatin1String("512 B / 1 KB"); }));
    // Lets the indicator's closing run out in animation time. The count afterwards shows that one
    // pull made one request.
    step(1000);
    EXPECT_FALSE(find("refreshIndicator")->isVisible());
    EXPECT_EQ(loads(), before + 1);

    // F5.
    backend().subscription.userInfo = "upload=0; download=256; total=1024; expire=0";
    QTest::keyClick(window(), Qt::Key_F5);
    settle();
    EXPECT_TRUE(find("refreshIndicator")->isVisible());
    ASSERT_TRUE(test::spinUntil([&] { return text("bandwidthValue") == QLatin1String("256 B / 1 KB"); }));
    EXPECT_EQ(loads(), before + 2);

    // A touchpad scroll up at the top.
    backend().subscription.userInfo = "upload=0; download=128; total=1024; expire=0";
    const QPointF at = list->mapToScene(QPointF(list->width() / 2, 100));
    // Six events of one scroll, each with a positive vertical delta, which means up. Together they
    // must cause a single reload, so the count rises by one and not by six.
    for (int i = 0; i < 6; ++i) {
        QWheelEvent wheel(at, window()->mapToGlobal(at), QPoint(0, 20), QPoint(0, 60), Qt::NoButton,
                          Qt::NoModifier, Qt::ScrollUpdate, false);
        QCoreApplication::sendEvent(window(), &wheel);
    }
    ASSERT_TRUE(test::spinUntil([&] { return text("bandwidthValue") == QLatin1String("128 B / 1 KB"); }));
    EXPECT_EQ(loads(), before + 3);
    // The backend is shared and `SetUp` does not reset delays, so later tests would otherwise load
    // slowly.
    backend().setDelay(QStringLiteral("vpn/subscription"), 0);
}

// Name, e-mail and plan title come from outside: markup in them shows as typed and nothing it
// names is ever fetched (Qt would read text that looks like markup as rich text and load its
// images).
TEST_F(AccountScreenTest, MarkupFromTheBackendShowsAsTypedAndFetchesNothing) {
    // A real listener, so a fetch by any part of the text rendering is noticed as a connection,
    // even though it would get no picture.
    QTcpServer images;
    ASSERT_TRUE(images.listen(QHostAddress::LocalHost));
    int fetches = 0;
    QObject::connect(&images, &QTcpServer::newConnection, [&] { ++fetches; });
    // Filling in the port replaces %1 and leaves %2 in place, so the same template can take "name"
    // and "plan" below and give two separate addresses.
    const QString img = QStringLiteral("<img src=\"http://127.0.0.1:%1/%2.png\">").arg(images.serverPort());
    const QString name = QStringLiteral("<b>x</b>") + img.arg(QStringLiteral("name"));
    const QString email = QStringLiteral("<b>y</b>@example.com");
    const QString title = QStringLiteral("<b>z</b>") + img.arg(QStringLiteral("plan"));
    backend().addAccount(email, kPassword, name);
    test::run(auth().signOut());
    ASSERT_EQ(test::run(auth().login(email, kPassword)), app::LoginResult::Success);
    // Encoded so that the quotes and brackets of the markup pass through the title field
    // unchanged.
    subscription("upload=0; download=0; total=0; expire=0", "base64:" + title.toUtf8().toBase64());

    showScreen();
    // Renders a frame, so the texts are laid out and an image named in them would have been asked
    // for.
    grab();
    EXPECT_EQ(text("profileName"), name);
    EXPECT_EQ(text("profileEmail"), email);
    EXPECT_EQ(text("planName"), title);
    for (const char* item : {"profileName", "profileEmail", "planName", "avatarInitials"})
        EXPECT_EQ(find(item)->property("textFormat").toInt(), 0 /* Text.PlainText */) << item;
    // Shown as typed: the tags take room on the screen.
    EXPECT_GT(find("planName")->property("contentWidth").toDouble(), 100);
    // Leaves time for a late connection before the count is read; checking at once could miss one.
    step(200);
    EXPECT_EQ(fetches, 0);
}

TEST_F(AccountScreenTest, KeyboardReachesTheActionsInOrder) {
    showScreen();
    // Key focus belongs to the active window, so without this `activeFocusItem` could be null and
    // the names empty.
    window()->requestActivate();
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(window(), Qt::Key_Tab);
        QQuickItem* focused = window()->activeFocusItem();
        names << (focused ? focused->objectName() : QString());
    }
    EXPECT_EQ(names, (QStringList{"upgradeButton", "passwordButton", "logOutButton"}));
    // The third Tab left the focus on the log-out button, so Return presses that one.
    QTest::keyClick(window(), Qt::Key_Return);
    step(300);
    EXPECT_TRUE(dialogOpen());
    // The alert opens on its harmless action; Tab reaches "Log Out".
    EXPECT_EQ(window()->activeFocusItem()->objectName(), QStringLiteral("logoutCancel"));
    QTest::keyClick(window(), Qt::Key_Tab);
    EXPECT_EQ(window()->activeFocusItem()->objectName(), QStringLiteral("logoutConfirm"));
    QTest::keyClick(window(), Qt::Key_Escape);
    step(300);
    EXPECT_FALSE(dialogOpen());
    EXPECT_TRUE(auth().signedIn());
    // Focus is set by hand, so the Space check does not depend on where it went when the dialog
    // closed.
    find("logOutButton")->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window(), Qt::Key_Space);
    step(300);
    EXPECT_TRUE(dialogOpen()) << "Space activates too";
    // Closes the dialog again, so the test ends with the session untouched.
    QTest::keyClick(window(), Qt::Key_Escape);
    step(300);
}

}  // namespace
