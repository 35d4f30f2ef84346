/*
 * Drives the VPN connection: it turns calls from the views into engine requests and engine events
 * into state that views can observe. Each connect takes a new attempt number and compares it again
 * after every wait, so a result that arrives late cannot overwrite what a newer connect,
 * disconnect or timeout has set. A watchdog ends attempts that hang. The setters store the value
 * first, then emit their own signal and the general `changed`, and stay silent when nothing
 * differs. Server list and announcement are loaded independently of the tunnel.
 */
#include "tunnel/connection_controller.hpp"

#include <QCoro/QCoroSignal>

#include <memory>

#include "backend/api_client.hpp"
#include "backend/api_exception.hpp"
#include "base/one_shot.hpp"
#include "catalogue/server_catalogue.hpp"
#include "subscription/subscription_exception.hpp"

namespace tovra::app {

namespace {

// Runs `task` to its end, swallowing its failure, and then releases `done`.
QCoro::Task<void> runThenRelease(QCoro::Task<void> task, std::shared_ptr<OneShot> done) {
    try {
        co_await std::move(task);
    } catch (...) {
        // The caller ignores the engine's failure; the state it reached arrives as events.
    }
    // Outside the try block, so it runs after success and failure alike; otherwise a failed engine
    // call would make disconnect() wait out its full time limit.
    done->release();
}

}  // namespace

AnnouncementFetch announcementsFrom(ApiClient& api) {
    // Captures the client by reference, so `api` has to outlive the returned function.
    return [&api](QString locale) { return api.fetchAnnouncement(std::move(locale)); };
}

ConnectionController::ConnectionController(TunnelEngine& engine, SubscriptionSource* subscriptions,
                                           AnnouncementFetch announcements, ConnectionTimings timings,
                                           QObject* parent)
    : QObject(parent),
      m_engine(engine),
      m_subscriptions(subscriptions),
      m_announcements(std::move(announcements)),
      m_timings(timings),
      m_latency([this] { return now(); }, m_timings.latencyProbe) {
    m_watchdog.setSingleShot(true);
    m_watchdog.setInterval(m_timings.watchdog);
    QObject::connect(&m_watchdog, &QTimer::timeout, this, &ConnectionController::onWatchdog);
    QObject::connect(&m_engine, &TunnelEngine::engineEvent, this, &ConnectionController::onEngineEvent);
}

ConnectionController::~ConnectionController() {
    m_disposed = true;
}

// Disconnecting counts as active, so toggle() in that state calls disconnect(), which returns at
// once, instead of starting a new connection.
bool ConnectionController::isActive(VpnState s) {
    return s == VpnState::Connected || s == VpnState::Connecting || s == VpnState::Reconnecting ||
           s == VpnState::Disconnecting;
}

bool ConnectionController::isBusy(VpnState s) {
    return s == VpnState::Connecting || s == VpnState::Reconnecting || s == VpnState::Disconnecting;
}

// The result tells whether the engine took the request while this attempt was still the current
// one, not that the tunnel is up.
QCoro::Task<bool> ConnectionController::connect() {
    if (isBusy(m_state)) co_return false;
    // For example, attempt 5 waits for the service while disconnect() raises the counter to 6;
    // when 5 resumes it sees the difference and leaves without touching the state.
    const std::uint64_t attempt = ++m_attempt;
    setState(VpnState::Connecting);
    setErrorCode({});
    const ServerChoice next = nextServer();
    ServerEntryPtr server = next.server;
    // The measured winner becomes the selection, so that every view names the server in use; it
    // stays an automatic selection.
    if (next.rule == ServerRule::Fastest) setSelectedServer(server, false);
    if (!server) {
        setErrorCode(QString::fromLatin1("no_server"));
        setState(VpnState::Error);
        co_return false;
    }
    // Armed only once a server is known, and tied to this attempt so that onWatchdog() can tell a
    // stale timeout from a current one.
    m_watchdogAttempt = attempt;
    m_watchdog.start();

    bool failed = false;
    try {
        const bool up = co_await m_engine.waitForService();
        if (attempt != m_attempt) co_return false;  // a newer connect or disconnect took over
        if (!up) {
            stopWatchdog();
            setErrorCode(QString::fromLatin1("permission_denied"));
            setState(VpnState::Disconnected);
            co_return false;
        }
        co_await m_engine.connect(server);
        // The connected state itself arrives as the engine's event.
        co_return attempt == m_attempt;
    } catch (...) {
        failed = true;
    }
    // The failure of an outdated attempt is dropped: stopping the watchdog here would disarm the
    // one that a newer attempt has started.
    if (failed && attempt == m_attempt) {
        stopWatchdog();
        setErrorCode(QString::fromLatin1("connection_failed"));
        setState(VpnState::Error);
    }
    co_return false;
}

void ConnectionController::onWatchdog() {
    if (m_watchdogAttempt != m_attempt ||
        !(m_state == VpnState::Connecting || m_state == VpnState::Reconnecting)) {
        return;
    }
    // Makes the connect() that is still waiting outdated, so its late result cannot replace the
    // error set here.
    ++m_attempt;
    setErrorCode(QString::fromLatin1("connection_failed"));
    setState(VpnState::Error);
    // Not awaited; what the engine reaches arrives as events.
    [[maybe_unused]] auto stopping = runThenRelease(m_engine.disconnect(), std::make_shared<OneShot>());
}

void ConnectionController::stopWatchdog() {
    m_watchdog.stop();
}

void ConnectionController::onEngineEvent(EngineEvent event) {
    // The old tunnel's closing report can arrive after a new attempt has begun, for instance when
    // disconnect() gave up waiting. Taking it at face value would end the new attempt. The early
    // return also leaves the watchdog running, so an attempt that never gets further still ends.
    if (event.state == EngineState::Disconnected &&
        (m_state == VpnState::Connecting || m_state == VpnState::Reconnecting)) {
        return;
    }
    if (event.state == EngineState::Connected || event.state == EngineState::Disconnected ||
        event.state == EngineState::Error) {
        stopWatchdog();
    }
    switch (event.state) {
        case EngineState::Disconnected:
            setTraffic(0, 0);
            setConnectedSince({});
            setState(VpnState::Disconnected);
            break;
        case EngineState::Connecting:
            setState(VpnState::Connecting);
            break;
        case EngineState::Connected:
            // Further Connected events only refresh the byte counts; the start time stays that of
            // the first one until it is cleared.
            if (!m_connectedSince.isValid()) setConnectedSince(now());
            setTraffic(event.sentBytes, event.receivedBytes);
            setState(VpnState::Connected);
            break;
        case EngineState::Disconnecting:
            setState(VpnState::Disconnecting);
            break;
        case EngineState::Error:
            // Keeps a more specific code that is already set, such as the watchdog's
            // "connection_failed".
            if (m_errorCode.isEmpty()) setErrorCode(QString::fromLatin1("vpn_error"));
            setState(VpnState::Error);
            break;
    }
    // Sent even if no setter saw a difference, so one event can emit `changed` several times.
    notify(&ConnectionController::changed);
}

QCoro::Task<void> ConnectionController::disconnect() {
    if (m_state == VpnState::Disconnected || m_state == VpnState::Disconnecting) co_return;
    setErrorCode({});
    // Outdates a connect() that is still waiting, before this method itself starts to wait.
    ++m_attempt;
    stopWatchdog();
    setState(VpnState::Disconnecting);
    // Shared with the running task, which may still release it after the wait below has timed out.
    auto done = std::make_shared<OneShot>();
    [[maybe_unused]] auto stopping = runThenRelease(m_engine.disconnect(), done);
    // The engine may finish before this line is reached; its signal would then already be gone,
    // and waiting for it would last the full time limit.
    if (!done->isReleased()) co_await qCoro(done.get(), &OneShot::released, m_timings.disconnectWait);
    setTraffic(0, 0);
    setConnectedSince({});
    setState(VpnState::Disconnected);
}

QCoro::Task<void> ConnectionController::toggle() {
    if (isActive(m_state)) {
        co_await disconnect();
    } else {
        co_await connect();
    }
}

QCoro::Task<void> ConnectionController::selectServer(ServerEntryPtr server) {
    if (server == m_selectedServer && m_state == VpnState::Connected) co_return;
    const bool wasActive = isActive(m_state);
    // Passing null drops the user's pick and returns to automatic selection.
    const bool chosen = server != nullptr;
    setSelectedServer(std::move(server), chosen);
    if (!wasActive) co_return;
    // The disconnect is awaited because connect() refuses to start while the state is
    // Disconnecting.
    co_await disconnect();
    if (!m_disposed) co_await connect();
}

// Clears local state only: the engine is not asked to stop, and the server list and error code
// stay.
void ConnectionController::reset() {
    setTraffic(0, 0);
    setConnectedSince({});
    setSelectedServer(nullptr, false);
    setState(VpnState::Disconnected);
}

QCoro::Task<void> ConnectionController::loadServers() {
    QString code;
    try {
        // Caught by the last handler below, so a missing source is reported as
        // "subscription_load_failed".
        if (m_subscriptions == nullptr) throw std::logic_error("no subscription source");
        SubscriptionResult result = co_await m_subscriptions->load();
        // Reached only after a successful load, so a failure keeps the previous list. List and
        // info are both stored before either signal, so listeners see a matching pair.
        m_servers = std::move(result.entries);
        m_subscriptionInfo = std::move(result.info);
        notify(&ConnectionController::serversChanged);
        notify(&ConnectionController::subscriptionInfoChanged);
        ServerEntryPtr selection = selectionAfterLoad(m_servers, m_selectedServer, isActive(m_state));
        // The user's pick survives as long as the selection is still the entry of that name.
        const bool chosen =
            m_selectionChosen && selection && m_selectedServer && selection->name == m_selectedServer->name;
        setSelectedServer(std::move(selection), chosen);
    } catch (const SubscriptionException& e) {
        code = QString::fromStdString(e.code());
    } catch (const ApiException& e) {
        code = e.code();
    } catch (...) {
        code = QString::fromLatin1("subscription_load_failed");
    }
    // The code is empty after a successful load, which clears an earlier error.
    setErrorCode(code);
    notify(&ConnectionController::changed);
}

QCoro::Task<void> ConnectionController::loadAnnouncement(QString locale) {
    locale = locale.trimmed();
    if (locale.isEmpty()) locale = QString::fromLatin1("tr");
    std::optional<Announcement> announcement;
    try {
        if (m_announcements) {
            const std::optional<nlohmann::ordered_json> object = co_await m_announcements(locale);
            if (object) announcement = parseAnnouncement(*object);
        }
    } catch (...) {
        // An unreachable backend or a malformed reply simply means no announcement.
    }
    // Also runs after a failure, so an older announcement disappears instead of lingering.
    m_announcement = std::move(announcement);
    notify(&ConnectionController::announcementChanged);
    notify(&ConnectionController::changed);
}

void ConnectionController::setState(VpnState state) {
    if (m_state == state) return;
    m_state = state;
    notify(&ConnectionController::stateChanged);
    notify(&ConnectionController::changed);
}

void ConnectionController::setErrorCode(QString code) {
    if (m_errorCode == code) return;
    m_errorCode = std::move(code);
    notify(&ConnectionController::errorCodeChanged);
    notify(&ConnectionController::changed);
}

void ConnectionController::setTraffic(qint64 sent, qint64 received) {
    if (m_sentBytes == sent && m_receivedBytes == received) return;
    m_sentBytes = sent;
    m_receivedBytes = received;
    notify(&ConnectionController::trafficChanged);
    notify(&ConnectionController::changed);
}

void ConnectionController::setConnectedSince(QDateTime since) {
    if (m_connectedSince == since) return;
    m_connectedSince = std::move(since);
    notify(&ConnectionController::connectedSinceChanged);
    notify(&ConnectionController::changed);
}

ServerChoice ConnectionController::nextServer() const {
    const bool picked = m_selectedServer && m_selectionChosen;
    // Latency matters only for automatic selection; with a user's pick the measurements are not
    // consulted.
    return chooseServer(m_selectedServer, m_selectionChosen, m_servers,
                        picked ? nullptr : m_latency.fastest(m_servers));
}

void ConnectionController::setSelectedServer(ServerEntryPtr server, bool chosen) {
    // Entries are compared by pointer, so a reloaded entry of the same name in a new object counts
    // as a change.
    if (m_selectedServer == server && m_selectionChosen == chosen) return;
    m_selectedServer = std::move(server);
    m_selectionChosen = chosen;
    notify(&ConnectionController::selectedServerChanged);
    notify(&ConnectionController::changed);
}

void ConnectionController::notify(void (ConnectionController::*signal)()) {
    if (!m_disposed) (this->*signal)();
}

}  // namespace tovra::app
