#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "backend/announcement.hpp"
#include "catalogue/server_choice.hpp"
#include "catalogue/server_entry.hpp"
#include "latency/server_latency.hpp"
#include "subscription/subscription_info.hpp"
#include "tunnel/subscription_source.hpp"
#include "tunnel/tunnel_engine.hpp"

namespace tovra::app {

class ApiClient;

struct ConnectionTimings {
    std::chrono::milliseconds watchdog{60000};        // a connect still connecting after this fails
    std::chrono::milliseconds disconnectWait{25000};  // longest wait for the engine's disconnect
    std::function<QDateTime()> clock = &QDateTime::currentDateTimeUtc;  // the time in UTC
    ProbeLimits latencyProbe{};                                         // the latency test's limits
};

// Fetches the backend's announcement object for a language; none when the reply holds none.
using AnnouncementFetch = std::function<QCoro::Task<std::optional<nlohmann::ordered_json>>(QString locale)>;
AnnouncementFetch announcementsFrom(ApiClient& api);

// The one application-wide connection state that screens and tray watch: state, error code,
// traffic, the server list with its selection, the subscription's figures and the announcement.
// Operations never throw; failures end in `state` and `errorCode`.
class ConnectionController : public QObject {
    Q_OBJECT
    Q_PROPERTY(VpnState state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString errorCode READ errorCode NOTIFY errorCodeChanged)
    Q_PROPERTY(qint64 sentBytes READ sentBytes NOTIFY trafficChanged)
    Q_PROPERTY(qint64 receivedBytes READ receivedBytes NOTIFY trafficChanged)
    Q_PROPERTY(QDateTime connectedSince READ connectedSince NOTIFY connectedSinceChanged)
public:
    enum class VpnState {
        Disconnected,   // no tunnel that this controller knows of
        Connecting,     // waiting for the service, or for START
        Connected,      // START answered "OK"; polls keep the counters fresh
        Reconnecting,   // never entered; treated like Connecting
        Disconnecting,  // STOP sent
        Error,          // the last connect or the tunnel failed; see errorCode
    };
    Q_ENUM(VpnState)

    ConnectionController(TunnelEngine& engine, SubscriptionSource* subscriptions,
                         AnnouncementFetch announcements, ConnectionTimings timings = {},
                         QObject* parent = nullptr);
    ~ConnectionController() override;

    VpnState state() const { return m_state; }
    // The controller's clock (the current UTC time unless its timings say otherwise).
    QDateTime now() const { return m_timings.clock ? m_timings.clock() : QDateTime::currentDateTimeUtc(); }
    QString errorCode() const { return m_errorCode; }  // empty: none
    qint64 sentBytes() const { return m_sentBytes; }
    qint64 receivedBytes() const { return m_receivedBytes; }
    QDateTime connectedSince() const { return m_connectedSince; }  // invalid: none
    // Grows with every connect, disconnect and watchdog expiry: work started under an older value
    // is moot. reset does not raise it.
    std::uint64_t attempt() const { return m_attempt; }
    ServerEntryPtr selectedServer() const { return m_selectedServer; }  // null: the automatic server
    // Whether the user picked the selection (a load selects the first entry on its own).
    bool selectionChosen() const { return m_selectionChosen; }
    // The server the next connect uses and the rule that picked it: the user's pick; else the
    // fastest server measured in the last ten minutes; else the selection, or the first entry.
    ServerChoice nextServer() const;
    // The servers' measured connect times; a test runs only when a screen asks for one.
    ServerLatency& latency() { return m_latency; }
    const ServerLatency& latency() const { return m_latency; }
    const std::vector<ServerEntryPtr>& servers() const { return m_servers; }
    const std::optional<SubscriptionInfo>& subscriptionInfo() const { return m_subscriptionInfo; }
    const std::optional<Announcement>& announcement() const { return m_announcement; }

    // True when this attempt ran to its end and is still the current one.
    QCoro::Task<bool> connect();
    QCoro::Task<void> disconnect();
    // The main button: disconnect while active, connect otherwise.
    QCoro::Task<void> toggle();
    // Selects the server as the user's pick (null: back to the automatic choice); while a tunnel
    // is active, moves it over (disconnect, then connect).
    QCoro::Task<void> selectServer(ServerEntryPtr server);
    // Forgets traffic, duration and selection and shows disconnected; sends nothing to the service.
    void reset();
    // Replaces the list from the subscription, or keeps it and records the failure's code.
    QCoro::Task<void> loadServers();
    // Fetches the announcement for the language ("tr" when blank); any failure means none.
    QCoro::Task<void> loadAnnouncement(QString locale);
    // From now on listeners are not notified.
    void dispose() { m_disposed = true; }

    static bool isActive(VpnState s);
    static bool isBusy(VpnState s);

signals:
    void stateChanged();
    void errorCodeChanged();
    void trafficChanged();
    void connectedSinceChanged();
    void selectedServerChanged();
    void serversChanged();
    void subscriptionInfoChanged();
    void announcementChanged();
    void changed();  // after every change, for listeners that want everything

private:
    void onEngineEvent(EngineEvent event);
    void onWatchdog();
    void stopWatchdog();
    void setState(VpnState state);
    void setErrorCode(QString code);
    void setTraffic(qint64 sent, qint64 received);
    void setConnectedSince(QDateTime since);
    void setSelectedServer(ServerEntryPtr server, bool chosen);
    void notify(void (ConnectionController::*signal)());

    TunnelEngine& m_engine;
    SubscriptionSource* m_subscriptions;
    AnnouncementFetch m_announcements;
    ConnectionTimings m_timings;

    VpnState m_state = VpnState::Disconnected;
    QString m_errorCode;
    qint64 m_sentBytes = 0;
    qint64 m_receivedBytes = 0;
    QDateTime m_connectedSince;
    std::uint64_t m_attempt = 0;
    QTimer m_watchdog;
    std::uint64_t m_watchdogAttempt = 0;
    bool m_disposed = false;
    ServerEntryPtr m_selectedServer;
    bool m_selectionChosen = false;
    ServerLatency m_latency;
    std::vector<ServerEntryPtr> m_servers;
    std::optional<SubscriptionInfo> m_subscriptionInfo;
    std::optional<Announcement> m_announcement;
};

}  // namespace tovra::app
