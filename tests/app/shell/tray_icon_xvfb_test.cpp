// The real tray plug-in on a desktop of its own: a virtual X server and a private D-Bus session
// with a stand-in StatusNotifierWatcher, started by this program before its QApplication. Qt's
// tray then speaks StatusNotifierItem and exports its menu as com.canonical.dbusmenu; the test
// plays the panel: it reads the exported menu and clicks entries the way a panel does.

#include "platform/platform_exception.hpp"
#include "platform/system_plugins.hpp"
#include "prerequisite.hpp"
#include "shell/tray_host.hpp"
#include "test_desktop.hpp"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QThread>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovra::app {
namespace {

using namespace std::chrono_literals;

using test::PrivateDesktop;

// ---- The stand-in watcher: just enough of org.kde.StatusNotifierWatcher for Qt to see a panel ----

class StandInWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const {
        QMutexLocker lock(&m_mutex);
        return m_items;
    }

public slots:
    void RegisterStatusNotifierItem(const QString& service) {
        {
            QMutexLocker lock(&m_mutex);
            m_items << service;
        }
        emit StatusNotifierItemRegistered(service);
    }
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    mutable QMutex m_mutex;
    QStringList m_items;
};

// ---- The exported menu, as a panel reads it ----

struct MenuItem {
    int id = 0;
    QVariantMap properties;
    std::vector<MenuItem> children;
};

MenuItem readItem(const QDBusArgument& arg) {
    MenuItem item;
    arg.beginStructure();
    arg >> item.id >> item.properties;
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        item.children.push_back(readItem(child.variant().value<QDBusArgument>()));
    }
    arg.endArray();
    arg.endStructure();
    return item;
}

bool spinUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limit.count()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// One call to this process's own objects, answered while the event loop runs.
std::optional<QDBusMessage> callAndWait(QDBusConnection& bus, const QDBusMessage& call) {
    QDBusPendingCall pending = bus.asyncCall(call, 5000);
    if (!spinUntil([&] { return pending.isFinished(); })) return std::nullopt;
    return pending.reply();
}

class TrayIconXvfbTest : public testing::Test {
protected:
    static inline PrivateDesktop desktop;
    static inline std::string missing;  // why there is no desktop; empty when there is one
    static inline QThread* watcherThread = nullptr;
    static inline StandInWatcher* watcher = nullptr;
    static inline QTemporaryDir* files = nullptr;

    static void SetUpTestSuite() {
        missing = desktop.start("1024x768x24");
        if (!missing.empty()) return;
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::unsetenv("QT_QPA_PLATFORMTHEME");

        static int argc = 1;
        static char name[] = "tovra-tray-test";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);  // lives to the end of the process
        QApplication::setQuitOnLastWindowClosed(false);
        files = new QTemporaryDir;

        // The watcher answers on a connection and a thread of its own, as a panel in another
        // process would: Qt asks it with blocking calls from the main thread. It is registered
        // before it moves, so that the bus's helper objects it gets as children move with it.
        watcher = new StandInWatcher;
        QDBusConnection watcherBus = QDBusConnection::connectToBus(QString::fromStdString(desktop.bus.line),
                                                                   QStringLiteral("stand-in-watcher"));
        if (!watcherBus.registerObject(QStringLiteral("/StatusNotifierWatcher"), watcher,
                                       QDBusConnection::ExportAllSlots |
                                           QDBusConnection::ExportAllProperties |
                                           QDBusConnection::ExportAllSignals) ||
            !watcherBus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")))
            missing =
                "the stand-in watcher could not register: " + watcherBus.lastError().message().toStdString();
        watcherThread = new QThread;
        watcher->moveToThread(watcherThread);
        // It ends in its own thread, where its signals belong.
        QObject::connect(watcherThread, &QThread::finished, watcher, &QObject::deleteLater);
        watcherThread->start();
    }

    static void TearDownTestSuite() {
        if (watcherThread) {
            // No more calls in, then the thread ends, then its connection goes.
            QDBusConnection watcherBus(QStringLiteral("stand-in-watcher"));
            watcherBus.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
            watcherBus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
            watcherThread->quit();
            watcherThread->wait();
            QDBusConnection::disconnectFromBus(QStringLiteral("stand-in-watcher"));
            delete watcherThread;
        }
        delete files;
        desktop.stop();
    }

    void SetUp() override { TOVRA_REQUIRE(missing.empty() ? std::string() : "no test desktop: " + missing); }

    // The panel's side of the session bus.
    static QDBusConnection panel() {
        return QDBusConnection::connectToBus(QString::fromStdString(desktop.bus.line),
                                             QStringLiteral("panel"));
    }

