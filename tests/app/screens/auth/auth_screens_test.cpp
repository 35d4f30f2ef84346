// The sign-in and sign-up screens on the offscreen platform, driven with real mouse and key
// events: the real controllers of an application context against the reference backend on
// loopback, a fake URL opener, animation time that moves only when the test steps it.

#include "view_fixture.hpp"

#include "dev_backend.hpp"
#include "fake_plugins.hpp"
#include "memory_secure_store.hpp"
#include "qt_test_app.hpp"
#include "quick_app.hpp"
#include "shell/view_context.hpp"

#include "base/debug_log.hpp"
#include "catalogue/server_entry.hpp"
#include "l10n/ui_language.hpp"
#include "platform/plugin_registry.hpp"
#include "screens/auth/auth_form.hpp"
#include "shell/app_context.hpp"
#include "shell/app_router.hpp"

#include <QtQml/qqml.h>
#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tovra::test {
namespace {

using devbackend::CannedReply;
using devbackend::DevBackend;

const QString kEmail = QStringLiteral("user@tovra.test");
// Long enough for sign-in's six characters but without a capital or a digit, so the sign-up tests
// type "Passw0rd" instead.
const QString kPassword = QStringLiteral("secret-pass");
// Has no slash at its end; the forgot-password test adds one when it builds the expected address.
const QString kWebsite = QStringLiteral("https://www.tovra.test");

// One context, backend and set of plug-ins for the whole program.
struct AuthEnvironment {
    // Holds the settings and token files, so a run leaves the user's own alone.
    QTemporaryDir dir;
    // Tests list operations in its `refuse` member to make chosen keyring accesses fail.
    MemorySecureStore secure;
    std::unique_ptr<DevBackend> backend;
    std::shared_ptr<FakeScreenInfo> screen = std::make_shared<FakeScreenInfo>();
    // Shared with the plug-in registry and kept here too, so that tests can read `opened` and set
    // `refuse`.
    std::shared_ptr<FakeUrlOpener> opener = std::make_shared<FakeUrlOpener>();
    app::PluginRegistry plugins;
    std::unique_ptr<app::AppContext> context;
    SteppedAnimationDriver* driver = nullptr;

    static AuthEnvironment& get() {
        // Built on the first call and reused afterwards. The object is not deleted, so its Qt
        // members are not torn down during static destruction, when the application object may
        // already be gone.
        static auto* env = [] {
            quickApp();
            qputenv("TOVRA_WEBSITE_URL", kWebsite.toUtf8());
            // Qt takes the graphics API only before the first QQuickWindow is made, so this cannot
            // move into show(). The software renderer draws and grabs windows without a GPU.
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
            app::DebugLog::setFilePath(QString());
            auto* e = new AuthEnvironment;
            e->backend = std::make_unique<DevBackend>();
            // Listening starts before baseUrl is read for the options below, so the context gets
            // the address of a running server.
            e->backend->listen();
            app::AppOptions options;
            options.settingsPath = e->dir.filePath(QStringLiteral("settings.json"));
            options.tokenPath = e->dir.filePath(QStringLiteral("token"));
            options.backendUrl = QUrl(e->backend->baseUrl());
            // Replaces the machine's locale, so the results do not depend on where the tests run.
            options.systemLocale = [] { return QLocale(QLocale::English); };
            e->context = std::make_unique<app::AppContext>(e->secure, options);
            e->plugins.add<app::ScreenInfo>(app::PluginRegistry::kScreenInfo, e->screen);
            e->plugins.add<app::UrlOpener>(app::PluginRegistry::kUrlOpener, e->opener);
            // The registry is filled first and then handed over by address. It is a member
            // declared before the context, which gives it the longer life of the two.
            e->context->setPlugins(&e->plugins);
            e->driver = new SteppedAnimationDriver;
            e->driver->install();
            return e;
        }();
        return *env;
    }
};

// Shows one screen at a time on top of the shared environment. A test calls show(), acts through
// the driver's mouse and key events, and reads the outcome from item properties, the router and
// the requests the backend recorded. Accounts added to the backend stay there for later tests,
// which is why the tests use addresses of their own.
class AuthScreensTest : public ::testing::Test {
protected:
    // The references below lead to the shared environment, so controller state such as a session
    // carries over from one test to the next unless the test signs out.
    AuthEnvironment& env = AuthEnvironment::get();
    DevBackend& backend = *env.backend;
    app::AuthController& auth = env.context->auth();
    app::ConnectionController& connection = env.context->connection();
    app::SettingsController& settings = env.context->settings();
    // Points at a singleton of the current engine: show() sets it, and it must not be used once
    // m_engine has been reset.
    app::AppRouter* router = nullptr;

    // Brings back what an earlier test may have changed: the recorded requests, the opener's
    // refusal, the opened links, the language and the theme. A request the backend does not expect
    // becomes a failure of the running test.
    void SetUp() override {
        backend.onUnexpected = [](const QString& why) { ADD_FAILURE() << "backend: " << why.toStdString(); };
        backend.requests.clear();
        env.opener->refuse = false;
        env.opener->opened.clear();
        setLanguage(QStringLiteral("en"));
        setTheme(QStringLiteral("dark"));
    }

    void TearDown() override {
        // No request may outlive its test.
        EXPECT_TRUE(spinUntil([this] { return !auth.busy(); }));
        // Takes the view down from the inside out: the item, its window, then the engine that made
        // it. The view context stays until the engine's objects are gone. show() keeps the same
        // order.
        m_root.reset();
        m_window.reset();
        m_engine.reset();
        m_views.reset();
        // The backend outlives the test, so the handler is removed and cannot report into a test
        // that has ended.
        backend.onUnexpected = nullptr;
    }

    // A server chosen by the user before; `reset` of the connection controller forgets it.
    void selectPreviousServer() {
        // The selection runs asynchronously; run() waits for it, so the server is in place when
        // the check below reads it.
        run(connection.selectServer(std::make_shared<const app::ServerEntry>(app::ServerEntry{
            "Previous", std::nullopt, std::string("vless://id@example.com:443#Previous"), true})));
        ASSERT_TRUE(connection.selectedServer());
    }
    // Also true when no server was ever chosen, so it proves a reset only after
    // selectPreviousServer().
    bool wasReset() const { return connection.selectedServer() == nullptr; }

