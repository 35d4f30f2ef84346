// Renders every screen of TovraVPN on the offscreen platform with fixed demo data, in both themes
// and the three languages, with reduced motion so the pictures are stable; writes one PNG per
// screen, theme and language and an index.html that shows them side by side.
//   tovra-screenshots OUTPUT-FOLDER
#include "stage.hpp"

#include "dev_backend.hpp"
#include "qt_test_app.hpp"
#include "quick_app.hpp"
#include "scripted_engine.hpp"

#include "base/debug_log.hpp"
#include "base/guarded.hpp"

#include <QDir>
#include <QFile>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using tovra::devbackend::DevBackend;
using tovra::devbackend::Json;
using tovra::screenshots::Stage;

// A loopback port that never answers a connect (its accept queue is full and nobody accepts), so
// that a latency test stays under way while it is pictured.
class SilentPort {
public:
    // The port stays 0 for bind, so the system picks a free one. getsockname then writes it into
    // address, which both connect and m_port rely on, so the order of the calls is fixed. A
    // failure is only reported; the run goes on.
    SilentPort() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 0) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            ::connect(m_filler, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            std::perror("tovra-screenshots: silent port");
        }
        m_port = ntohs(address.sin_port);
    }
    // Both sockets stay open until here: closing the filler earlier would give up its place in the
    // queue.
    ~SilentPort() {
        ::close(m_filler);
        ::close(m_listener);
    }
    // A copy would close the same two descriptors a second time.
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    int port() const { return m_port; }

private:
    // Initialised before the constructor body runs, which already binds and connects these
    // sockets.
    int m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int m_filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int m_port = 0;
};

const QString kDemoEmail = QStringLiteral("demo@tovra.test");
// The account with a second sign-in step; seed gives it the code.
const QString kCodeEmail = QStringLiteral("code@tovra.test");
const QString kPassword = QStringLiteral("demo-password");  // the in-process backend's only
// 3.5 of 15 GiB used; the plan ends on 1 January 2027.
const QByteArray kUserInfo = "upload=1073741824; download=2684354560; total=16106127360; expire=1798761600";

// One picture per theme and language. Scenes run in list order on the same Stage, so a scene may
// build on what an earlier one left. The name becomes the start of the file name, and the title
// heads the row in index.html.
struct Scene {
    QString name;
    QString title;
    std::function<void(Stage&)> arrange;  // leaves the window showing what to take
    std::function<void(Stage&)> after;    // undoes what must not carry over (may be empty)
};

// The demo subscription: a dozen servers with their flags, a plan with a quarter of it used.
void seed(DevBackend& backend) {
    backend.addAccount(kDemoEmail, kPassword, QStringLiteral("Demo User"));
    // The code makes this account's sign-in stop at the step that the sign-in-code scene pictures.
    backend.addAccount(kCodeEmail, kPassword, QStringLiteral("Code User")).totpCode =
        QStringLiteral("123456");
    QStringList links;
    const char* places[][2] = {{"🇩🇪", "Frankfurt"}, {"🇳🇱", "Amsterdam"}, {"🇹🇷", "Istanbul"},
                               {"🇫🇷", "Paris"},     {"🇬🇧", "London"},    {"🇺🇸", "New York"},
                               {"🇯🇵", "Tokyo"},     {"🇸🇬", "Singapore"}, {"🇸🇪", "Stockholm"},
                               {"🇨🇭", "Zurich"},    {"🇫🇮", "Helsinki"},  {"🇵🇱", "Warsaw"}};
    // Last part of the server address: the twelve places get 10 to 21, so no two links are alike.
    int n = 10;
    for (const auto& place : places) {
        const QString name = QString::fromUtf8(place[0]) + QLatin1Char(' ') + QString::fromUtf8(place[1]);
        // The name holds a flag and maybe a space, so it is percent-encoded for the link's
        // fragment ("New York" ends in New%20York). arg runs on the template before the name is
        // appended, so the name's percent signs are never read as place markers.
        links << QStringLiteral("trojan://demo@198.51.100.%1:443?sni=demo.example.net#").arg(n++) +
                     QString::fromUtf8(QUrl::toPercentEncoding(name));
    }
    backend.subscription.form = tovra::devbackend::Subscription::Form::Links;
    backend.subscription.links = links;
    backend.subscription.userInfo = kUserInfo;
    // The same English text is set for each language main goes through, so that the home scene has
    // an announcement in every column.
    for (const char* locale : {"en", "tr", "ru"})
        backend.setAnnouncement(QString::fromLatin1(locale),
                                Json::parse(R"({"id":"demo-1","title":"Spring offer",
            "body":"Two extra months with every yearly plan, until the end of the month.",
            "severity":"promo","link_url":"https://tovravpn.com/offer"})"));
}