    // The top-level entries of the exported menu.
    static std::vector<MenuItem> exportedMenu(QDBusConnection& conn, const QString& service,
                                              const QString& path) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            service, path, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"));
        call << 0 << -1 << QStringList();
        const auto reply = callAndWait(conn, call);
        if (!reply || reply->type() != QDBusMessage::ReplyMessage || reply->arguments().size() < 2) {
            ADD_FAILURE() << "GetLayout failed: "
                          << (reply ? reply->errorMessage().toStdString() : "no answer");
            return {};
        }
        return readItem(reply->arguments().at(1).value<QDBusArgument>()).children;
    }

    static QStringList labels(const std::vector<MenuItem>& items) {
        QStringList out;
        for (const auto& i : items) {
            const bool separator =
                i.properties.value(QStringLiteral("type")).toString() == QLatin1String("separator");
            const bool disabled = !i.properties.value(QStringLiteral("enabled"), true).toBool();
            QString label =
                separator ? QStringLiteral("-") : i.properties.value(QStringLiteral("label")).toString();
            if (disabled && !separator) label += QStringLiteral(" (off)");
            out << label;
        }
        return out;
    }

    static int idOf(const std::vector<MenuItem>& items, const QString& label) {
        for (const auto& i : items)
            if (i.properties.value(QStringLiteral("label")).toString() == label) return i.id;
        return -1;
    }

    static void click(QDBusConnection& conn, const QString& service, const QString& path, int id) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            service, path, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"));
        call << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(QString())) << 0u;
        const auto reply = callAndWait(conn, call);
        ASSERT_TRUE(reply && reply->type() == QDBusMessage::ReplyMessage)
            << (reply ? reply->errorMessage().toStdString() : "no answer");
    }
};

TEST_F(TrayIconXvfbTest, ThePanelSeesTheMenuAndItsClicksComeBackByKey) {
    QStringList clicked;
    std::vector<TrayIcon::Button> pressed;
    std::shared_ptr<TrayIcon> tray = makeSystemTrayIcon();
    TrayIcon::Listener listener;
    listener.menuClicked = [&](const QString& key) { clicked << key; };
    listener.pressed = [&](TrayIcon::Button b) { pressed.push_back(b); };
    tray->setListener(listener);

    EXPECT_THROW(tray->setIcon(files->filePath(QStringLiteral("missing.ico"))), PlatformException);
    // The product's own icons: ICO files in the library's resources.
    tray->setIcon(trayIconFile(ConnectionController::VpnState::Connected));
    tray->setIcon(trayIconFile(ConnectionController::VpnState::Disconnected));
    tray->setMenu(trayMenu(ConnectionController::VpnState::Connected, QStringLiteral("Frankfurt 1")));

    // The icon announces itself to the watcher.
    ASSERT_TRUE(spinUntil([] { return !watcher->items().isEmpty(); })) << "no StatusNotifierItem registered";
    const QString service = watcher->items().constFirst();
    QDBusConnection conn = panel();
    ASSERT_TRUE(conn.isConnected());

    QDBusMessage menuProperty = QDBusMessage::createMethodCall(
        service, QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    menuProperty << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Menu");
    const auto menuReply = callAndWait(conn, menuProperty);
    ASSERT_TRUE(menuReply && menuReply->type() == QDBusMessage::ReplyMessage);
    const QString menuPath =
        menuReply->arguments().at(0).value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
    ASSERT_FALSE(menuPath.isEmpty());

    auto items = exportedMenu(conn, service, menuPath);
    EXPECT_EQ(labels(items),
              QStringList({QStringLiteral("\u25CF  Connected (off)"), QStringLiteral("   Frankfurt 1 (off)"),
                           QStringLiteral("-"), QStringLiteral("Disconnect"), QStringLiteral("Show Window"),
                           QStringLiteral("-"), QStringLiteral("Quit")}));
    click(conn, service, menuPath, idOf(items, QStringLiteral("Show Window")));
    ASSERT_TRUE(spinUntil([&] { return !clicked.isEmpty(); }));
    EXPECT_EQ(clicked, QStringList({QStringLiteral("show")}));

    // A new menu replaces the whole old one, on the bus as well; in Turkish, letters beyond ASCII.
    QTranslator turkish;
    ASSERT_TRUE(turkish.load(QStringLiteral(":/i18n/tovra_tr.qm")));
    QCoreApplication::installTranslator(&turkish);
    tray->setMenu(trayMenu(ConnectionController::VpnState::Disconnected, QString()));
    QCoreApplication::removeTranslator(&turkish);
    items = exportedMenu(conn, service, menuPath);
    EXPECT_EQ(labels(items), QStringList({QStringLiteral("\u25CB  Bağlı değil (off)"), QStringLiteral("-"),
                                          QStringLiteral("Bağlan"), QStringLiteral("Pencereyi Göster"),
                                          QStringLiteral("-"), QStringLiteral("Çıkış")}));
    click(conn, service, menuPath, idOf(items, QStringLiteral("Bağlan")));
    ASSERT_TRUE(spinUntil([&] { return clicked.size() == 2; }));
    EXPECT_EQ(clicked.last(), QStringLiteral("connect"));

    // The panel's primary and context activation are the left and right presses.
    for (const char* method : {"Activate", "ContextMenu"}) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                                           QStringLiteral("org.kde.StatusNotifierItem"),
                                                           QString::fromLatin1(method));
        call << 10 << 10;
        callAndWait(conn, call);
    }
    ASSERT_TRUE(spinUntil([&] { return pressed.size() == 2; }));
    EXPECT_EQ(pressed, (std::vector<TrayIcon::Button>{TrayIcon::Button::Left, TrayIcon::Button::Right}));
    EXPECT_NO_THROW(tray->popUpMenu());

    // Removed: the item leaves the bus.
    tray->remove();
    EXPECT_TRUE(spinUntil([&] {
        const auto reply = callAndWait(conn, menuProperty);
        return reply && reply->type() == QDBusMessage::ErrorMessage;
    })) << "the item still answers after its removal";
    QDBusConnection::disconnectFromBus(QStringLiteral("panel"));
}

}  // namespace
}  // namespace tovra::app

#include "tray_icon_xvfb_test.moc"