    void setLanguage(const QString& code) { run(settings.setLanguage(code)); }
    void setTheme(const QString& theme) {
        run(settings.updateSettings(QVariantMap{{QStringLiteral("theme"), theme}}));
    }

    // Shows the screen ("SignInScreen" or "SignUpScreen") in a 460 × 860 window, after its fade.
    QQuickItem* show(const char* screen, bool afterFade = true) {
        // Removes the former screen first, so a test may call show() repeatedly. settle() then
        // carries out pending deletions before a new engine is made.
        m_root.reset();
        m_window.reset();
        m_engine.reset();
        m_views.reset();
        settle();
        m_engine = std::make_unique<QQmlEngine>();
        // Ties the shared application context to this engine before any QML is created in it.
        m_views = std::make_unique<app::ViewContext>(*env.context, *m_engine);
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(m_engine.get());
        // The screen comes from a small generated document. The URL gives it a base for relative
        // names and a place to name in error messages.
        component.setData(
            QByteArray("import Tovra.theme\nimport Tovra.l10n\nimport Tovra.shell\nimport Tovra.screens\n") +
                screen + " {}\n",
            QUrl(QStringLiteral("qrc:/test/View.qml")));
        // create() leaves ownership with the caller, hence the unique_ptr. The cast gives null
        // both for a failed load and for a root that is not an item.
        m_root.reset(qobject_cast<QQuickItem*>(component.create()));
        EXPECT_TRUE(m_root) << component.errorString().toStdString();
        if (!m_root) return nullptr;
        // Asks the engine for the same router instance that the screen's QML uses; a router made
        // here would see none of its navigation.
        router = m_engine->singletonInstance<app::AppRouter*>(qmlTypeId("Tovra.shell", 1, 0, "AppRouter"));
        EXPECT_TRUE(router);
        // A rule that names no other location, so a change seen by a test comes from the screen or
        // from the test itself.
        router->setRule([](const QString&) { return std::optional<QString>(); });
        // The root view holds the language singleton, which puts the translations in place.
        EXPECT_TRUE(
            m_engine->singletonInstance<app::UiLanguage*>(qmlTypeId("Tovra.l10n", 1, 0, "UiLanguage")));
        // No main view runs here to match location and screen, so the location is set by hand.
        // Tests can then tell "stayed" from "moved on".
        router->navigateTo(QString::fromLatin1(screen) == QLatin1String("SignInScreen")
                               ? QStringLiteral("/login")
                               : QStringLiteral("/register"));
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(460, 860);
        // This sets the visual parent only. Ownership stays with m_root, which is therefore reset
        // before the window.
        m_root->setParentItem(m_window->contentItem());
        m_root->setSize(QSizeF(460, 860));
        m_driver.setWindow(m_window.get());
        // Runs after each driven event, so that bindings, queued signals and deferred deletions
        // are through before the test's next check.
        m_driver.afterEvent = [] { settle(); };
        m_window->show();
        spinUntil([this] { return m_window->isExposed(); });
        // Walks through the fade-in. With `afterFade` false the caller gets the screen at the
        // start of it.
        if (afterFade) step(800);
        return m_root.get();
    }

    // Closes the screen as the router does when it moves on.
    void closeScreen() {
        // Destroys the screen alone. Window, engine and router stay, so a test can still ask them
        // what happened afterwards.
        m_root.reset();
        settle();
    }

    // Moves animation time in frames of 16 ms with a shorter last one: step(50) makes 16, 16, 16
    // and 2. Events are handled before each frame, so an animation they start takes part in the
    // remaining frames; one big leap would miss it. Plain QTimers keep to the real clock.
    static void step(int ms) {
        for (int done = 0; done < ms; done += 16) {
            QCoreApplication::processEvents();
            AuthEnvironment::get().driver->step(std::min(16, ms - done));
        }
        settle();
    }
    // processEvents() alone can leave objects waiting after deleteLater(), because no outer event
    // loop is running to take them. Sending the DeferredDelete events explicitly destroys them
    // now.
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Items by object name anywhere in the window (popups live in its overlay).
    QQuickItem* find(const char* name) const { return m_driver.named(QString::fromUtf8(name)); }
    // Needed because names such as "input" and "fieldError" occur once in each field. A missing
    // outer item gives null instead of a search through the whole window.
    QQuickItem* find(const char* within, const char* name) const {
        auto* outer = find(within);
        return outer ? findIn(outer, name) : nullptr;
    }
    QQuickItem* input(const char* field) const { return find(field, "input"); }
    // A temporary driver without a window is enough, as the search starts at the given item.
    static QQuickItem* findIn(QQuickItem* item, const char* name) {
        return ScreenDriver().named(QString::fromUtf8(name), item);
    }

    QString text(const char* field) const { return input(field)->property("text").toString(); }
    // Empty also for a label that is hidden while it still holds text, so an expected empty string
    // means that the user sees no message.
    QString errorOf(const char* field) const {
        auto* label = find(field, "fieldError");
        return label && label->isVisible() ? label->property("text").toString() : QString();
    }
    // Goes by the visibility of the title, so a test has to step past the closing transition
    // before it expects false.
    bool dialogOpen() const {
        auto* title = find("errorDialogTitle");
        return title && title->isVisible();
    }
    QString dialogText(const char* part) const { return find(part)->property("text").toString(); }
    QString submitText() const { return find("submitButton")->property("text").toString(); }
    bool enabled(QQuickItem* item) const { return item->isEnabled(); }

    // A fatal failure in here ends only this helper; the calling test goes on with its next line.
    void click(QQuickItem* item) {
        ASSERT_TRUE(item);
        ASSERT_TRUE(m_driver.click(item)) << "outside the window";
    }
    void keys(const QString& text) { m_driver.keys(text); }
    void type(const char* field, const QString& text) { ASSERT_TRUE(m_driver.type(input(field), text)); }
    // Types over what the field holds.
    void replace(const char* field, const QString& text) {
        ASSERT_TRUE(m_driver.replace(input(field), text));
    }
    void key(Qt::Key k) { m_driver.key(k); }
    // Waits for the running request's outcome.
    void awaitRequest() {
        // Call it after the submit, since an idle controller satisfies the wait at once. The wait
        // runs in real time for the network; the 300 ms of animation time after it let a dialog
        // finish opening.
        ASSERT_TRUE(spinUntil([this] { return !auth.busy(); }));
        step(300);
    }
    void closeDialog() {
        click(find("errorDialogButton"));
        step(300);
        EXPECT_FALSE(dialogOpen());
    }

