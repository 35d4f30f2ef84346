// The servers screen with a 20,633-entry subscription (the links body of
// bench_subscription_parse, parsed the same way) in the connection controller: opening the screen
// to its first frame, each keystroke in the search field to the frame that shows the new list,
// and the resident memory the screen's list adds. The baseline, measured in the same run, is the
// same screen over 12 entries. Offscreen platform, software renderer.
// Then the latency test of the whole list against listeners on loopback that accept and close at
// once (time to finish, memory it adds; baseline: the 12 entries), and the screen's figures again
// with every tile showing its time.
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QTest>
#include <nlohmann/json.hpp>

#include "bench_links.hpp"
#include "screens/servers/server_list_model.hpp"
#include "subscription/subscription_exception.hpp"
#include "subscription/subscription_response.hpp"
#include "tunnel/connection_controller.hpp"
#include "tunnel/subscription_source.hpp"
#include "tunnel/tunnel_engine.hpp"

#include "screen_driver.hpp"
#include "scripted_engine.hpp"
#include "scripted_subscriptions.hpp"

namespace {

using tovra::app::ConnectionController;
using tovra::app::ServerEntryPtr;
using tovra::bench::link;  // the share links of bench_subscription_parse

constexpr int kOpenRounds = 11;

// The share link with its server moved to 127.0.0.1 and one of `ports`, when there are any.
std::string linkAt(std::size_t i, const std::vector<std::uint16_t>& ports) {
    std::string text = link(i);
    if (ports.empty()) return text;
    const std::size_t at = text.find('@');
    const std::size_t query = text.find('?', at);
    return text.replace(at + 1, query - at - 1, "127.0.0.1:" + std::to_string(ports[i % ports.size()]));
}

std::vector<ServerEntryPtr> subscriptionEntries(std::size_t limitLinks,
                                                const std::vector<std::uint16_t>& ports = {}) {
    std::string plain;
    std::size_t count = 0;
    const auto limit = static_cast<std::size_t>(tovra::app::kMaxSubscriptionBytes) * 3 / 4 - 64 * 1024;
    while (plain.size() < limit && count < limitLinks) plain += linkAt(count++, ports) + "\r\n";
    const QByteArray body = QByteArray::fromStdString(plain).toBase64();
    return tovra::app::subscriptionFromResponse(body, "text/plain",
                                                {{"subscription-userinfo", "download=1; total=2"}})
        .entries;
}

QCoro::Task<std::optional<nlohmann::ordered_json>> noAnnouncement(QString) {
    co_return std::nullopt;
}

// One controller with its list, loaded once.
struct Loaded {
    tovra::test::ScriptedEngine engine;  // never asked: the screen is only looked at
    tovra::test::ScriptedSubscriptions source;
    std::unique_ptr<ConnectionController> controller;

    explicit Loaded(std::vector<ServerEntryPtr> servers) {
        source.servers = std::move(servers);
        controller = std::make_unique<ConnectionController>(engine, &source, &noAnnouncement);
        auto task = controller->loadServers();  // the fake answers at once
        QCoreApplication::processEvents();
    }
};

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A window like the tab page (460 × 788), counting its frames; screens are put into it as the
// shell does.
class Stage {
public:
    Stage() {
        m_driver.afterEvent = [] {};
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_window.resize(460, 788);
        QObject::connect(&m_window, &QQuickWindow::frameSwapped, [this] { ++m_frames; });
        m_window.show();
        waitFrames(m_frames.load() + 1);
    }

    // Milliseconds from making the screen to the end of its first frame.
    double open(ConnectionController& controller) {
        close();
        QElapsedTimer timer;
        timer.start();
        const int before = m_frames;
        QQmlComponent component(&m_engine);
        component.setData(
            "import Tovra.theme\nimport Tovra.l10n\nimport Tovra.shell\nimport Tovra.screens\nServersScreen "
            "{}",
            QUrl(QStringLiteral("qrc:/bench/Servers.qml")));
        m_screen.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("controller"), QVariant::fromValue(&controller)}})));
        if (!m_screen) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            std::abort();
        }
        m_screen->setParentItem(m_window.contentItem());
        m_screen->setSize(QSizeF(m_window.size()));
        waitFrames(before + 1);
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        // Let the reload that follows the first frame finish and show.
        waitFrames(m_frames + 1);
        settle();
        return ms;
    }

    // Milliseconds from a key press in the search field to the end of the frame that follows.
    double key(int key, char text) {
        QElapsedTimer timer;
        timer.start();
        const int before = m_frames;
        if (text)
            m_driver.keys(QString(QLatin1Char(text)));
        else
            m_driver.key(static_cast<Qt::Key>(key));
        waitFrames(before + 1);
        return static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }

    void focusSearch() {
        auto* field = m_screen ? m_driver.named(QStringLiteral("searchField"), m_screen.get()) : nullptr;
        if (!field) std::abort();
        field->forceActiveFocus();
        settle();
    }

    int listCount() const {
        auto* list = m_screen ? m_screen->findChild<QObject*>(QStringLiteral("serverList")) : nullptr;
        return list ? list->property("count").toInt() : -1;
    }

    void close() {
        m_screen.reset();
        settle();
    }

    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

