// What a screen reader hears, read where it reads it: the accessibility bus (AT-SPI). The program
// runs on a desktop of its own (a virtual X server, a private D-Bus session and the accessibility
// bus launcher, started before the application object), with Qt's bridge to the bus switched on
// as it is when a screen reader runs. The test then plays the screen reader from a connection of
// its own: it finds the program through the registry, walks each screen's tree over the bus and
// checks that every control one can land on has a role and a name in the current language, and
// that hidden controls are not offered at all. Qt can drop a name on the way (a field that hides
// its text), which the in-process tests cannot see.

#include "dev_backend.hpp"
#include "fake_plugins.hpp"
#include "memory_secure_store.hpp"
#include "prerequisite.hpp"
#include "qt_test_app.hpp"
#include "quick_app.hpp"
#include "screen_driver.hpp"
#include "scripted_engine.hpp"
#include "test_desktop.hpp"

#include "base/debug_log.hpp"
#include "platform/plugin_registry.hpp"
#include "settings/settings_controller.hpp"
#include "shell/app_router.hpp"
#include "shell/bootstrap.hpp"

#include <QtQml/qqml.h>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tovra::test {
namespace {

using namespace std::chrono_literals;
using devbackend::DevBackend;

// ---- The screen reader's side of the bus ----

// AT-SPI's numbers for the states and the relation read here (atspi-constants.h).
constexpr int kShowing = 25;
constexpr int kVisible = 30;
constexpr uint kLabelledBy = 2;

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");

// The roles one lands on when moving through a window with a screen reader's keys.
const std::set<QString> kControlRoles = {QStringLiteral("push button"),
                                         QStringLiteral("toggle button"),
                                         QStringLiteral("check box"),
                                         QStringLiteral("radio button"),
                                         QStringLiteral("text"),
                                         QStringLiteral("entry"),
                                         QStringLiteral("password text"),
                                         QStringLiteral("combo box"),
                                         QStringLiteral("list item"),
                                         QStringLiteral("link"),
                                         QStringLiteral("page tab"),
                                         QStringLiteral("menu item"),
                                         QStringLiteral("check menu item"),
                                         QStringLiteral("radio menu item"),
                                         QStringLiteral("slider"),
                                         QStringLiteral("spin button"),
                                         QStringLiteral("switch")};

struct Ref {
    QString service;
    QString path;
};

struct Node {
    Ref ref;
    QString role;  // the role's name as the bus gives it: "push button", "password text"
    QString name;
    QString description;
    quint64 states = 0;
    QStringList labels;  // the names of the objects it is labelled by
    std::vector<Node> children;

    bool has(int state) const { return (states >> state) & 1U; }
    // Qt marks every object focusable, labels and scroll bars included: the role decides.
    bool control() const { return kControlRoles.count(role) > 0; }
    // What is read out as its name: its own, else that of what labels it.
    QString heard() const { return name.isEmpty() ? labels.join(QLatin1Char(' ')) : name; }
};

std::vector<Ref> readRefs(const QDBusArgument& arg) {
    std::vector<Ref> refs;
    arg.beginArray();
    while (!arg.atEnd()) {
        Ref r;
        QDBusObjectPath path;
        arg.beginStructure();
        arg >> r.service >> path;
        arg.endStructure();
        r.path = path.path();
        refs.push_back(r);
    }
    arg.endArray();
    return refs;
}

// Every call is asynchronous, the event loop turning meanwhile: the program answers from this
// same thread.
class ScreenReader {
public:
    explicit ScreenReader(const QString& address)
        : m_bus(QDBusConnection::connectToBus(address, QStringLiteral("screen-reader"))) {}
    ~ScreenReader() { QDBusConnection::disconnectFromBus(QStringLiteral("screen-reader")); }

    bool connected() const { return m_bus.isConnected(); }

    // The application the registry lists under `name`, waiting for it to appear.
    std::optional<Ref> application(const QString& name) {
        std::optional<Ref> found;
        spinUntil(
            [&] {
                const auto reply = call({QStringLiteral("org.a11y.atspi.Registry"), kRootPath}, kAccessible,
                                        QStringLiteral("GetChildren"));
                if (!reply) return false;
                for (const Ref& app : readRefs(reply->arguments().value(0).value<QDBusArgument>()))
                    if (property(app, QStringLiteral("Name")).toString() == name) found = app;
                return found.has_value();
            },
            10s);
        return found;
    }