    static QString accessibleName(QQuickItem* item) { return ScreenDriver::accessibleName(item); }

    // The pictures are for people to look at. The test fails only if the file cannot be saved, not
    // for what it shows.
    void render(const QString& name) {
        QDir().mkpath(QStringLiteral(TOVRA_RENDER_DIR));
        const QString path = QDir(QStringLiteral(TOVRA_RENDER_DIR)).filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(m_window->grabWindow().save(path)) << path.toStdString();
    }

    // A default-constructed Json means that nothing was sent to the endpoint. SetUp empties the
    // list, so an answer always comes from the running test.
    devbackend::Json lastBodyTo(const QString& endpoint) const {
        const auto all = backend.requestsTo(endpoint);
        return all.isEmpty() ? devbackend::Json() : all.last().json();
    }

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<app::ViewContext> m_views;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_root;
    // Keeps a plain pointer to the window, so each show() has to set it again.
    ScreenDriver m_driver;
};

// Follows one sign-in from the keys to the home location. The order matters, reset before
// navigation, and a check at the end could not tell it, so the state is sampled at the moment the
// location changes.
TEST_F(AuthScreensTest, SignInResetsTheConnectionThenGoesHome) {
    backend.addAccount(QStringLiteral("home@tovra.test"), kPassword);
    show("SignInScreen");
    selectPreviousServer();
    // Empty means that no navigation happened, as opposed to false, a navigation without a reset
    // before it.
    std::optional<bool> resetAtNavigation;
    // Connected after show(), whose own navigation is therefore not sampled. With m_root as
    // context the connection ends with the screen, so the captured local is not written later.
    QObject::connect(router, &app::AppRouter::locationChanged, m_root.get(),
                     [&] { resetAtNavigation = wasReset(); });

    // The blanks are typed on purpose: the body checked below holds the trimmed address.
    type("emailField", QStringLiteral("  home@tovra.test  "));
    type("passwordField", kPassword);
    key(Qt::Key_Return);  // Enter in the password field submits
    // These checks come before awaitRequest(), while the answer is still outstanding and the form
    // is locked.
    EXPECT_TRUE(auth.busy());
    EXPECT_FALSE(enabled(find("submitButton")));
    EXPECT_TRUE(find("spinner")->isVisible());
    render(QStringLiteral("signin_busy_dark_en"));
    EXPECT_FALSE(enabled(input("emailField")));
    awaitRequest();

    EXPECT_EQ(router->location(), QStringLiteral("/home"));
    ASSERT_TRUE(resetAtNavigation);
    EXPECT_TRUE(*resetAtNavigation);  // reset came first
    auto body = lastBodyTo(QStringLiteral("auth/login"));
    EXPECT_EQ(body["email"], "home@tovra.test");
    EXPECT_EQ(body["password"], kPassword.toStdString());
    // Without a code step the key is absent, not present with an empty value.
    EXPECT_FALSE(body.contains("totp_code"));
    EXPECT_FALSE(dialogOpen());
}

TEST_F(AuthScreensTest, InvalidInputShowsItsMessagesAndSendsNothing) {
    show("SignInScreen");
    // Both fields report from a single submit: three spaces are blank once trimmed, and "abcde" is
    // one short of six.
    type("emailField", QStringLiteral("   "));
    type("passwordField", QStringLiteral("abcde"));
    click(find("submitButton"));
    EXPECT_EQ(errorOf("emailField"), QStringLiteral("Email is required"));
    EXPECT_EQ(errorOf("passwordField"), QStringLiteral("At least 6 characters"));

    type("emailField", QStringLiteral("user.tovra.test"));
    click(find("submitButton"));
    EXPECT_EQ(errorOf("emailField"), QStringLiteral("Enter a valid email address"));
    // Covers both submits above, since the list has only been emptied in SetUp.
    EXPECT_TRUE(backend.requestsTo(QStringLiteral("auth/login")).isEmpty());
    EXPECT_FALSE(auth.busy());
    render(QStringLiteral("signin_invalid_dark_en"));
}

// Three requests go out: the credentials alone, then a wrong code, then the right one. The chosen
// server must survive the first two, and only the success of the third resets it.
TEST_F(AuthScreensTest, SecondFactorStepKeepsTheCredentialsAndSendsThemWithTheCode) {
    backend.addAccount(QStringLiteral("totp@tovra.test"), kPassword).totpCode = QStringLiteral("123456");
    show("SignInScreen");
    selectPreviousServer();
    type("emailField", QStringLiteral("totp@tovra.test "));
    type("passwordField", kPassword);
    click(find("submitButton"));
    awaitRequest();

    // The code step: the credentials frozen and visible, an empty code field, "Verify" disabled.
    EXPECT_EQ(router->location(), QStringLiteral("/login"));
    EXPECT_TRUE(find("codeField")->isVisible());
    EXPECT_EQ(text("codeField"), QString());
    EXPECT_FALSE(enabled(input("emailField")));
    EXPECT_FALSE(enabled(input("passwordField")));
    // The blank typed at the end is still there: trimming applies to what is sent, not to what the
    // field shows.
    EXPECT_EQ(text("emailField"), QStringLiteral("totp@tovra.test "));
    EXPECT_EQ(submitText(), QStringLiteral("Verify"));
    EXPECT_FALSE(enabled(find("submitButton")));
    key(Qt::Key_Return);  // Enter without a code sends nothing
    // The one request is the first submit, which led to this step.
    EXPECT_EQ(backend.requestsTo(QStringLiteral("auth/login")).size(), 1);

    // Letters are refused, spaces too, and a seventh digit does not go in.
    type("codeField", QStringLiteral("ab c"));
    EXPECT_EQ(text("codeField"), QString());
    EXPECT_FALSE(enabled(find("submitButton")));
    // Seven digits are typed and six stay, so "9999990" becomes "999999". That differs from the
    // account's code, and the submit below is refused as intended.
    keys(QStringLiteral("9999990"));
    EXPECT_EQ(text("codeField"), QStringLiteral("999999"));
    EXPECT_TRUE(enabled(find("submitButton")));
    render(QStringLiteral("signin_code_dark_en"));

    // A wrong code: its dialog, and the code step stays.
    click(find("submitButton"));
    awaitRequest();
    auto body = lastBodyTo(QStringLiteral("auth/login"));
    EXPECT_EQ(body["email"], "totp@tovra.test");
    EXPECT_EQ(body["password"], kPassword.toStdString());
    EXPECT_EQ(body["totp_code"], "999999");
    ASSERT_TRUE(dialogOpen());
    EXPECT_EQ(dialogText("errorDialogMessage"), QStringLiteral("Invalid verification code"));
    // Focus has to move into the dialog, or the Enter below would go to the form behind it.
    EXPECT_EQ(m_window->activeFocusItem(), find("errorDialogButton"));
    key(Qt::Key_Return);  // the dialog's button has the focus
    step(300);
    EXPECT_FALSE(dialogOpen());
    EXPECT_TRUE(find("codeField")->isVisible());
    EXPECT_EQ(submitText(), QStringLiteral("Verify"));
    // The refused code stays in the field for the user to correct, which is why replace() is used
    // further down.
    EXPECT_EQ(text("codeField"), QStringLiteral("999999"));
    EXPECT_FALSE(wasReset());

    // A short code may go; the right one signs in.
    replace("codeField", QStringLiteral("123456"));
    key(Qt::Key_Return);
    awaitRequest();
    body = lastBodyTo(QStringLiteral("auth/login"));
    EXPECT_EQ(body["totp_code"], "123456");
    EXPECT_EQ(router->location(), QStringLiteral("/home"));
    EXPECT_TRUE(wasReset());
}

// One screen lives through all the cases, so each round also shows that a failure leaves the form
// ready for another attempt. The backend answers the first two from its accounts; the third gets a
// queued reply with a code the screen has no text for and falls back to the general message.
TEST_F(AuthScreensTest, EachFailureShowsItsTextInTheDialog) {
    backend.addAccount(QStringLiteral("fail@tovra.test"), kPassword);
    backend.addAccount(QStringLiteral("banned@tovra.test"), kPassword).banned = true;
    show("SignInScreen");
    selectPreviousServer();
    struct Case {
        QString email;
        QString password;
        std::optional<QByteArray> unknownCode;  // answered instead of the backend's own reply
        QString message;
    };
    const Case cases[] = {
        {QStringLiteral("fail@tovra.test"),
         QStringLiteral("wrong-pass"),
         {},
         QStringLiteral("Invalid email or password")},
        {QStringLiteral("banned@tovra.test"),
         kPassword,
         {},
         QStringLiteral("Your account has been suspended")},
        {QStringLiteral("fail@tovra.test"), kPassword, QByteArray("mystery_code"),
         QStringLiteral("Sign in failed.")},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // Queued before the submit, so that it answers this round's request. The credentials of
        // this case are right, and the backend's own reply would have been a success.
        if (c.unknownCode)
            backend.queueReply(
                QStringLiteral("auth/login"),
                CannedReply{401, devbackend::envelopeError(QString::fromLatin1(*c.unknownCode))});
        // The fields still hold the last round's text, so it is replaced, not added to.
        replace("emailField", c.email);
        replace("passwordField", c.password);
        click(find("submitButton"));
        awaitRequest();
        ASSERT_TRUE(dialogOpen());
        EXPECT_EQ(dialogText("errorDialogTitle"), QStringLiteral("Sign-in failed"));
        EXPECT_EQ(dialogText("errorDialogMessage"), c.message);
        EXPECT_EQ(dialogText("errorDialogButton"), QStringLiteral("OK"));
        EXPECT_EQ(accessibleName(find("errorDialogVeil")), QStringLiteral("Dismiss"));
        if (first) render(QStringLiteral("signin_error_dialog_dark_en"));
        // The veil closes it as well as its button (and Escape); the fields stay as typed.
        if (first) {
            // A point near the window's corner, outside the dialog's box, so the click lands on
            // the veil.
            QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
            step(300);
            EXPECT_FALSE(dialogOpen());
        } else if (c.unknownCode) {
            // With the veil in the first round and the button in the second, each way of closing
            // is used once.
            key(Qt::Key_Escape);
            step(300);
            EXPECT_FALSE(dialogOpen());
        } else {
            closeDialog();
        }
        first = false;
        EXPECT_EQ(text("emailField"), c.email);
        EXPECT_EQ(text("passwordField"), c.password);
        EXPECT_EQ(router->location(), QStringLiteral("/login"));
    }
    EXPECT_FALSE(wasReset());  // no reset after a failure
}

// The answer is held back for 300 ms so that the screen goes away while the request is running.
// The controller belongs to the context and completes the sign-in regardless; the reset and the
// navigation depend on the screen and must not happen without it.
TEST_F(AuthScreensTest, AScreenClosedDuringTheRequestHearsNothing) {
    backend.addAccount(QStringLiteral("slow@tovra.test"), kPassword);
    backend.setDelay(QStringLiteral("auth/login"), 300);
    show("SignInScreen");
    selectPreviousServer();
    type("emailField", QStringLiteral("slow@tovra.test"));
    type("passwordField", kPassword);
    click(find("submitButton"));
    ASSERT_TRUE(auth.busy());
    closeScreen();
    ASSERT_TRUE(spinUntil([this] { return !auth.busy(); }));
    // Gives queued signals a chance to arrive before the checks that nothing happened; without it
    // they could pass too early.
    settle();
    // The backend is shared, so the delay would otherwise slow the sign-ins of later tests.
    backend.setDelay(QStringLiteral("auth/login"), 0);
    EXPECT_TRUE(auth.signedIn());                             // the controller took the answer
    EXPECT_FALSE(wasReset());                                 // but no reset
    EXPECT_EQ(router->location(), QStringLiteral("/login"));  // and no navigation
    EXPECT_FALSE(dialogOpen());
    run(auth.signOut());
}

// Switches from English to Russian with the mouse and then to Turkish with the keyboard, on one
// screen that is never rebuilt. Texts already shown, error messages among them, have to follow.
TEST_F(AuthScreensTest, LanguageMenuSwitchesEveryTextAtOnce) {
    show("SignInScreen");
    click(find("submitButton"));  // two messages to follow the language
    EXPECT_EQ(accessibleName(find("languageButton")), QStringLiteral("Language: EN"));
    click(find("languageButton"));
    step(300);
    ASSERT_TRUE(find("languageRow_ru"));
    EXPECT_EQ(accessibleName(find("languageRow_en")), QStringLiteral("English"));
    render(QStringLiteral("signin_language_menu_dark_en"));
    click(find("languageRow_ru"));
    // The choice reaches the settings asynchronously, so the texts are read only after the setting
    // has changed.
    ASSERT_TRUE(spinUntil([this] { return settings.language() == QLatin1String("ru"); }));
    step(300);

    EXPECT_EQ(find("heading")->property("text").toString(),
              QStringLiteral("Подключение к безопасному интернету"));
    EXPECT_EQ(find("languageButton")->property("text").toString(), QStringLiteral("RU"));
    EXPECT_EQ(submitText(), QStringLiteral("Войти"));
    EXPECT_EQ(find("forgotPassword")->property("text").toString(), QStringLiteral("Забыли пароль?"));
    EXPECT_EQ(find("createAccount")->property("text").toString(), QStringLiteral("Создать аккаунт"));
    EXPECT_EQ(errorOf("emailField"), QStringLiteral("Введите адрес электронной почты"));
    EXPECT_EQ(errorOf("passwordField"), QStringLiteral("Введите пароль"));
    EXPECT_EQ(accessibleName(input("passwordField")), QStringLiteral("Пароль"));
    EXPECT_EQ(accessibleName(find("passwordField", "eyeToggle")), QStringLiteral("Показать пароль"));
    render(QStringLiteral("signin_dark_ru"));

    // The failure dialog speaks the language too.
    backend.addAccount(QStringLiteral("ru@tovra.test"), kPassword);
    type("emailField", QStringLiteral("ru@tovra.test"));
    type("passwordField", QStringLiteral("wrong-pass"));
    click(find("submitButton"));
    awaitRequest();
    ASSERT_TRUE(dialogOpen());
    EXPECT_EQ(dialogText("errorDialogTitle"), QStringLiteral("Ошибка входа"));
    EXPECT_EQ(dialogText("errorDialogMessage"), QStringLiteral("Неверный email или пароль"));
    EXPECT_EQ(dialogText("errorDialogButton"), QStringLiteral("Понятно"));
    closeDialog();

    // The menu by keyboard: Enter opens it, the arrows pick a row, Enter chooses it.
    find("languageButton")->forceActiveFocus(Qt::TabFocusReason);
    key(Qt::Key_Return);
    step(300);
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([this] { return settings.language() == QLatin1String("tr"); }));
    step(300);
    EXPECT_EQ(find("languageButton")->property("text").toString(), QStringLiteral("TR"));
    EXPECT_EQ(submitText(), QStringLiteral("Giriş Yap"));
}