private:
    void waitFrames(int count) {
        QElapsedTimer limit;
        limit.start();
        while (m_frames < count && limit.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_screen;
    std::atomic<int> m_frames{0};
    // Key presses alone: the measurement waits for the frame itself.
    tovra::test::ScreenDriver m_driver{&m_window};
};

struct Figures {
    double openMs = 0;
    double keyMedianMs = 0;
    double keyWorstMs = 0;
    int shownAfterOpen = 0;
};

// Typing narrows the list step by step; deleting widens it back to the whole list.
const char kTyped[] = "ams";

Figures measure(Stage& stage, ConnectionController& controller) {
    Figures f;
    std::vector<double> opens;
    for (int i = 0; i < kOpenRounds; ++i) opens.push_back(stage.open(controller));
    f.openMs = median(opens);
    f.shownAfterOpen = stage.listCount();

    stage.focusSearch();
    std::vector<double> keys;
    for (int round = 0; round < 3; ++round) {
        for (const char* c = kTyped; *c; ++c) keys.push_back(stage.key(0, *c));
        for (std::size_t i = 0; i < sizeof kTyped - 1; ++i) keys.push_back(stage.key(Qt::Key_Backspace, 0));
    }
    f.keyMedianMs = median(keys);
    f.keyWorstMs = *std::max_element(keys.begin(), keys.end());
    stage.close();
    return f;
}

// Resident memory while the screen is open, with the names indexed by a first search, over what
// was resident before it opened.
double memoryAddedMiB(Stage& stage, ConnectionController& controller) {
    ::malloc_trim(0);
    const long before = residentKb();
    stage.open(controller);
    stage.focusSearch();
    stage.key(0, kTyped[0]);
    stage.key(Qt::Key_Backspace, 0);
    ::malloc_trim(0);
    const long after = residentKb();
    stage.close();
    return static_cast<double>(after - before) / 1024.0;
}

// The same keystrokes given straight to the list model, without a view: the search's own share.
double modelSearchMs(ConnectionController& controller) {
    tovra::app::ServerListModel model;
    model.setController(&controller);
    model.setQuery(QStringLiteral("a"));  // indexes the names
    model.setQuery(QString());
    std::vector<double> times;
    const auto timed = [&](const QString& query) {
        QElapsedTimer timer;
        timer.start();
        model.setQuery(query);
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    };
    for (int round = 0; round < 3; ++round) {
        QString typed;
        for (const char* c = kTyped; *c; ++c) timed(typed += QLatin1Char(*c));
        while (!typed.isEmpty()) {
            typed.chop(1);
            timed(typed);
        }
    }
    return median(times);
}

// A loopback listener that accepts every connection and closes it at once.
class ClosingListener {
public:
    ClosingListener() {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_fd, 4096) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            std::perror("listener");
            std::abort();
        }
        m_port = ntohs(address.sin_port);
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
            for (int client; (client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
                ::close(client);
        });
    }
    ~ClosingListener() {
        m_notifier.reset();
        ::close(m_fd);
    }
    ClosingListener(const ClosingListener&) = delete;
    ClosingListener& operator=(const ClosingListener&) = delete;
    std::uint16_t port() const { return m_port; }

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

struct LatencyFigures {
    double seconds = 0;
    double addedMiB = 0;
    std::size_t answered = 0;
};