// The order of the list is part of its meaning: the first scenes need a signed-out program,
// servers-loading signs in, and the rest use that session. The functions hold references to
// backend and engine, so the list must not outlive them.
std::vector<Scene> scenes(DevBackend& backend, tovra::test::ScriptedEngine& engine) {
    // Refers to the caller's engine, so the functions below may capture it by reference and still
    // run after this function has returned. The local connection helper would be gone by then and
    // is captured by value.
    auto& e = engine;
    auto connection = [](Stage& s) -> tovra::app::ConnectionController& { return s.context().connection(); };
    return {
        {QStringLiteral("sign-in"),
         QStringLiteral("Sign-in"),
         [](Stage& s) { s.go(QStringLiteral("/login")); },
         {}},
        {QStringLiteral("sign-in-invalid"),
         QStringLiteral("Sign-in, a validator message"),
         [](Stage& s) {
             s.go(QStringLiteral("/login"));
             // An address without an @, to bring up the validator message.
             s.type(QStringLiteral("emailField"), QStringLiteral("demo.tovra.test"));
             s.click(QStringLiteral("submitButton"));
         },
         {}},
        {QStringLiteral("sign-in-error"), QStringLiteral("Sign-in, the error dialog"),
         [](Stage& s) {
             s.go(QStringLiteral("/login"));
             s.type(QStringLiteral("emailField"), kDemoEmail);
             // The account exists with another password, so the backend refuses this sign-in and
             // the dialog opens.
             s.type(QStringLiteral("passwordField"), QStringLiteral("not-the-password"));
             s.click(QStringLiteral("submitButton"));
             // The refusal comes back through the event loop, so the dialog is not there yet when
             // click returns.
             s.waitUntil([&s] { return s.find(QStringLiteral("errorDialogTitle")) != nullptr; });
             // The title is found as soon as it is visible; the extra time lets the dialog finish
             // opening.
             s.wait(900);
         },
         [](Stage& s) { s.key(Qt::Key_Escape); }},
        {QStringLiteral("sign-in-code"),
         QStringLiteral("Sign-in, the code step"),
         [](Stage& s) {
             s.go(QStringLiteral("/login"));
             s.type(QStringLiteral("emailField"), kCodeEmail);
             s.type(QStringLiteral("passwordField"), kPassword);
             s.click(QStringLiteral("submitButton"));
             // The code field comes only after the backend has answered the password, and typing
             // before that would find no field.
             s.waitUntil([&s] { return s.find(QStringLiteral("codeField")) != nullptr; });
             // Half of the six digits that seed sets, so the picture shows a code being entered.
             s.type(QStringLiteral("codeField"), QStringLiteral("123"));
         },
         {}},
        {QStringLiteral("sign-in-edit-menu"), QStringLiteral("Sign-in, a text field's context menu"),
         [](Stage& s) {
             s.go(QStringLiteral("/login"));
             s.type(QStringLiteral("emailField"), kDemoEmail);
             s.rightClick(QStringLiteral("emailField"));
         },
         [](Stage& s) { s.key(Qt::Key_Escape); }},
        {QStringLiteral("sign-in-no-tray"),
         QStringLiteral("Sign-in on a desktop without a notification area (Quit at the top left)"),
         [](Stage& s) {
             // Set before the screen is built, so that it is built for a desktop without a tray.
             // The step after the picture puts the tray back for the scenes that follow.
             s.setTrayAvailable(false);
             s.go(QStringLiteral("/login"));
         },
         [](Stage& s) { s.setTrayAvailable(true); }},
        {QStringLiteral("sign-up"),
         QStringLiteral("Sign-up"),
         [](Stage& s) { s.go(QStringLiteral("/register")); },
         {}},
        {QStringLiteral("sign-up-referral"),
         QStringLiteral("Sign-up, referral open"),
         [](Stage& s) {
             s.go(QStringLiteral("/register"));
             s.click(QStringLiteral("referralLink"));
             // Gives the referral part time to open.
             s.wait(400);
         },
         {}},
        // Signed in from here on; the subscription answers slowly once, for the loading picture.
        {QStringLiteral("servers-loading"), QStringLiteral("Servers, loading"),
         [&backend](Stage& s) {
             // Must be in place before sign-in, ahead of the first request for the subscription.
             // go waits 450 ms in all and grab 120 ms more, so the answer has to stay away for at
             // least 570 ms to have the loading state in the picture.
             backend.setDelay(QStringLiteral("sub"), 3000);
             tovra::test::run(s.context().auth().login(kDemoEmail, kPassword, std::nullopt));
             s.go(QStringLiteral("/servers"));
         },
         [&backend, connection](Stage& s) {
             // The list must have arrived before the next scenes, which connect and show servers.
             // The limit is twice the usual 5000 ms, as the slow answer may still be on its way.
             backend.setDelay(QStringLiteral("sub"), 0);
             s.waitUntil([&] { return !connection(s).servers().empty(); }, 10000);
         }},
        {QStringLiteral("not-found"),
         QStringLiteral("Not found"),
         [](Stage& s) { s.go(QStringLiteral("/nowhere")); },
         {}},
        {QStringLiteral("home"),
         QStringLiteral("Home, with the announcement"),
         [connection](Stage& s) {
             s.go(QStringLiteral("/home"));
             // The announcement arrives on its own time, apart from the screen, so the picture
             // waits for it.
             s.waitUntil([&] { return connection(s).announcement().has_value(); });
             s.wait(300);
         },
         {}},
        {QStringLiteral("home-connecting"), QStringLiteral("Home, connecting"),
         [&e, connection](Stage& s) {
             // Set before connect, or START would be answered at once and there would be no
             // connecting state to picture.
             e.holdStart = true;
             s.go(QStringLiteral("/home"));
             // Started without waiting for its end: START is held until the step after the
             // picture, so waiting here would block the scene.
             tovra::app::runGuarded(connection(s).connect());
             s.wait(300);
         },
         [&e, connection](Stage& s) {
             tovra::test::run(connection(s).disconnect());
             e.releaseStart();  // the held START answers late and no longer counts
             // Cleared so that the connect of the next scene can finish.
             e.holdStart = false;
         }},
        {QStringLiteral("home-connected"),
         QStringLiteral("Home, connected with the counters"),
         [&e, connection](Stage& s) {
             // Waits for the connection to be up before the counters are reported. This scene
             // undoes nothing: home-disconnecting starts from the connection it leaves.
             tovra::test::run(connection(s).connect());
             e.traffic(24'813'462, 318'902'337);
             s.go(QStringLiteral("/home"));
         },
         {}},
        {QStringLiteral("home-disconnecting"), QStringLiteral("Home, disconnecting"),
         [&e, connection](Stage& s) {
             // Set before disconnect, so that STOP is still unanswered when the picture is taken.
             // There is no go here, since the window still shows /home from the scene before.
             e.holdStop = true;
             tovra::app::runGuarded(connection(s).disconnect());
             s.wait(300);
         },
         [&e](Stage& s) {
             e.releaseStop();
             e.holdStop = false;
             // Lets the released STOP run to its end before the next scene connects again.
             s.wait(100);
         }},
        {QStringLiteral("home-error"), QStringLiteral("Home, connection error with the banner"),
         [&e, connection](Stage& s) {
             // Must be set before connect, as the failure is what this scene shows.
             e.startFails = true;
             s.go(QStringLiteral("/home"));
             tovra::app::runGuarded(connection(s).connect());
             s.wait(300);
         },
         [&e, connection](Stage& s) {
             // Cleared first, so that no later START fails; the disconnect then ends the failed
             // attempt before the server scenes.
             e.startFails = false;
             tovra::test::run(connection(s).disconnect());
         }},
        {QStringLiteral("servers"),
         QStringLiteral("Servers"),
         [](Stage& s) { s.go(QStringLiteral("/servers")); },
         {}},
        {QStringLiteral("servers-latency"),
         QStringLiteral("Servers, after a latency test (times as a test would leave them)"),
         [connection](Stage& s) {
             // One value for each of the twelve seeded servers, matched by position in the list;
             // the shortest time, 38, goes to the third. The values stay after this scene because
             // home-fastest needs them, and that scene clears them.
             const int times[] = {64, 112, 38, 147, 188, 236, 290, 355, 420, -1, 610, -1};
             auto& c = connection(s);
             // Stops at the shorter of the two, so a list of another length reads past neither
             // end.
             for (std::size_t i = 0; i < c.servers().size() && i < std::size(times); ++i)
                 c.latency().remember(*c.servers()[i], times[i]);
             s.go(QStringLiteral("/servers"));
         },
         {}},
        {QStringLiteral("home-fastest"), QStringLiteral("Home, the automatic choice after a latency test"),
         [](Stage& s) { s.go(QStringLiteral("/home")); },
         [connection](Stage& s) { connection(s).latency().clear(); }},
        {QStringLiteral("servers-latency-running"), QStringLiteral("Servers, a latency test under way"),
         [connection](Stage& s) {
             // The demo's servers, moved to a port that never answers: the test stays under way.
             static SilentPort silent;
             // The port is static: the first column opens it, and the same one serves all six
             // columns until the program ends.
             std::vector<tovra::app::ServerEntryPtr> unanswered;
             for (const auto& entry : connection(s).servers()) {
                 // A copy, because the entries are shared with the controller: a new link written
                 // into the original would change the server list for the scenes that follow.
                 auto copy = std::make_shared<tovra::app::ServerEntry>(*entry);
                 copy->shareLink =
                     "trojan://demo@127.0.0.1:" + std::to_string(silent.port()) + "#" + entry->name;
                 unanswered.push_back(std::move(copy));
             }
             s.go(QStringLiteral("/servers"));
             // Started after go, so that the freshly built screen is there while the test runs.
             connection(s).latency().test(unanswered);
             s.wait(300);
         },
         [connection](Stage& s) {
             // Cancelled before clearing, so that a test still running does not add results to the
             // emptied store.
             connection(s).latency().cancel();
             connection(s).latency().clear();
             s.go(QStringLiteral("/home"));
         }},
        {QStringLiteral("servers-no-results"),
         QStringLiteral("Servers, no results"),
         [](Stage& s) {
             s.go(QStringLiteral("/servers"));
             // No seeded name contains this word, so the list comes out empty. The text does not
             // carry over, since the next go builds another screen.
             s.type(QStringLiteral("searchField"), QStringLiteral("Atlantis"));
         },
         {}},
        {QStringLiteral("account"),
         QStringLiteral("Account"),
         [](Stage& s) { s.go(QStringLiteral("/account")); },
         {}},
        {QStringLiteral("account-sign-out"), QStringLiteral("Account, the sign-out dialog"),
         [](Stage& s) {
             s.go(QStringLiteral("/account"));
             // Only opens the dialog. Escape then closes it unconfirmed, which matters because the
             // remaining scenes still need the session.
             s.click(QStringLiteral("logOutButton"));
             s.wait(900);
         },
         [](Stage& s) { s.key(Qt::Key_Escape); }},
        {QStringLiteral("account-no-info"), QStringLiteral("Account, no subscription information"),
         [&backend, connection](Stage& s) {
             // The screen shows what was last loaded, so the change needs a reload to be seen,
             // both here and when the value is put back.
             backend.subscription.userInfo.clear();
             tovra::test::run(connection(s).loadServers());
             s.go(QStringLiteral("/account"));
         },
         [&backend, connection](Stage& s) {
             backend.subscription.userInfo = kUserInfo;
             tovra::test::run(connection(s).loadServers());
         }},
        {QStringLiteral("settings"),
         QStringLiteral("Settings"),
         [](Stage& s) { s.go(QStringLiteral("/settings")); },
         {}},
        {QStringLiteral("settings-no-tray"),
         QStringLiteral("Settings without a notification area, at the end of the list (Quit)"),
         [](Stage& s) {
             s.setTrayAvailable(false);
             s.go(QStringLiteral("/settings"));
             // Scrolls to the end: content 900 high in a list 600 high gives contentY 300, which
             // puts the last row at the bottom edge. If the list is not found, the picture shows
             // the top instead.
             if (QQuickItem* list = s.find(QStringLiteral("settingsList")))
                 list->setProperty("contentY", list->property("contentHeight").toDouble() - list->height());
             s.wait(100);
         },
         [](Stage& s) { s.setTrayAvailable(true); }},
    };
}