// First walks once round the screen with Tab, then relies on that order to reach single controls
// and work them by key.
TEST_F(AuthScreensTest, EyeToggleAndKeyboardOrder) {
    show("SignInScreen");
    type("passwordField", QStringLiteral("abc"));
    auto* password = input("passwordField");
    auto* eye = find("passwordField", "eyeToggle");
    EXPECT_EQ(password->property("echoMode").toInt(), 2);  // TextInput.Password
    EXPECT_EQ(accessibleName(eye), QStringLiteral("Show password"));
    click(eye);
    EXPECT_EQ(password->property("echoMode").toInt(), 0);  // TextInput.Normal
    EXPECT_EQ(accessibleName(eye), QStringLiteral("Hide password"));

    // Tab goes through every control in reading order; Space works the eye, Enter a link.
    click(input("emailField"));
    const std::vector<QQuickItem*> order = {password,
                                            eye,
                                            find("forgotPassword"),
                                            find("submitButton"),
                                            find("createAccount"),
                                            find("languageButton"),
                                            input("emailField")};
    for (QQuickItem* expected : order) {
        key(Qt::Key_Tab);
        EXPECT_EQ(m_window->activeFocusItem(), expected) << expected->objectName().toStdString();
    }
    // From the email field, two Tabs pass the password and arrive at the eye.
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    ASSERT_EQ(m_window->activeFocusItem(), eye);
    key(Qt::Key_Space);
    EXPECT_EQ(password->property("echoMode").toInt(), 2);
    key(Qt::Key_Tab);
    key(Qt::Key_Return);  // "Forgot Password"
    EXPECT_EQ(env.opener->opened.size(), 1);
    // One Tab reaches the submit button, the next the "Create Account" link.
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    key(Qt::Key_Return);  // "Create Account"
    EXPECT_EQ(router->location(), QStringLiteral("/register"));
}