    Node read(const Ref& ref) {
        Node node;
        node.ref = ref;
        std::vector<QDBusPendingCall> calls;
        auto ask = [&](const QString& method, const QVariantList& args = {}) {
            QDBusMessage m = QDBusMessage::createMethodCall(ref.service, ref.path, kAccessible, method);
            m.setArguments(args);
            calls.push_back(m_bus.asyncCall(m, 5000));
        };
        auto get = [&](const QString& what) {
            QDBusMessage m = QDBusMessage::createMethodCall(ref.service, ref.path,
                                                            QStringLiteral("org.freedesktop.DBus.Properties"),
                                                            QStringLiteral("Get"));
            m << kAccessible << what;
            calls.push_back(m_bus.asyncCall(m, 5000));
        };
        ask(QStringLiteral("GetRoleName"));
        get(QStringLiteral("Name"));
        get(QStringLiteral("Description"));
        ask(QStringLiteral("GetState"));
        ask(QStringLiteral("GetRelationSet"));
        ask(QStringLiteral("GetChildren"));
        if (!spinUntil([&] {
                return std::all_of(calls.begin(), calls.end(), [](const auto& c) { return c.isFinished(); });
            })) {
            ADD_FAILURE() << "no answer from " << ref.path.toStdString();
            return node;
        }
        auto args = [&](int i) { return QDBusMessage(calls[std::size_t(i)].reply()).arguments(); };
        node.role = args(0).value(0).toString();
        node.name = args(1).value(0).value<QDBusVariant>().variant().toString();
        node.description = args(2).value(0).value<QDBusVariant>().variant().toString();

        const QDBusArgument stateArg = args(3).value(0).value<QDBusArgument>();
        QList<uint> words;
        stateArg >> words;
        for (int i = 0; i < words.size() && i < 2; ++i) node.states |= quint64(words[i]) << (32 * i);

        const QDBusArgument relationArg = args(4).value(0).value<QDBusArgument>();
        relationArg.beginArray();
        while (!relationArg.atEnd()) {
            uint type = 0;
            relationArg.beginStructure();
            relationArg >> type;
            const QDBusArgument targets = qvariant_cast<QDBusArgument>(relationArg.asVariant());
            relationArg.endStructure();
            if (type != kLabelledBy) continue;
            for (const Ref& target : readRefs(targets))
                node.labels << property(target, QStringLiteral("Name")).toString();
        }
        relationArg.endArray();

        for (const Ref& child : readRefs(args(5).value(0).value<QDBusArgument>()))
            node.children.push_back(read(child));
        return node;
    }

    std::optional<QDBusMessage> call(const Ref& ref, const QString& interface, const QString& method,
                                     const QVariantList& args = {}) {
        QDBusMessage m = QDBusMessage::createMethodCall(ref.service, ref.path, interface, method);
        m.setArguments(args);
        QDBusPendingCall pending = m_bus.asyncCall(m, 5000);
        if (!spinUntil([&] { return pending.isFinished(); })) return std::nullopt;
        QDBusMessage reply = pending.reply();
        if (reply.type() != QDBusMessage::ReplyMessage) return std::nullopt;
        return reply;
    }

