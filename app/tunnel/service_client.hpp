#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/listener_owner.hpp"
#include "tunnel/service_status.hpp"

namespace tovra::app {

// How long each request waits for the service's reply, counted from the moment it was sent.
struct ServiceClientTimings {
    std::chrono::milliseconds ping{4000};
    std::chrono::milliseconds start{60000};
    std::chrono::milliseconds stop{25000};
    std::chrono::milliseconds status{4000};
};

inline constexpr std::uint16_t kServicePort = 47654;

// Where the service keeps the shared token: the ProgramData folder (the environment variable
// when set and non-empty, else the platform's default) joined with "/TovraVPN/token".
QString defaultTokenPath();

// The application's side of the tunnel service's control channel: one loopback connection per
// request, one request line (and for START a body), the reply read until the service closes.
// Never throws: every failure of its own is a reply text starting with "ERR". Holds no mutable
// state, so any number of requests may run at once.
class ServiceClient {
public:
    explicit ServiceClient(QString tokenPath = defaultTokenPath(), std::uint16_t port = kServicePort,
                           ServiceClientTimings timings = {},
                           std::shared_ptr<const ListenerCheck> listenerCheck = systemListenerCheck());

    // The token file's content, trimmed; empty when it is missing, unreadable or not UTF-8.
    // Read afresh on every call, so a token the service rewrites counts from the next request.
    QString readToken() const;

    // One exchange: `line` (UTF-8), then `body`, then the reply text trimmed, or "ERR unreachable"
    // (no connection, or the listener or the program that took the connection is not the system's
    // or ours, or no program took it within `timeout`: nothing is sent), "ERR write", "ERR io" or
    // "ERR timeout" (no reply within `timeout` after sending).
    QCoro::Task<QString> request(QString line, std::chrono::milliseconds timeout, QByteArray body = {}) const;

    QCoro::Task<bool> ping() const;                            // true only on "PONG"
    QCoro::Task<QString> startTunnel(QString outbound) const;  // "OK" or an "ERR" text
    QCoro::Task<QString> stopTunnel() const;
    QCoro::Task<QString> queryStatus() const;
    QCoro::Task<ServiceStatus> readStatus() const;
    QCoro::Task<bool> isTunnelRunning() const;  // the reply starts with "RUNNING"

private:
    // `verb` and the token as one line; "ERR unreachable" without sending when there is no token.
    QCoro::Task<QString> tokenRequest(QLatin1String verb, std::chrono::milliseconds timeout) const;

    QString m_tokenPath;
    std::uint16_t m_port;
    ServiceClientTimings m_timings;
    std::shared_ptr<const ListenerCheck> m_listenerCheck;
};

}  // namespace tovra::app