// What a screen reader meets on Tab: every stop has a role it can act on and a name in the
// current language.
TEST_F(AuthScreensTest, EveryTabStopHasARoleAndAName) {
    // In a language other than English, a name left untranslated would miss the lookups at the
    // end.
    setLanguage(QStringLiteral("tr"));
    for (const char* screen : {"SignInScreen", "SignUpScreen"}) {
        SCOPED_TRACE(screen);
        show(screen);
        if (auto* link = find("referralLink")) click(link);  // the referral field too
        step(300);
        std::vector<QQuickItem*> stops;
        // A std::function, because the lambda calls itself. A hidden item is skipped together with
        // its children, as Tab skips them too.
        std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
            if (!item->isVisible()) return;
            if (item->activeFocusOnTab()) stops.push_back(item);
            for (QQuickItem* child : item->childItems()) collect(child);
        };
        collect(m_window->contentItem());
        // Keeps the loop below from passing on an empty or nearly empty list.
        EXPECT_GE(stops.size(), 6u);
        const QSet<QAccessible::Role> actionable = {QAccessible::Button, QAccessible::EditableText,
                                                    QAccessible::Link, QAccessible::ButtonMenu};
        QStringList names;
        for (QQuickItem* stop : stops) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(stop);
            ASSERT_TRUE(iface) << stop->objectName().toStdString();
            EXPECT_TRUE(actionable.contains(iface->role())) << iface->role();
            EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty()) << stop->metaObject()->className();
            names << iface->text(QAccessible::Name);
        }
        // These three names are expected on both screens, so one set of checks serves both rounds.
        EXPECT_TRUE(names.contains(QStringLiteral("Şifre"))) << names.join(u'|').toStdString();
        EXPECT_TRUE(names.contains(QStringLiteral("Şifreyi göster")));
        EXPECT_TRUE(names.contains(QStringLiteral("E-posta adresiniz")));
    }
}