    QVariant property(const Ref& ref, const QString& name, const QString& interface = kAccessible) {
        const auto reply = call(ref, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                {interface, name});
        return reply ? reply->arguments().value(0).value<QDBusVariant>().variant() : QVariant();
    }

private:
    QDBusConnection m_bus;
};

// Each object of the tree, depth first, with the roles above it ("frame / filler / push button").
void visit(const Node& node, const QString& trail,
           const std::function<void(const Node&, const QString&)>& f) {
    const QString here = trail.isEmpty() ? node.role : trail + QStringLiteral(" / ") + node.role;
    f(node, here);
    for (const Node& child : node.children) visit(child, here, f);
}

// What a screen reader would trip over: a control offered while hidden, a showing control without
// a name.
QStringList faults(const Node& tree) {
    QStringList out;
    visit(tree, {}, [&](const Node& n, const QString& trail) {
        if (!n.control()) return;
        const QString what = trail + QStringLiteral(" \"") + n.heard() + QLatin1Char('"');
        if (!n.has(kVisible)) out << QStringLiteral("offered while hidden: ") + what;
        if (n.has(kShowing) && n.heard().trimmed().isEmpty()) out << QStringLiteral("no name: ") + what;
    });
    return out;
}

// The showing controls as "role: name", in the tree's order.
QStringList controls(const Node& tree) {
    QStringList out;
    visit(tree, {}, [&](const Node& n, const QString&) {
        if (n.control() && n.has(kShowing)) out << n.role + QStringLiteral(": ") + n.heard();
    });
    return out;
}

const Node* findNode(const Node& tree, const std::function<bool(const Node&)>& match) {
    if (match(tree)) return &tree;
    for (const Node& child : tree.children)
        if (const Node* found = findNode(child, match)) return found;
    return nullptr;
}

// ---- The program ----

const QString kEmail = QStringLiteral("reader@tovra.test");
const QString kCodeEmail = QStringLiteral("code@tovra.test");
const QString kPassword = QStringLiteral("reader-pass");

// The real program in this process, as the host starts it, with the reference backend, the
// scripted engine and recording plug-ins; its window on the test desktop.
struct Program {
    DevBackend backend;
    ScriptedEngine engine;
    QTemporaryDir folder;
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    std::shared_ptr<FakeScreenInfo> screen = std::make_shared<FakeScreenInfo>();
    std::shared_ptr<FakeWindowManager> windowManager = std::make_shared<FakeWindowManager>();
    std::shared_ptr<FakeTrayIcon> tray = std::make_shared<FakeTrayIcon>();
    std::shared_ptr<FakeUrlOpener> opener = std::make_shared<FakeUrlOpener>();
    app::PluginRegistry plugins;
    QQmlEngine qml;
    QQuickWindow window;
    std::unique_ptr<app::Bootstrap> bootstrap;
    ScreenDriver driver{&window};

    Program() {
        backend.addAccount(kEmail, kPassword, QStringLiteral("Screen Reader"));
        backend.addAccount(kCodeEmail, kPassword, QStringLiteral("Code User")).totpCode =
            QStringLiteral("123456");
        backend.subscription = devbackend::Subscription::demo();
        backend.listen();

        screen->reduceMotionOn = true;
        plugins.add<app::SecureStore>(app::PluginRegistry::kSecureStorage, secure);
        plugins.add<app::ScreenInfo>(app::PluginRegistry::kScreenInfo, screen);
        plugins.add<app::TrayIcon>(app::PluginRegistry::kTray, tray);
        plugins.add<app::UrlOpener>(app::PluginRegistry::kUrlOpener, opener);
        plugins.add<app::WindowManager>(app::PluginRegistry::kWindow, windowManager);
        app::BootstrapOptions options;
        options.app.settingsPath = folder.filePath(QStringLiteral("settings.json"));
        options.app.tokenPath = folder.filePath(QStringLiteral("token"));
        options.app.backendUrl = QUrl(backend.baseUrl());
        options.app.systemLocale = [] { return QLocale(QLocale::English); };
        options.app.tunnelEngine = &engine;
        options.checkLeftoverTunnel = false;
        window.resize(app::kWindowSize);
        bootstrap = std::make_unique<app::Bootstrap>(app::HostContext{&plugins, &qml, &window, {}},
                                                     std::move(options));
        bootstrap->run();
        window.show();
    }

    app::AppContext& context() { return *bootstrap->context(); }

    void language(const QString& code) { run(context().settings().setLanguage(code)); }

    // A fresh screen at `path`, by way of another place so that it is built anew; waits out the
    // screens' fade-in.
    void go(const QString& path) {
        auto* router = qml.singletonInstance<app::AppRouter*>(qmlTypeId("Tovra.shell", 1, 0, "AppRouter"));
        const QString elsewhere = path == QLatin1String("/login")      ? QStringLiteral("/register")
                                  : path == QLatin1String("/register") ? QStringLiteral("/login")
                                                                       : QStringLiteral("/__elsewhere");
        router->navigateTo(elsewhere);
        pause(50);
        router->navigateTo(path);
        pause(1000);
    }

    QQuickItem* item(const QString& objectName) const { return driver.visible(objectName); }