// One latency test of the controller's whole list, to its end.
LatencyFigures latencyTest(ConnectionController& controller) {
    auto& latency = controller.latency();
    ::malloc_trim(0);
    const long before = residentKb();
    QElapsedTimer timer;
    timer.start();
    latency.test(controller.servers());
    while (latency.running()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    LatencyFigures f;
    f.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    Stage::settle();
    ::malloc_trim(0);
    f.addedMiB = static_cast<double>(residentKb() - before) / 1024.0;
    for (const ServerEntryPtr& entry : controller.servers()) {
        const auto time = latency.latencyOf(*entry);
        if (time && *time >= 0) ++f.answered;
    }
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);

    const auto all = subscriptionEntries(static_cast<std::size_t>(-1));
    const auto few = subscriptionEntries(12);
    Loaded large(all);
    Loaded small(few);
    std::printf("entries: %zu in the subscription, %zu in the baseline\n", large.controller->servers().size(),
                small.controller->servers().size());

    Stage stage;
    // The first screen of the run pays for loading the QML types, fonts and glyphs; neither
    // figure should, so one whole pass goes first and is not reported.
    measure(stage, *small.controller);

    const Figures base = measure(stage, *small.controller);
    const Figures big = measure(stage, *large.controller);
    // Memory in turns, so that neither side always reuses what the other freed.
    std::vector<double> baseMiB;
    std::vector<double> bigMiB;
    for (int i = 0; i < 3; ++i) {
        baseMiB.push_back(memoryAddedMiB(stage, *small.controller));
        bigMiB.push_back(memoryAddedMiB(stage, *large.controller));
    }
    const double baseSearchMs = modelSearchMs(*small.controller);
    const double bigSearchMs = modelSearchMs(*large.controller);

    std::printf("open to first frame: baseline (12 entries) %.1f ms\n", base.openMs);
    std::printf("open to first frame: %d entries %.1f ms = %.2fx baseline (goal: under 100 ms)\n",
                big.shownAfterOpen, big.openMs, big.openMs / base.openMs);
    std::printf("keystroke to list on screen: baseline (12 entries) median %.1f ms, worst %.1f ms\n",
                base.keyMedianMs, base.keyWorstMs);
    std::printf(
        "keystroke to list on screen: %zu entries median %.1f ms, worst %.1f ms = %.2fx baseline "
        "(goal: under 30 ms)\n",
        all.size(), big.keyMedianMs, big.keyWorstMs, big.keyMedianMs / base.keyMedianMs);
    std::printf(
        "keystroke: of which the search in the list model alone: baseline %.2f ms, %zu entries %.2f ms\n",
        baseSearchMs, all.size(), bigSearchMs);
    const double baseAdded = median(baseMiB);
    const double bigAdded = median(bigMiB);
    std::printf("resident memory the open screen adds: baseline (12 entries) %.1f MiB\n", baseAdded);
    std::printf(
        "resident memory the open screen adds: %zu entries %.1f MiB, the list's share %.1f MiB "
        "(goal: under 30 MB)\n",
        all.size(), bigAdded, bigAdded - baseAdded);

    // The latency test, against listeners that accept on loopback.
    std::vector<std::unique_ptr<ClosingListener>> listeners;
    std::vector<std::uint16_t> ports;
    for (int i = 0; i < 8; ++i) {
        listeners.push_back(std::make_unique<ClosingListener>());
        ports.push_back(listeners.back()->port());
    }
    Loaded probedSmall(subscriptionEntries(12, ports));
    Loaded probedLarge(subscriptionEntries(all.size(), ports));  // the same count as the list above
    latencyTest(*probedSmall.controller);                        // the first run pays for the sockets' set-up
    const LatencyFigures baseTest = latencyTest(*probedSmall.controller);
    const LatencyFigures bigTest = latencyTest(*probedLarge.controller);
    std::printf("latency test: baseline (12 entries) %.3f s, %zu answered, memory added %.1f MiB\n",
                baseTest.seconds, baseTest.answered, baseTest.addedMiB);
    std::printf("latency test: %zu entries %.2f s (16 at once), %zu answered, memory added %.1f MiB\n",
                probedLarge.controller->servers().size(), bigTest.seconds, bigTest.answered,
                bigTest.addedMiB);
    const Figures shown = measure(stage, *probedLarge.controller);
    std::printf(
        "with latencies shown, %zu entries: open to first frame %.1f ms (goal: under 100 ms); keystroke "
        "median %.1f ms, worst %.1f ms (goal: under 30 ms)\n",
        probedLarge.controller->servers().size(), shown.openMs, shown.keyMedianMs, shown.keyWorstMs);
    return 0;
}