// The text fields' context menu: the standard entries in the current language (Qt's own
// translations), none that would copy a password out, and the entries do what they say on the
// selection the menu opened with. Right click and Shift+F10 open it; the field's shortcuts still work.
TEST_F(AuthScreensTest, TextFieldsHaveTheirContextMenu) {
    // Reads the entries without opening the menu. The menu is known here only as a QObject, so its
    // itemAt() is invoked by name; items without a text are left out of the list.
    auto labels = [this](const char* field) {
        QStringList out;
        auto* menu = find(field, "editMenuArea")->property("menu").value<QObject*>();
        const int count = menu->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem* item = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
            const QString label = item ? item->property("text").toString() : QString();
            if (!label.isEmpty()) out << label;
        }
        return out;
    };
    // The open menu's entry of that name (menus live in the window's popup layer).
    auto entry = [this](const char* name) -> QQuickItem* {
        // Searches only what is visible, so an entry of a closed menu is not found.
        std::function<QQuickItem*(QQuickItem*)> visit = [&](QQuickItem* item) -> QQuickItem* {
            if (!item->isVisible()) return nullptr;
            if (item->objectName() == QLatin1String(name)) return item;
            for (QQuickItem* child : item->childItems())
                if (QQuickItem* found = visit(child)) return found;
            return nullptr;
        };
        return visit(m_window->contentItem());
    };
    // `opened` turns true when the opening transition has ended, which is why the test steps 300
    // ms before it asks.
    auto menuOpen = [this](const char* field) {
        auto* menu = find(field, "editMenuArea")->property("menu").value<QObject*>();
        return menu->property("opened").toBool();
    };
    show("SignInScreen");
    EXPECT_EQ(labels("emailField"), (QStringList{"Cut", "Copy", "Paste", "Delete", "Select All"}));
    EXPECT_EQ(labels("passwordField"), (QStringList{"Paste", "Delete", "Select All"}));
    // The screen is not shown again between the switches: the entries of the existing menu must
    // change.
    setLanguage(QStringLiteral("tr"));
    settle();
    EXPECT_EQ(labels("emailField"), (QStringList{"Kes", "Kopyala", "Yapıştır", "Sil", "Tümünü Seç"}));
    setLanguage(QStringLiteral("ru"));
    settle();
    EXPECT_EQ(labels("emailField"),
              (QStringList{"Вырезать", "Копировать", "Вставить", "Удалить", "Выделить всё"}));
    setLanguage(QStringLiteral("en"));
    settle();

    type("emailField", QStringLiteral("ada@example.com"));
    // Leaves the whole address selected. The right click must keep that selection, because the cut
    // acts on it.
    QTest::keySequence(m_window.get(), QKeySequence::SelectAll);  // the shortcut still works
    auto* email = input("emailField");
    // Scene coordinates are the window's own, which is what mouseClick() on a window expects.
    const QPointF at = email->mapToScene(QPointF(email->width() / 2, email->height() / 2));
    QTest::mouseClick(m_window.get(), Qt::RightButton, Qt::NoModifier, at.toPoint());
    step(300);
    ASSERT_TRUE(menuOpen("emailField"));
    click(entry("edit_cut"));
    step(300);
    EXPECT_FALSE(menuOpen("emailField"));
    // The field is empty and the address is on the clipboard; the paste at the end brings it back
    // from there.
    EXPECT_EQ(text("emailField"), QString());
    // The focus must return to the field when the menu closes, as the Shift+F10 below goes to
    // whatever has it.
    EXPECT_EQ(m_window->activeFocusItem(), email);

    // From the keyboard: Shift+F10, then the menu's own keys down to Paste.
    QTest::keyClick(m_window.get(), Qt::Key_F10, Qt::ShiftModifier);
    step(300);
    ASSERT_TRUE(menuOpen("emailField"));
    click(entry("edit_paste"));
    step(300);
    EXPECT_EQ(text("emailField"), QStringLiteral("ada@example.com"));
}

// On a desktop without a notification area both screens offer Quit at their top left.
TEST_F(AuthScreensTest, WithoutANotificationAreaTheScreensOfferQuit) {
    for (const char* screen : {"SignInScreen", "SignUpScreen"}) {
        SCOPED_TRACE(screen);
        show(screen);
        EXPECT_FALSE(find("quitButton")->isVisible());
        // The signal is looked up by name, since the root is known here only as a QQuickItem.
        QSignalSpy quits(m_root.get(), SIGNAL(quitRequested()));
        // Changed on the running screen: the button has to appear without a reload.
        m_root->setProperty("trayAvailable", false);
        step(50);
        ASSERT_TRUE(find("quitButton")->isVisible());
        EXPECT_EQ(accessibleName(find("quitButton")), QStringLiteral("Quit TovraVPN"));
        click(find("quitButton"));
        EXPECT_EQ(quits.count(), 1);
    }
}

// The keyring refused the renewed sign-in, so the program ended the session: the sign-in screen
// that follows says why, once.
TEST_F(AuthScreensTest, ASessionEndedByTheKeyringIsExplainedOnce) {
    backend.addAccount(QStringLiteral("keyring@tovra.test"), kPassword);
    // Signs in while the store still accepts writes, so that there is a session to lose.
    ASSERT_EQ(run(auth.login(QStringLiteral("keyring@tovra.test"), kPassword)), app::LoginResult::Success);
    // Refuses only the writing of the refresh token, the step in which a renewed session is kept.
    env.secure.refuse = {QStringLiteral("write:refresh_token")};
    backend.expireAccessTokens();
    // Serves only to make an authenticated call: with the access tokens expired it forces a
    // renewal, and the refused write then ends the session. The returned address is not looked at.
    run(auth.webSessionUrl(QStringLiteral("account")));
    // The store is shared by all tests, so the refusal must not outlast this one.
    env.secure.refuse.clear();
    ASSERT_FALSE(auth.signedIn());

    show("SignInScreen");
    step(300);
    ASSERT_TRUE(dialogOpen());
    EXPECT_EQ(dialogText("errorDialogTitle"), QStringLiteral("Signed out"));
    EXPECT_TRUE(
        dialogText("errorDialogMessage").startsWith(QStringLiteral("The system keyring could not be used")))
        << dialogText("errorDialogMessage").toStdString();
    closeDialog();
    // A new screen on the same context: the reason was used up by the first and must not come
    // back.
    show("SignInScreen");
    step(300);
    EXPECT_FALSE(dialogOpen());
}