    static void pause(int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

// ---- The desktop and the tests ----

class ScreenReaderTest : public testing::Test {
protected:
    static inline PrivateDesktop desktop;
    static inline Helper launcher;
    static inline std::string missing;  // why there is no desktop; empty when there is one
    static inline Program* program = nullptr;
    static inline ScreenReader* reader = nullptr;
    static inline std::optional<Ref> root;

    static std::string launcherPath() {
        for (const char* path :
             {"/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"})
            if (::access(path, X_OK) == 0) return path;
        return {};
    }

    static void SetUpTestSuite() {
        const std::string atspi = launcherPath();
        if (atspi.empty()) {
            missing = "at-spi-bus-launcher is not installed (package at-spi2-core)";
            return;
        }
        missing = desktop.start("1024x900x24");
        if (!missing.empty()) return;
        ::unsetenv("AT_SPI_BUS_ADDRESS");
        launcher.start(atspi, {"--launch-immediately"}, 0s, false);

        // Qt speaks to the accessibility bus only when it believes a screen reader runs.
        ::setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::unsetenv("QT_QPA_PLATFORMTHEME");
        quickApp();
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        app::DebugLog::setFilePath(QString());

        // The accessibility bus, as a screen reader finds it: asked of the launcher on the session bus.
        QString address;
        QDBusConnection session = QDBusConnection::sessionBus();
        spinUntil(
            [&] {
                QDBusPendingCall pending = session.asyncCall(QDBusMessage::createMethodCall(
                    QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                    QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
                spinUntil([&] { return pending.isFinished(); });
                address = QDBusMessage(pending.reply()).arguments().value(0).toString();
                return !address.isEmpty();
            },
            20s);
        if (address.isEmpty()) {
            missing = "the accessibility bus launcher gave no address";
            return;
        }

        program = new Program;
        reader = new ScreenReader(address);
        if (!reader->connected()) {
            missing = "cannot connect to the accessibility bus at " + address.toStdString();
            return;
        }
        root = reader->application(QCoreApplication::applicationName());
        if (!root) missing = "the program never appeared in the accessibility registry";
        // Signed out, the router leads to the sign-in screen.
        spinUntil([] { return program->item(QStringLiteral("signInScreen")) != nullptr; }, 15s);
    }

    static void TearDownTestSuite() {
        delete reader;
        delete program;
        launcher.stop();
        desktop.stop();
    }

    void SetUp() override { TOVRA_REQUIRE(missing.empty() ? std::string() : "no test desktop: " + missing); }

    static Node tree() { return reader->read(*root); }

    static void signIn() {
        if (!program->context().auth().signedIn())
            run(program->context().auth().login(kEmail, kPassword, std::nullopt));
        ASSERT_TRUE(program->context().auth().signedIn());
        spinUntil([] { return !program->context().connection().servers().empty(); }, 10s);
    }

    static void signOut() {
        if (program->context().auth().signedIn()) run(program->context().auth().signOut());
    }
};

struct Screen {
    const char* path;
    bool signedIn;
    const char* shownBy;  // the object name that says the screen is up
};

const Screen kScreens[] = {
    {"/login", false, "signInScreen"},   {"/register", false, "signUpScreen"},
    {"/home", true, "homeScreen"},       {"/servers", true, "serversScreen"},
    {"/account", true, "accountScreen"}, {"/settings", true, "settingsScreen"},
};

TEST_F(ScreenReaderTest, EveryShowingControlOfEveryScreenHasARoleAndANameAndNothingHiddenIsOffered) {
    for (const char* language : {"en", "tr", "ru"}) {
        program->language(QString::fromLatin1(language));
        for (const Screen& screen : kScreens) {
            SCOPED_TRACE(std::string(language) + " " + screen.path);
            if (screen.signedIn)
                signIn();
            else
                signOut();
            program->go(QString::fromLatin1(screen.path));
            ASSERT_TRUE(program->item(QString::fromLatin1(screen.shownBy))) << "the screen did not come up";
            const Node t = tree();
            const QStringList heard = controls(t);
            EXPECT_GE(heard.size(), 2)
                << "hardly anything to land on: " << heard.join(QStringLiteral("\n")).toStdString();
            const QStringList found = faults(t);
            EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString() << "\nheard:\n"
                                         << heard.join(QLatin1Char('\n')).toStdString();
        }
    }
    signOut();
    program->language(QStringLiteral("en"));
}

// The sign-in form as heard in each language, the texts exactly as the translations have them;
// the password field keeps its name while it hides its text.
TEST_F(ScreenReaderTest, TheSignInFormIsHeardInTheCurrentLanguage) {
    struct Case {
        const char* language;
        QStringList heard;
    };
    const Case cases[] = {
        {"en",
         {QStringLiteral("text: Your email address"), QStringLiteral("text: Password"),
          QStringLiteral("push button: Show password"), QStringLiteral("push button: Sign In")}},
        {"tr",
         {QStringLiteral("text: E-posta adresiniz"), QStringLiteral("text: Şifre"),
          QStringLiteral("push button: Şifreyi göster"), QStringLiteral("push button: Giriş Yap")}},
        {"ru",
         {QStringLiteral("text: Ваш адрес электронной почты"), QStringLiteral("text: Пароль"),
          QStringLiteral("push button: Показать пароль"), QStringLiteral("push button: Войти")}},
    };
    signOut();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        program->language(QString::fromLatin1(c.language));
        program->go(QStringLiteral("/login"));
        const QStringList heard = controls(tree());
        for (const QString& expected : c.heard)
            EXPECT_TRUE(heard.contains(expected)) << expected.toStdString() << " not heard in:\n"
                                                  << heard.join(QLatin1Char('\n')).toStdString();
    }
    program->language(QStringLiteral("en"));
}

// The code field is not offered before the backend asks for a code, and is heard once it does.
TEST_F(ScreenReaderTest, TheCodeFieldIsOfferedOnlyInTheCodeStep) {
    signOut();
    program->go(QStringLiteral("/login"));
    auto codeField = [](const Node& n) { return n.heard() == QLatin1String("Verification code"); };
    EXPECT_EQ(findNode(tree(), codeField), nullptr) << "the hidden code field is offered";

    ASSERT_TRUE(program->driver.type(program->item(QStringLiteral("emailField")), kCodeEmail));
    ASSERT_TRUE(program->driver.type(program->item(QStringLiteral("passwordField")), kPassword));
    ASSERT_TRUE(program->driver.click(program->item(QStringLiteral("submitButton"))));
    ASSERT_TRUE(spinUntil([] { return program->item(QStringLiteral("codeField")) != nullptr; }, 10s));
    const Node t = tree();
    const Node* field = findNode(t, codeField);
    ASSERT_NE(field, nullptr) << controls(t).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(field->role, QStringLiteral("text"));
    EXPECT_TRUE(field->has(kShowing));
}

// The password field gives a screen reader its text only as bullets while it hides it (the Text
// interface, the character count), and keeps its name. Shown with the eye, the text is read as it
// is. (Qt 6.4's text input sends no text-change events while one types, only caret moves, so
// nothing of the text goes out that way.)
TEST_F(ScreenReaderTest, ThePasswordFieldGivesItsTextOnlyAsBulletsWhileItHidesIt) {
    signOut();
    program->language(QStringLiteral("en"));
    program->go(QStringLiteral("/login"));

    ASSERT_TRUE(program->driver.type(program->item(QStringLiteral("passwordField")), kPassword));
    Program::pause(300);
    const Node t = tree();
    const Node* field =
        findNode(t, [](const Node& n) { return n.control() && n.name == QLatin1String("Password"); });
    ASSERT_NE(field, nullptr) << controls(t).join(QLatin1Char('\n')).toStdString();
    const QString bullets(kPassword.size(), QChar(0x2022));
    const QString textInterface = QStringLiteral("org.a11y.atspi.Text");
    auto text = [&](int start, int end) {
        const auto reply = reader->call(field->ref, textInterface, QStringLiteral("GetText"), {start, end});
        return reply ? reply->arguments().value(0).toString() : QStringLiteral("(no answer)");
    };
    EXPECT_EQ(text(0, -1), bullets);
    EXPECT_EQ(text(2, 5), bullets.left(3));
    EXPECT_EQ(reader->property(field->ref, QStringLiteral("CharacterCount"), textInterface).toInt(),
              kPassword.size());

    // Shown, the text is the field's own, and the field keeps its name.
    ASSERT_TRUE(program->driver.click(program->item(QStringLiteral("eyeToggle"))));
    Program::pause(200);
    EXPECT_EQ(text(0, -1), kPassword);
    EXPECT_EQ(reader->property(field->ref, QStringLiteral("Name")).toString(), QStringLiteral("Password"));
    ASSERT_TRUE(program->driver.click(program->item(QStringLiteral("eyeToggle"))));
    Program::pause(200);
    EXPECT_EQ(text(0, -1), bullets);
}

}  // namespace
}  // namespace tovra::test