// The format follows from the file suffix. A null image counts as a failure too, and the caller
// carries on with the other pictures.
bool save(const QImage& image, const QString& path) {
    if (image.isNull() || !image.save(path)) {
        std::fprintf(stderr, "tovra-screenshots: could not write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

// Takes all pictures column by column, a column being one theme with one language, then writes the
// index. Returns 2 without an argument, 1 when the folder, the index or a picture fails, otherwise
// 0.
int main(int, char** argv) {
    if (!argv[1]) {
        std::fprintf(stderr, "usage: tovra-screenshots OUTPUT-FOLDER\n");
        return 2;
    }
    // Set before the application object and the screens exist, so that whatever reads it finds it
    // from the start.
    qputenv("TOVRA_REDUCE_MOTION", "1");
    tovra::test::quickApp();
    // Qt wants this choice before the first QQuickWindow is created, here inside Stage. The
    // software renderer needs no graphics hardware.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    tovra::app::DebugLog::setFilePath(QString());
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // Creates missing parent folders as well, and also succeeds when the folder is already there.
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "tovra-screenshots: cannot create %s\n", argv[1]);
        return 1;
    }

    const QStringList themes = {QStringLiteral("dark"), QStringLiteral("light")};
    const QStringList languages = {QStringLiteral("en"), QStringLiteral("tr"), QStringLiteral("ru")};
    QStringList columns;
    // The splash picture is taken before the scenes start, so its row is entered by hand.
    std::vector<std::pair<QString, QString>> rows = {{QStringLiteral("splash"), QStringLiteral("Splash")}};
    bool ok = true;
    for (const QString& theme : themes) {
        for (const QString& language : languages) {
            const QString column = theme + QLatin1Char('-') + language;
            columns << column;
            std::fprintf(stderr, "%s\n", qPrintable(column));
            // Each column starts from a new backend, engine, settings folder and program, so no
            // session or setting passes to the next. Stage is declared last and so is destroyed
            // first, while the engine, folder and backend it uses still exist.
            DevBackend backend;
            seed(backend);
            backend.listen();
            tovra::test::ScriptedEngine engine;
            QTemporaryDir folder;
            Stage stage(QUrl(backend.baseUrl()), engine, folder.path());
            stage.look(theme, language);
            // save stands to the left of &&, so it runs even after an earlier failure, and one bad
            // picture does not stop the others. The splash is taken right away, before the program
            // moves on to sign-in.
            ok = save(stage.grab(), out.filePath(QStringLiteral("splash_%1.png").arg(column))) && ok;
            // The scenes navigate by themselves, so the program must have left the splash first.
            stage.waitUntil([&] { return stage.find(QStringLiteral("signInScreen")) != nullptr; }, 10000);
            for (const Scene& scene : scenes(backend, engine)) {
                // The rows are the same in every column, so only the first one, when columns holds
                // a single name, fills them.
                if (columns.size() == 1) rows.emplace_back(scene.name, scene.title);
                scene.arrange(stage);
                ok = save(stage.grab(), out.filePath(QStringLiteral("%1_%2.png").arg(scene.name, column))) &&
                     ok;
                // Calling an empty std::function would throw.
                if (scene.after) scene.after(stage);
            }
        }
    }

    QFile index(out.filePath(QStringLiteral("index.html")));
    if (!index.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
    // Declared after index, so it is destroyed first and flushes its buffer while the file is
    // still open.
    QTextStream html(&index);
    html << "<!doctype html><meta charset=\"utf-8\"><title>TovraVPN screens</title>\n"
            "<style>body{font-family:sans-serif;background:#888}td,th{padding:6px;vertical-align:top}"
            "img{width:230px;border:1px solid #444}</style>\n<table><tr><th></th>";
    for (const QString& c : columns) html << "<th>" << c << "</th>";
    html << "</tr>\n";
    for (const auto& [name, title] : rows) {
        html << "<tr><th>" << title << "</th>";
        for (const QString& c : columns) {
            // Must match the names used for saving above, for example home_dark-en.png.
            const QString file = QStringLiteral("%1_%2.png").arg(name, c);
            html << "<td><a href=\"" << file << "\"><img src=\"" << file << "\" alt=\"" << title << ", " << c
                 << "\"></a></td>";
        }
        html << "</tr>\n";
    }
    html << "</table>\n";
    std::fprintf(stderr, "wrote %s\n", qPrintable(out.filePath(QStringLiteral("index.html"))));
    return ok ? 0 : 1;
}