TEST_F(AuthScreensTest, ForgotPasswordOpensThePageOfTheLanguage) {
    show("SignInScreen");
    // The last entry is a setting without a language, for which the English page is expected.
    for (const char* language : {"tr", "ru", "en", ""}) {
        setLanguage(QString::fromLatin1(language));
        click(find("forgotPassword"));
        // last() needs a list that is not empty, so this check has to be fatal.
        ASSERT_FALSE(env.opener->opened.isEmpty());
        const QString code = *language ? QString::fromLatin1(language) : QStringLiteral("en");
        EXPECT_EQ(env.opener->opened.last().toString(),
                  kWebsite + QStringLiteral("/") + code + QStringLiteral("/auth/forgot-password"));
    }
    EXPECT_FALSE(find("messageBar")->isVisible());
}

// Looks at both sides of the limit: after 3900 ms the bar is still there, after 4100 it is gone.
TEST_F(AuthScreensTest, RefusedLinkShowsTheRedBarForFourSeconds) {
    show("SignInScreen");
    // Set before the click, since the opener is asked during it. SetUp takes the refusal back for
    // the next test.
    env.opener->refuse = true;
    click(find("forgotPassword"));
    auto* bar = find("messageBar");
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(accessibleName(bar), QStringLiteral("Couldn't open the link."));
    // The expected shade belongs to the dark theme, which SetUp selects.
    EXPECT_EQ(bar->property("color").value<QColor>(), QColor(QStringLiteral("#F0616D")));
    render(QStringLiteral("signin_link_refused_dark_en"));
    step(3900);
    EXPECT_TRUE(bar->isVisible());
    step(200);
    EXPECT_FALSE(bar->isVisible());
}

struct SignUpCase {
    const char* language;  // the setting
    const char* locale;    // sent
    bool reveal;           // the referral field
    const char* referral;  // typed
    const char* sent;      // null: no referral_code key
};

// Unlike a sign-in, a registration leaves the chosen server in place, which is why a server is
// selected in each round.
TEST_F(AuthScreensTest, SignUpSendsLocaleAndReferralAndDoesNotReset) {
    // The rows cover a referral typed with blanks ("  ab12  " goes out as "ab12"), a field shown
    // but left blank, and a field never opened. The second row also has no language set and must
    // send "en".
    const SignUpCase cases[] = {
        {"tr", "tr", true, "  ab12  ", "ab12"},
        {"", "en", true, "   ", nullptr},
        {"ru", "ru", false, "", nullptr},
    };
    int n = 0;
    for (const SignUpCase& c : cases) {
        SCOPED_TRACE(n);
        setLanguage(QString::fromLatin1(c.language));
        show("SignUpScreen");
        selectPreviousServer();
        // Gives new0, new1 and new2, because an address that is already registered would be
        // refused.
        const QString email = QStringLiteral("new%1@tovra.test").arg(n++);
        type("nameField", QStringLiteral("  Ada Lovelace "));
        type("emailField", QStringLiteral(" ") + email);
        type("passwordField", QStringLiteral("Passw0rd"));
        if (c.reveal) {
            click(find("referralLink"));
            step(300);
            EXPECT_TRUE(find("referralField")->isVisible());
            EXPECT_FALSE(find("referralLink")->isVisible());
            type("referralField", QString::fromUtf8(c.referral));
        }
        click(find("submitButton"));
        awaitRequest();
        EXPECT_EQ(router->location(), QStringLiteral("/home"));
        EXPECT_FALSE(wasReset());
        auto body = lastBodyTo(QStringLiteral("auth/register"));
        EXPECT_EQ(body["email"], email.toStdString());
        EXPECT_EQ(body["password"], "Passw0rd");
        EXPECT_EQ(body["full_name"], "Ada Lovelace");
        EXPECT_EQ(body["locale"], c.locale);
        if (c.sent)
            EXPECT_EQ(body["referral_code"], c.sent);
        else
            EXPECT_FALSE(body.contains("referral_code"));
        // The next round starts again without a session.
        run(auth.signOut());
    }
}

// Three attempts on one screen: stopped by the form itself, refused by the backend because the
// address is taken, and refused with a code that has no text of its own.
TEST_F(AuthScreensTest, SignUpValidatesAndShowsFailures) {
    backend.addAccount(QStringLiteral("taken@tovra.test"), kPassword);
    show("SignUpScreen");
    type("nameField", QStringLiteral(" A "));
    type("emailField", QStringLiteral("taken@tovra.test"));
    type("passwordField", QStringLiteral("password1"));
    click(find("submitButton"));
    EXPECT_EQ(errorOf("nameField"), QStringLiteral("Enter at least 2 characters"));
    // A field that passes shows nothing, even when its neighbours on both sides report.
    EXPECT_EQ(errorOf("emailField"), QString());
    EXPECT_EQ(errorOf("passwordField"),
              QStringLiteral("At least 8 characters, incl. upper, lower, and a digit"));
    EXPECT_TRUE(backend.requestsTo(QStringLiteral("auth/register")).isEmpty());
    render(QStringLiteral("signup_invalid_dark_en"));

    replace("nameField", QStringLiteral("Al"));
    replace("passwordField", QStringLiteral("Passw0rd"));
    key(Qt::Key_Return);
    awaitRequest();
    ASSERT_TRUE(dialogOpen());
    EXPECT_EQ(dialogText("errorDialogTitle"), QStringLiteral("Sign-up failed"));
    EXPECT_EQ(dialogText("errorDialogMessage"), QStringLiteral("This email is already registered"));
    closeDialog();

    // The form still holds the taken address, so without this reply the backend would give the
    // same answer as before.
    backend.queueReply(QStringLiteral("auth/register"),
                       CannedReply{400, devbackend::envelopeError(QStringLiteral("odd"))});
    click(find("submitButton"));
    awaitRequest();
    ASSERT_TRUE(dialogOpen());
    EXPECT_EQ(dialogText("errorDialogMessage"), QStringLiteral("Registration failed."));
    closeDialog();
    EXPECT_EQ(router->location(), QStringLiteral("/register"));
    click(find("signInLink"));
    EXPECT_EQ(router->location(), QStringLiteral("/login"));
}

TEST_F(AuthScreensTest, ContentAndLanguageMenuFadeInOver800Ms) {
    for (const char* screen : {"SignInScreen", "SignUpScreen"}) {
        show(screen, false);
        auto* content = find("content");
        ASSERT_TRUE(content);
        // Found inside the content item, the menu takes on its opacity, so the one measurement
        // below covers both.
        if (QLatin1String(screen) == QLatin1String("SignInScreen")) {
            EXPECT_TRUE(findIn(content, "languageMenu"));
        }
        EXPECT_LT(content->opacity(), 0.1);
        step(400);
        EXPECT_GT(content->opacity(), 0.5);
        EXPECT_LT(content->opacity(), 1.0);
        // Makes 820 ms in all, just past the end of the fade, so the final value can be compared
        // exactly.
        step(420);
        EXPECT_DOUBLE_EQ(content->opacity(), 1.0);
    }
}

// ---- The form object without a screen ----

// The validators run together on submit and nothing goes out while any reports; the messages are
// those of the fields' rules (auth_rules_test has the rules' edge cases).
TEST_F(AuthScreensTest, FormValidatesItsFieldsTogetherAndSendsOnlyWhenAllPass) {
    using Kind = app::AuthForm::Kind;
    struct Case {
        const char* name;
        Kind kind;
        const char* fullName;
        const char* email;
        const char* password;
        const char* emailError;
        const char* passwordError;
        const char* fullNameError;
    };
    const Case cases[] = {
        {"sign-in, all blank", Kind::SignIn, "", "  ", "", "Email is required", "Password is required", ""},
        {"sign-in, no at sign, short password", Kind::SignIn, "", "user.tovra.test", "abcde",
         "Enter a valid email address", "At least 6 characters", ""},
        {"sign-in, a name is not asked", Kind::SignIn, "", "", "abcdef", "Email is required", "", ""},
        {"sign-up, everything wrong", Kind::SignUp, " a ", "x", "abcdefgh", "Enter a valid email address",
         "At least 8 characters, incl. upper, lower, and a digit", "Enter at least 2 characters"},
        {"sign-up, no name", Kind::SignUp, "   ", "new@tovra.test", "Abcdefg1", "", "",
         "Full name is required"},
        {"sign-up, sign-in's password rule is not enough", Kind::SignUp, "Al", "new@tovra.test", "abcdef", "",
         "At least 8 characters, incl. upper, lower, and a digit", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh form for each row, so no message carries over from the row before.
        app::AuthForm form(auth, connection, settings);
        form.setKind(c.kind);
        form.setFullName(QString::fromUtf8(c.fullName));
        form.setEmail(QString::fromUtf8(c.email));
        form.setPassword(QString::fromUtf8(c.password));
        // Wrong input does not block the submit: only a running request or a missing code does.
        // The submit itself is what brings the messages up.
        EXPECT_TRUE(form.canSubmit());
        EXPECT_EQ(form.emailError(), QString());  // nothing shows before a submit
        EXPECT_FALSE(form.submit());
        EXPECT_EQ(form.emailError(), QString::fromUtf8(c.emailError));
        EXPECT_EQ(form.passwordError(), QString::fromUtf8(c.passwordError));
        EXPECT_EQ(form.fullNameError(), QString::fromUtf8(c.fullNameError));
        EXPECT_FALSE(auth.busy());
    }
    // Checked once behind the loop, which covers the rows of both kinds.
    EXPECT_TRUE(backend.requestsTo(QStringLiteral("auth/login")).isEmpty());
    EXPECT_TRUE(backend.requestsTo(QStringLiteral("auth/register")).isEmpty());

    // A message already shown follows the language (installed by the views' UiLanguage).
    const app::UiLanguage language(nullptr, &settings, [] { return QStringList{}; });
    app::AuthForm form(auth, connection, settings);
    EXPECT_FALSE(form.submit());
    EXPECT_EQ(form.emailError(), QStringLiteral("Email is required"));
    // Created after the submit, so it records only the change caused by the language.
    QSignalSpy errors(&form, &app::AuthForm::errorsChanged);
    setLanguage(QStringLiteral("tr"));
    EXPECT_FALSE(errors.isEmpty());
    // Asks for a different text that is not empty, without tying the test to the Turkish wording.
    EXPECT_NE(form.emailError(), QStringLiteral("Email is required"));
    EXPECT_FALSE(form.emailError().isEmpty());
}

// One sign-in through both steps: the code step freezes nothing in the form but asks for a code
// before it may be sent, and the second request carries the same credentials with the code.
TEST_F(AuthScreensTest, FormSignsInThroughTheCodeStep) {
    backend.addAccount(QStringLiteral("form@tovra.test"), kPassword).totpCode = QStringLiteral("654321");
    selectPreviousServer();
    app::AuthForm form(auth, connection, settings);
    QSignalSpy codeRequired(&form, &app::AuthForm::codeRequired);
    QSignalSpy signedIn(&form, &app::AuthForm::signedIn);
    form.setEmail(QStringLiteral(" form@tovra.test "));
    form.setPassword(kPassword);
    form.setCode(QStringLiteral("111"));  // typed before the step: not sent
    ASSERT_TRUE(form.submit());
    EXPECT_FALSE(form.canSubmit());  // busy
    // Refused while the first request runs; the count at the end confirms that it sent nothing.
    EXPECT_FALSE(form.submit());
    ASSERT_TRUE(spinUntil([&] { return codeRequired.size() == 1; }));
    EXPECT_TRUE(form.awaitingCode());
    EXPECT_FALSE(lastBodyTo(QStringLiteral("auth/login")).contains("totp_code"));

    form.setCode(QStringLiteral("   "));
    EXPECT_FALSE(form.canSubmit());
    EXPECT_FALSE(form.submit());
    // The blanks are removed before sending: " 654321 " arrives as "654321".
    form.setCode(QStringLiteral(" 654321 "));
    EXPECT_TRUE(form.canSubmit());
    ASSERT_TRUE(form.submit());
    ASSERT_TRUE(spinUntil([&] { return signedIn.size() == 1; }));
    // No screen takes part here, so the reset is shown to be the form's own work.
    EXPECT_TRUE(wasReset());
    const auto body = lastBodyTo(QStringLiteral("auth/login"));
    EXPECT_EQ(body["email"], "form@tovra.test");
    EXPECT_EQ(body["password"], kPassword.toStdString());
    EXPECT_EQ(body["totp_code"], "654321");
    // One request for each step; the refused submits in between added none.
    EXPECT_EQ(backend.requestsTo(QStringLiteral("auth/login")).size(), 2);
}

}  // namespace
}  // namespace tovra::test
